#pragma once
// Developer tools for the saved game:
//   save dump   [--data-dir DIR] [--settings FILE]   prints the save the game would load, decoded
//   save export [--data-dir DIR] [--settings FILE]   prints the stored text of that save
//   save import FILE [--data-dir DIR] [--settings FILE]  saves an exported text as the newest save;
//                                                     the save before stays in the backup slot
// Dump and export open the store read-only and change nothing.
//   keygen --key2 WORD                                prints fresh key material (key1) for key2
// FILE under --settings is the Core settings asset (default: the assets' settings/Core.json).
// Failures print "error: ..." on the error stream and exit with status 1.

#include <iosfwd>

namespace CLI {
class App;
}

void AddSaveCommands(CLI::App& app);
// The same, writing to the given streams (tests).
void AddSaveCommands(CLI::App& app, std::ostream& out, std::ostream& err);
