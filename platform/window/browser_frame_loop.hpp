#pragma once
// The browser build's frame loop: a page may not loop forever, so the windowed run hands its
// frame to the browser, which calls it once per animation frame (and once at once when the page
// is hidden, where no animation frame comes, so that the pause is handled).
//
// `RunBrowserFrameLoop` does not return: it leaves the calling code (and main) for the browser's
// event loop without unwinding it, keeping the caller's stack (and so every object the frame
// refers to) as it is; the page's script expects that exit (web/page.js). Each call of `frame`
// runs below that stack. The loop ends when `frame` returns false.

#include <functional>

namespace Platform {

[[noreturn]] void RunBrowserFrameLoop(std::function<bool()>& frame);

}  // namespace Platform
