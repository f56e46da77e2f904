#include "platform/codec/json.hpp"

#include <algorithm>
#include <vector>

namespace Platform {

JsonReadError::JsonReadError(std::string location, std::string field, std::string problem)
    : CodecError(field.empty() ? problem : (location.empty() ? "" : location + ".") + field + ": " + problem),
      _location(std::move(location)),
      _field(std::move(field)),
      _problem(std::move(problem)) {}

namespace {

// Follows the parser through the document so that a value it refuses can be named. The library
// reports a number out of range before the value exists, and without a position, so the path
// is all there is to point at it.
class PathTracker {
public:
    explicit PathTracker(int maxDepth) : _maxDepth(maxDepth) {}

    bool OnEvent(int depth, Json::parse_event_t event, const Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
            case Json::parse_event_t::array_start:
                if (depth >= _maxDepth) {
                    throw JsonReadError(
                        "", "",
                        "malformed JSON: nested deeper than " + std::to_string(_maxDepth) + " levels");
                }
                _frames.push_back({event == Json::parse_event_t::array_start, {}, 0});
                break;
            case Json::parse_event_t::key:
                _frames.back().key = parsed.get<std::string>();
                break;
            case Json::parse_event_t::value:
                NextElement();
                break;
            case Json::parse_event_t::object_end:
            case Json::parse_event_t::array_end:
                _frames.pop_back();
                NextElement();
                break;
        }
        return true;
    }

    // The value being read: everything down to its innermost member is the location, that
    // member and the indices below it the field.
    JsonReadError ErrorHere(const std::string& problem) const {
        std::string location;
        std::string field;
        for (const Frame& frame : _frames) {
            if (frame.array) {
                field += "[" + std::to_string(frame.index) + "]";
            } else {
                if (!field.empty()) location += (location.empty() || field.front() == '[' ? "" : ".") + field;
                field = frame.key;
            }
        }
        return JsonReadError(location, field, problem);
    }

private:
    struct Frame {
        bool array;
        std::string key;    // objects: the member being read
        std::size_t index;  // arrays: the element being read
    };

    void NextElement() {
        if (!_frames.empty() && _frames.back().array) ++_frames.back().index;
    }

    int _maxDepth;
    std::vector<Frame> _frames;
};

// "[json.exception.parse_error.101] parse error at line 1, column 3: ..." without the bracket.
std::string LibraryMessage(const Json::exception& error) {
    const std::string text = error.what();
    const std::size_t end = text.find("] ");
    return text.front() == '[' && end != std::string::npos ? text.substr(end + 2) : text;
}

}  // namespace

Json ParseJson(std::string_view text, int maxDepth) {
    // The library takes a NUL byte for the end of the text, so whatever follows one would be
    // dropped unread; no JSON text holds one (control characters in strings are escaped).
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        const std::string_view before = text.substr(0, nul);
        const std::size_t lineStart = before.rfind('\n');
        const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
        const std::size_t column = lineStart == std::string_view::npos ? nul + 1 : nul - lineStart;
        throw JsonReadError("", "",
                            "malformed JSON: a NUL byte at line " + std::to_string(line) + ", column " +
                                std::to_string(column));
    }
    PathTracker tracker(maxDepth);
    const Json::parser_callback_t follow = [&tracker](int depth, Json::parse_event_t event, Json& parsed) {
        return tracker.OnEvent(depth, event, parsed);
    };
    try {
        return Json::parse(text.begin(), text.end(), follow, true, /*ignore_comments=*/true);
    } catch (const Json::out_of_range& error) {
        // 406: a number literal beyond the range of a double (the only range error of text input).
        const std::string message = LibraryMessage(error);
        const std::size_t open = message.find('\'');
        const std::size_t close = message.rfind('\'');
        const std::string literal =
            open != std::string::npos && close > open ? message.substr(open + 1, close - open - 1) : message;
        throw tracker.ErrorHere("number out of range (beyond what a double can hold): " + literal);
    } catch (const Json::exception& error) {
        throw JsonReadError("", "", "malformed JSON: " + LibraryMessage(error));
    }
}

}  // namespace Platform
