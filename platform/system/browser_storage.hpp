#pragma once
// The browser build keeps the data directory in the browser's own storage (IndexedDB): the page
// loads it into the file system before the app starts, and `PersistBrowserStorage` writes the
// file system's changes back. That write ends after the call returns; its completion (or
// failure) is reported on the console as "storage: saved to browser storage" (or
// "storage: could not save to browser storage: ..."). Desktop builds have no such step.

namespace Platform {

void PersistBrowserStorage();

}  // namespace Platform
