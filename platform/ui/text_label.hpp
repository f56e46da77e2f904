#pragma once
// A text label, with clickable links.
//
// Links are marked up in the text: <link="id">shown text</link> (the quotes are optional). The
// label shows the text without the markup (`DisplayText`); each link keeps its id and the
// characters it covers. A "<link=" without its closing '>' is shown as written; a link without
// "</link>" runs to the end of the text; links do not nest.
//
// Layout, for hit-testing and for the overlay that draws the label: the text is a block of
// lines (split at '\n', never wrapped) of equally wide characters, `fontSize` ×
// `CHARACTER_ADVANCE` pixels per character (a UTF-8 sequence is one character) and `fontSize` ×
// `LINE_HEIGHT` pixels per line. The first line's top is the top of the widget's rectangle;
// each line sits at the left edge, the centre or the right edge per `alignment`.
//
// `SetText` reuses the label's storage, so a label updated every frame with texts of similar
// length allocates nothing; the markup is parsed lazily, on the first query after a change.
//
//   {"type": "TextLabel", "text": "Kills: 0/4", "fontSize": 48, "anchor": [0.5, 0.95]}

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/ui/widget.hpp"

namespace Platform {

enum class TextAlignment : std::int32_t { Left = 0, Center = 1, Right = 2 };
std::span<const EnumEntry> DescribeEnum(TextAlignment);

struct TextLink {
    std::string id;
    // Characters of the display text the link covers.
    std::size_t firstCharacter = 0;
    std::size_t characterCount = 0;
};

class TextLabel : public Widget {
public:
    static constexpr float CHARACTER_ADVANCE = 0.55f;
    static constexpr float LINE_HEIGHT = 1.2f;

    // --- Settings ------------------------------------------------------------------------------
    float fontSize = 36.0f;
    Color color = Color::White();
    TextAlignment alignment = TextAlignment::Center;

    const std::string& text() const { return _text; }
    void SetText(std::string_view text);

    // The text as shown: without link markup.
    const std::string& DisplayText() const;
    std::span<const TextLink> Links() const;

    // The index of the link under `screenPoint`, or -1. With a camera the label is placed where
    // its object lands on the screen (see Widget).
    int FindIntersectingLink(Vector2 screenPoint, const Camera* camera = nullptr) const;
    // The screen rectangle of the first line of link `index`, or nullopt (no such link, empty
    // link, or behind the camera). Bots click its centre.
    std::optional<ScreenRect> LinkRectangle(int index, const Camera* camera = nullptr) const;

    void VisitFields(FieldVisitor& visitor) override;

private:
    struct Line {
        std::size_t firstCharacter;
        std::size_t characterCount;
    };

    void Parse() const;
    // Rectangles of the characters [first, first + count) per line, in order; `visit` returns
    // true to stop.
    template <typename Visit>
    void ForEachSegment(const ScreenRect& rect, std::size_t first, std::size_t count, Visit visit) const;

    std::string _text;
    mutable std::string _display;
    mutable std::vector<TextLink> _links;
    mutable std::vector<Line> _lines;
    mutable bool _parsed = false;
};

}  // namespace Platform
