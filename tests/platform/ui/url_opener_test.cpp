/*
 * Checks which links UrlOpener agrees to open and how it starts the program that opens them. The
 * link table goes through IsOpenable and OpenURL with a recording handler installed, so the
 * accepted links end up in a vector. The other tests call Launch directly on small shell scripts
 * written into a temporary directory, and look at what the script recorded or at the state of its
 * process. The handler is shared by the whole process, so a guard object installs it and takes it
 * out again. The last test reads /proc and so needs Linux.
 */
#include "platform/system/url_opener.hpp"

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/log.hpp"
#include "tests/support/temporary_directory.hpp"

namespace {

using Platform::UrlOpener;

// Records the links handed to the handler. The lambda holds a pointer to this object, so the guard
// must not be copied or moved while it is installed.
struct HandlerGuard {
    std::vector<std::string> opened;
    HandlerGuard() {
        UrlOpener::SetHandler([this](std::string_view url) {
            opened.emplace_back(url);
            return true;
        });
    }
    // Without this a later OpenURL would write into a destroyed vector.
    ~HandlerGuard() { UrlOpener::SetHandler({}); }
};

TEST(UrlOpener, OnlyWebLinksAreOpened) {
    struct Case {
        std::string url;
        bool openable;
    };
    // The refused rows cover other schemes, a missing host, a user part before the host, spaces
    // and control characters, a backslash and an unclosed bracket. The last row is 20 characters
    // longer than MAX_LENGTH.
    const std::vector<Case> cases{
        {"https://example.com", true},
        {"http://example.com/path?q=1&r=2#frag", true},
        {"HTTPS://Example.com:8443/", true},
        {"https://[2001:db8::1]:443/x", true},
        {"https://example.com/$(touch%20x);`id`|'\"", true},  // odd but harmless: no shell sees it
        {"", false},
        {"example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"ftp://example.com", false},
        {"https://", false},
        {"https:///path", false},
        {"https://:80/", false},
        {"https://trusted.example@evil.example/", false},
        {"https://example.com/a b", false},
        {"https://example.com/\nrm", false},
        {"https://example.com\t", false},
        {"https://ex\\ample.com", false},
        {"https://[::1/", false},
        {"-https://example.com", false},
        {"https://example.com/" + std::string(UrlOpener::MAX_LENGTH, 'a'), false},
    };
    HandlerGuard handler;
    Platform::ScopedLogCapture log;
    for (const Case& c : cases) {
        EXPECT_EQ(UrlOpener::IsOpenable(c.url), c.openable) << c.url;
        EXPECT_EQ(UrlOpener::OpenURL(c.url), c.openable) << c.url;
    }
    // The expected list keeps the table's order, so the comparison also shows that no refused link
    // reached the handler and that IsOpenable alone calls nothing.
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        if (c.openable) expected.push_back(c.url);
    }
    EXPECT_EQ(handler.opened, expected);
    EXPECT_NE(log.Text().find("refused to open a link"), std::string::npos);
}

TEST(UrlOpener, LaunchPassesTheUrlAsOneArgumentWithoutAShell) {
    Platform::Testing::TemporaryDirectory dir("zh-url");
    const std::filesystem::path script = dir.path() / "record.sh";
    const std::filesystem::path out = dir.path() / "argument.txt";
    const std::filesystem::path canary = dir.path() / "canary";
    {
        std::ofstream file(script);
        // The script writes its argument count and first argument as "count|argument". Leaving the
        // block closes the file, so the whole script is on disk before it is run.
        file << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << out.string() << "'\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);

    // A shell would run both the part after the semicolon and the $(...) part, and either would
    // create the canary file.
    const std::string url =
        "https://example.com/?a=1;touch " + canary.string() + "&b=$(touch " + canary.string() + ")";
    // The last argument makes Launch wait for the script, so the output is complete when it is
    // read below.
    ASSERT_TRUE(UrlOpener::Launch(script.string(), url, true));
    std::ifstream recorded(out);
    std::stringstream text;
    text << recorded.rdbuf();
    EXPECT_EQ(text.str(), "1|" + url);
    EXPECT_FALSE(std::filesystem::exists(canary));

    EXPECT_FALSE(UrlOpener::Launch((dir.path() / "missing").string(), url, true));
    EXPECT_FALSE(UrlOpener::Launch("", url, true));
}

// No thread waits for a child that was not waited for: a waiter could outlive the run (the
// opener may stay as long as the browser it started). The next launch reaps it instead.
TEST(UrlOpener, ALaunchThatDoesNotWaitLeavesNoThreadAndTheNextLaunchReapsTheChild) {
    // Linux lists one directory under /proc/self/task for each thread of the process.
    const auto threads = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                             std::filesystem::directory_iterator{});
    };
    Platform::Testing::TemporaryDirectory dir("zh-url");
    const std::filesystem::path script = dir.path() / "opener.sh";
    const std::filesystem::path pidFile = dir.path() / "pid";
    {
        std::ofstream file(script);
        // The pid is written to a temporary name and then renamed, so once the pid file exists it
        // is complete. The sleep keeps the child alive for a while after that.
        file << "#!/bin/sh\necho $$ > '" << pidFile.string() << ".tmp'\nmv '" << pidFile.string() << ".tmp' '"
             << pidFile.string() << "'\nsleep 0.2\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);

    const auto before = threads();
    ASSERT_TRUE(UrlOpener::Launch(script.string(), "https://example.com/", false));
    EXPECT_EQ(threads(), before);

    // Both waiting loops share this one deadline of ten seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(pidFile) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_t child = 0;
    std::ifstream(pidFile) >> child;
    ASSERT_GT(child, 0);
    // The child has exited once it is a zombie: state 'Z' in its stat line.
    const auto state = [child] {
        std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The command name stands in parentheses and may itself contain some, so the search runs
        // from the end. In "12 (a) Z 1" the state is two characters after the last ')'. A vanished
        // process gives an empty line and so '?'.
        const auto close = line.rfind(')');
        return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
    };
    while (state() != 'Z' && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(state(), 'Z');
    // The empty program name starts nothing, yet the call still collects the exited child, whose
    // /proc entry then disappears.
    EXPECT_FALSE(UrlOpener::Launch("", "https://example.com/", true));  // any launch reaps
    EXPECT_EQ(state(), '?') << "the exited child was not reaped";
}

}  // namespace
