#pragma once
// Opens web links with the desktop's URL handler.
//
// Only absolute http and https URLs are opened: the scheme (any letter case) followed by "://",
// a non-empty host, no user name or password part ("user@host" is refused: it is how links
// disguise their real host), no spaces or control characters, at most `MAX_LENGTH` bytes.
// Anything else (file:, javascript:, custom schemes, relative or malformed links) is refused
// with a warning on the platform log and `OpenURL` returns false.
//
// The handler program ("xdg-open") is started directly with the URL as its one argument: no
// shell ever sees the URL, so no character of it can change what runs. `OpenURL` does not wait
// for the child: every later launch reaps the children that have exited by then.
//
// `SetHandler` replaces the launch for valid URLs (tests, headless runs that must not start
// programs); validation still applies before the handler is called. Main thread only.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace Platform {

class UrlOpener {
public:
    static constexpr std::size_t MAX_LENGTH = 8192;

    // True for URLs `OpenURL` would open (see above).
    static bool IsOpenable(std::string_view url);
    // Opens `url`; false when it is refused or the handler could not be started.
    static bool OpenURL(std::string_view url);

    // Receives every URL that passed validation instead of the system launch; returns whether it
    // opened it. An empty handler restores the system launch.
    using Handler = std::function<bool(std::string_view url)>;
    static void SetHandler(Handler handler);

    // Starts `program` (looked up in PATH when it has no '/') with `argument` as its only
    // argument, without a shell. With `wait`, waits for it and returns whether it exited with
    // status 0; otherwise returns whether it started, and a later launch reaps it once it exits.
    static bool Launch(const std::string& program, std::string_view argument, bool wait);
};

}  // namespace Platform
