/*
 * Turns marked-up text into display text, link spans and line spans, then places those spans on
 * the screen for hit tests. Parse fills the mutable caches, SetText and VisitFields mark them
 * stale, and the queries call Parse before they read them. The spans count characters, not bytes.
 * ForEachSegment turns them into rectangles from the widget's rectangle, the font size and the
 * alignment.
 */
#include "platform/ui/text_label.hpp"

#include <algorithm>
#include <array>

#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Platform::TextLabel, "TextLabel", Platform::Widget)

namespace Platform {

namespace {

// The numbers repeat the values of TextAlignment, so the two have to change together.
constexpr std::array<EnumEntry, 3> ALIGNMENTS{{{"Left", 0}, {"Center", 1}, {"Right", 2}}};

constexpr std::string_view OPEN = "<link=";
constexpr std::string_view CLOSE = "</link>";

// A UTF-8 continuation byte does not start a character.
bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u; }

// Strips one pair of matching quotes; a mismatched pair stays part of the id. The size check keeps
// a lone quote from counting as both its own start and end.
std::string_view Unquote(std::string_view id) {
    if (id.size() >= 2 && (id.front() == '"' || id.front() == '\'') && id.back() == id.front()) {
        return id.substr(1, id.size() - 2);
    }
    return id;
}

}  // namespace

std::span<const EnumEntry> DescribeEnum(TextAlignment) { return ALIGNMENTS; }

void TextLabel::SetText(std::string_view text) {
    // Unchanged text keeps the parsed caches, so setting the same text again costs one comparison.
    if (text == _text) return;
    _text.assign(text);
    _parsed = false;
}

// Example: "a<link=x>bc</link>", a line break and "d" give link x the span first 1, count 2, and
// the lines {0, 3} and {4, 1}. Character 3 is the break, which belongs to neither line.
void TextLabel::Parse() const {
    if (_parsed) return;
    _parsed = true;
    _display.clear();
    _links.clear();
    _lines.clear();

    std::size_t characters = 0;
    std::size_t lineStart = 0;
    TextLink* open = nullptr;
    std::size_t i = 0;
    const std::string_view text = _text;
    while (i < text.size()) {
        // While a link is open, another opening tag falls through and is copied as plain text, as
        // is a closing tag when no link is open.
        if (open == nullptr && text.compare(i, OPEN.size(), OPEN) == 0) {
            const std::size_t end = text.find('>', i + OPEN.size());
            if (end != std::string_view::npos) {
                _links.push_back({std::string(Unquote(text.substr(i + OPEN.size(), end - i - OPEN.size()))),
                                  characters, 0});
                // The pointer into the vector stays valid because nothing is pushed to _links
                // until it is reset to null.
                open = &_links.back();
                i = end + 1;
                continue;
            }
        }
        if (open != nullptr && text.compare(i, CLOSE.size(), CLOSE) == 0) {
            open->characterCount = characters - open->firstCharacter;
            open = nullptr;
            i += CLOSE.size();
            continue;
        }
        const char c = text[i];
        _display.push_back(c);
        ++i;
        // Continuation bytes reach the display text but are not counted, so a two-byte letter
        // moves the spans by one.
        if (!StartsCharacter(c)) continue;
        if (c == '\n') {
            _lines.push_back({lineStart, characters - lineStart});
            ++characters;  // the break counts as a character of no width, so links may span lines
            lineStart = characters;
        } else {
            ++characters;
        }
    }
    if (open != nullptr) open->characterCount = characters - open->firstCharacter;
    // The last line has no break to end it, so it is added here; empty text therefore still has
    // one line, of no characters.
    _lines.push_back({lineStart, characters - lineStart});
}

const std::string& TextLabel::DisplayText() const {
    Parse();
    return _display;
}

std::span<const TextLink> TextLabel::Links() const {
    Parse();
    return _links;
}

// Cuts the range against each line and passes on the part that overlaps. It reads _lines as they
// are, so callers run Parse first. Example: font size 10 gives an advance of 5.5; on a
// left-aligned line {0, 3} starting at x 100, the range first 1, count 2 spans x 105.5 to 116.5.
template <typename Visit>
void TextLabel::ForEachSegment(const ScreenRect& rect, std::size_t first, std::size_t count,
                               Visit visit) const {
    const float glyphSize = std::max(0.0f, fontSize);  // a negative size lays out nothing
    const float advance = glyphSize * CHARACTER_ADVANCE;
    const float lineHeight = glyphSize * LINE_HEIGHT;
    const std::size_t last = first + count;
    float top = rect.max.y;
    for (const Line& line : _lines) {
        const std::size_t from = std::max(first, line.firstCharacter);
        const std::size_t to = std::min(last, line.firstCharacter + line.characterCount);
        if (from < to) {
            const float width = static_cast<float>(line.characterCount) * advance;
            float left = rect.min.x;
            // The whole line's width decides where it starts, not the link's, so the segment lies
            // over its own characters. A line wider than the rectangle sticks out of it.
            if (alignment == TextAlignment::Center) left = rect.center().x - width * 0.5f;
            if (alignment == TextAlignment::Right) left = rect.max.x - width;
            const ScreenRect segment{
                {left + static_cast<float>(from - line.firstCharacter) * advance, top - lineHeight},
                {left + static_cast<float>(to - line.firstCharacter) * advance, top}};
            if (visit(segment)) return;
        }
        top -= lineHeight;
    }
}

int TextLabel::FindIntersectingLink(Vector2 screenPoint, const Camera* camera) const {
    Parse();
    const std::optional<ScreenRect> rect = ScreenRectangle(camera);
    if (!rect) return -1;
    for (std::size_t index = 0; index < _links.size(); ++index) {
        bool hit = false;
        // The assignment's value is also the visitor's answer, so the walk stops at the first line
        // that is hit.
        ForEachSegment(*rect, _links[index].firstCharacter, _links[index].characterCount,
                       [&](const ScreenRect& segment) { return hit = segment.Contains(screenPoint); });
        // Links are tried in text order, so a point on the shared edge of two touching links goes
        // to the earlier one.
        if (hit) return static_cast<int>(index);
    }
    return -1;
}

std::optional<ScreenRect> TextLabel::LinkRectangle(int index, const Camera* camera) const {
    Parse();
    if (index < 0 || static_cast<std::size_t>(index) >= _links.size()) return std::nullopt;
    const std::optional<ScreenRect> rect = ScreenRectangle(camera);
    if (!rect) return std::nullopt;
    std::optional<ScreenRect> found;
    const TextLink& link = _links[static_cast<std::size_t>(index)];
    // Stopping at once keeps the first line that has covered characters; an empty link never gets
    // here and leaves the result empty.
    ForEachSegment(*rect, link.firstCharacter, link.characterCount, [&](const ScreenRect& segment) {
        found = segment;
        return true;
    });
    return found;
}

void TextLabel::VisitFields(FieldVisitor& visitor) {
    Widget::VisitFields(visitor);
    visitor.Field("text", _text);
    _parsed = false;  // a visitor may have written the text
    visitor.Field("fontSize", fontSize);
    visitor.Field("color", color);
    visitor.Field("alignment", alignment);
}

}  // namespace Platform
