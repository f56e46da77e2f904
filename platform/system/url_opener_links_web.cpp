// In the browser a link opens in a new tab, never in the game's own page. The URL has passed
// UrlOpener's check (http or https only) before it gets here.
#include <emscripten.h>

#include <string>

#include "platform/system/url_opener.hpp"

namespace Platform {

namespace {

// The body is JavaScript, which the C++ formatter would break.
// clang-format off
EM_JS(int, OpenInNewTab, (const char* url), {
    const opened = window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
    // With "noopener" the browser returns null even when the tab opened.
    return opened === undefined ? 0 : 1;
});
// clang-format on

const bool INSTALLED = [] {
    UrlOpener::SetHandler([](std::string_view url) { return OpenInNewTab(std::string(url).c_str()) != 0; });
    return true;
}();

}  // namespace

}  // namespace Platform
