#include "platform/ui/text_label.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace Platform;
using Platform::Testing::TestWorld;

struct ParseCase {
    std::string text;
    std::string display;
    std::vector<std::string> ids;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;  // first character, count
};

TEST(TextLabelLinks, MarkupIsParsedIntoLinksAndShownText) {
    TestWorld world;
    auto& label = world.CreateWith<TextLabel>("Label");
    const std::vector<ParseCase> cases{
        {"plain", "plain", {}, {}},
        {R"(Read <link="https://a.example">terms</link> now)",
         "Read terms now",
         {"https://a.example"},
         {{5, 5}}},
        {"<link=x>a</link><link='y'>bc</link>", "abc", {"x", "y"}, {{0, 1}, {1, 2}}},
        {"open <link=z>to the end", "open to the end", {"z"}, {{5, 10}}},
        {"broken <link=\"nope", "broken <link=\"nope", {}, {}},
        {"<link=a>x<link=b>y</link>", "x<link=b>y", {"a"}, {{0, 10}}},
        {"\xC3\xA9t\xC3\xA9 <link=u>ok</link>", "\xC3\xA9t\xC3\xA9 ok", {"u"}, {{4, 2}}},
        {"line\n<link=n>two</link>", "line\ntwo", {"n"}, {{5, 3}}},
    };
    for (const ParseCase& c : cases) {
        label.SetText(c.text);
        EXPECT_EQ(label.DisplayText(), c.display) << c.text;
        ASSERT_EQ(label.Links().size(), c.ids.size()) << c.text;
        for (std::size_t i = 0; i < c.ids.size(); ++i) {
            EXPECT_EQ(label.Links()[i].id, c.ids[i]) << c.text;
            EXPECT_EQ(label.Links()[i].firstCharacter, c.ranges[i].first) << c.text;
            EXPECT_EQ(label.Links()[i].characterCount, c.ranges[i].second) << c.text;
        }
    }
}

// A 400 x 100 label centred on a 1000 x 2000 screen: its rectangle spans x 300..700 and
// y 950..1050. At font size 20 a character is 11 px wide and a line 24 px high.
class TextLabelHitTest : public ::testing::Test {
protected:
    TextLabelHitTest() {
        Input::SetScreenSize({1000.0f, 2000.0f});
        _label.size = {400.0f, 100.0f};
        _label.fontSize = 20.0f;
        _label.SetText(R"(Read <link="https://a.example">terms</link> now)"
                       "\n"
                       "and <link=second>this</link>");
    }

    TestWorld _world;
    TextLabel& _label = _world.CreateWith<TextLabel>("Label");
};

TEST_F(TextLabelHitTest, PointsFindTheLinkUnderThem) {
    struct Case {
        TextAlignment alignment;
        Vector2 point;
        int link;
    };
    const std::vector<Case> cases{
        // Left: "terms" covers x 355..410 on the first line (y 1026..1050).
        {TextAlignment::Left, {380.0f, 1040.0f}, 0},
        {TextAlignment::Left, {356.0f, 1049.0f}, 0},
        {TextAlignment::Left, {340.0f, 1040.0f}, -1},
        {TextAlignment::Left, {420.0f, 1040.0f}, -1},
        // "this" covers x 344..388 on the second line (y 1002..1026).
        {TextAlignment::Left, {350.0f, 1010.0f}, 1},
        {TextAlignment::Left, {380.0f, 990.0f}, -1},
        // Centred: the first line (14 characters, 154 px) starts at x 423, "terms" at 478.
        {TextAlignment::Center, {500.0f, 1040.0f}, 0},
        {TextAlignment::Center, {380.0f, 1040.0f}, -1},
        // Right: the first line ends at 700, "terms" spans 601..656.
        {TextAlignment::Right, {620.0f, 1040.0f}, 0},
    };
    for (const Case& c : cases) {
        _label.alignment = c.alignment;
        EXPECT_EQ(_label.FindIntersectingLink(c.point), c.link)
            << static_cast<int>(c.alignment) << " (" << c.point.x << ", " << c.point.y << ")";
    }

    _label.alignment = TextAlignment::Left;
    const auto rect = _label.LinkRectangle(0);
    ASSERT_TRUE(rect.has_value());
    EXPECT_EQ(*rect, (ScreenRect{{355.0f, 1026.0f}, {410.0f, 1050.0f}}));
    EXPECT_EQ(_label.FindIntersectingLink(rect->center()), 0);
    EXPECT_FALSE(_label.LinkRectangle(2).has_value());
    EXPECT_FALSE(_label.LinkRectangle(-1).has_value());
}

TEST_F(TextLabelHitTest, ALabelInTheWorldIsHitWhereTheCameraSeesIt) {
    _label.alignment = TextAlignment::Left;
    Camera camera;
    camera.position = {0.0f, 0.0f, -10.0f};
    camera.forward = {0.0f, 0.0f, 1.0f};
    camera.up = {0.0f, 1.0f, 0.0f};
    camera.aspect = 0.5f;

    // At the origin the label lands on the screen's centre, as without a camera.
    EXPECT_EQ(_label.FindIntersectingLink({380.0f, 1040.0f}, &camera), 0);

    // Moved to the right in the world, the link moves right on the screen.
    _label.transform().SetPosition({3.0f, 0.0f, 0.0f});
    const auto moved = _label.LinkRectangle(0, &camera);
    ASSERT_TRUE(moved.has_value());
    EXPECT_GT(moved->min.x, 410.0f);
    EXPECT_EQ(_label.FindIntersectingLink({380.0f, 1040.0f}, &camera), -1);
    EXPECT_EQ(_label.FindIntersectingLink(moved->center(), &camera), 0);

    // Behind the camera nothing can be hit.
    _label.transform().SetPosition({0.0f, 0.0f, -20.0f});
    EXPECT_EQ(_label.FindIntersectingLink({380.0f, 1040.0f}, &camera), -1);
    EXPECT_FALSE(_label.LinkRectangle(0, &camera).has_value());
}

}  // namespace
