#include "platform/system/url_opener.hpp"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/system/log.hpp"

extern char** environ;

namespace Platform {

namespace {

constexpr std::string_view TAG = "UrlOpener";
constexpr const char* SYSTEM_OPENER = "xdg-open";

UrlOpener::Handler& CustomHandler() {
    static UrlOpener::Handler handler;
    return handler;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (Lower(text[i]) != prefix[i]) return false;
    }
    return true;
}

int WaitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

// Children started without waiting for them, not yet reaped.
std::vector<pid_t>& Unreaped() {
    static std::vector<pid_t> children;
    return children;
}

// Reaps the children that have exited, without blocking.
void ReapExited() {
    std::erase_if(Unreaped(), [](pid_t pid) {
        int status = 0;
        pid_t reaped = 0;
        do {
            reaped = waitpid(pid, &status, WNOHANG);
        } while (reaped < 0 && errno == EINTR);
        return reaped != 0;  // exited and reaped now, or not ours to wait for any more
    });
}

}  // namespace

bool UrlOpener::IsOpenable(std::string_view url) {
    if (url.empty() || url.size() > MAX_LENGTH) return false;
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return false;  // spaces and control characters
    }
    std::size_t schemeLength = 0;
    if (StartsWithNoCase(url, "https://")) {
        schemeLength = 8;
    } else if (StartsWithNoCase(url, "http://")) {
        schemeLength = 7;
    } else {
        return false;
    }
    const std::string_view rest = url.substr(schemeLength);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos) return false;
    if (authority.find('\\') != std::string_view::npos) return false;
    // The host is what precedes an optional ":port" (an IPv6 literal keeps its brackets).
    std::string_view host = authority;
    if (!host.empty() && host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos || close == 1) return false;
        const std::string_view after = host.substr(close + 1);
        if (!after.empty() && after.front() != ':') return false;
        host = host.substr(0, close + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    return !host.empty();
}

bool UrlOpener::OpenURL(std::string_view url) {
    if (!IsOpenable(url)) {
        Log::Write(LogKind::Warning, TAG, "refused to open a link that is not an http or https URL");
        return false;
    }
    if (const Handler& handler = CustomHandler()) return handler(url);
    if (!Launch(SYSTEM_OPENER, url, false)) {
        Log::Write(LogKind::Warning, TAG, "could not start the system's URL handler");
        return false;
    }
    return true;
}

void UrlOpener::SetHandler(Handler handler) { CustomHandler() = std::move(handler); }

bool UrlOpener::Launch(const std::string& program, std::string_view argument, bool wait) {
    ReapExited();
    if (program.empty()) return false;
    std::string arg(argument);
    std::string name = program;
    char* argv[] = {name.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const bool lookUp = program.find('/') == std::string::npos;
    const int error = lookUp ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ)
                             : posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) return false;
    if (wait) {
        const int status = WaitFor(pid);
        return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // The opener usually hands the URL to a running browser and exits at once; the next launch
    // reaps it. No thread waits for it: one that did could outlive the run, and the opener may
    // stay as long as the browser it started.
    Unreaped().push_back(pid);
    return true;
}

}  // namespace Platform
