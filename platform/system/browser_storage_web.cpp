#include "platform/system/browser_storage.hpp"

#include <emscripten.h>

namespace Platform {

namespace {

// One write to IndexedDB at a time; a request during a write makes one more write after it, so
// the last change is always the one stored last.
// The body is JavaScript, which the C++ formatter would break.
// clang-format off
EM_JS(void, SyncStorageToBrowser, (), {
    const state = Module.zhStorage || (Module.zhStorage = {busy: false, again: false});
    if (state.busy) {
        state.again = true;
        return;
    }
    state.busy = true;
    const write = () => FS.syncfs(false, error => {
        if (error) {
            console.error("storage: could not save to browser storage: " + error);
        } else {
            console.log("storage: saved to browser storage");
        }
        if (state.again) {
            state.again = false;
            write();
        } else {
            state.busy = false;
        }
    });
    write();
});
// clang-format on

}  // namespace

void PersistBrowserStorage() { SyncStorageToBrowser(); }

}  // namespace Platform
