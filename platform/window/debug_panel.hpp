#pragma once
// The developer's debug panel: a window over the game (toggled with the backquote key or a
// three-finger tap) that lists debug options and runs them.
//
// Options come from a provider the app passes in (the game's debug options, found through the
// framework's reflection helpers), or else from the provider the executable registered as the
// default (`SetDefaultDebugOptionsProvider`, from a static initialiser of the layer that knows the
// options): commands are buttons, choices are drop-downs of an enumeration, grouped by category.
// The provider is asked, and the choices' current entries read, when the panel opens, on
// "Refresh", after every command or choice, and on `Refresh()` (a scene change); never per frame.
//
// Errors never escape: a command or setting that throws shows its message in the panel (for
// example "no level controller in this scene" on the loading screen) and the game goes on.

#include <functional>
#include <string>
#include <vector>

namespace Platform {

struct DebugOption {
    enum class Kind { Command, Choice };

    std::string name;
    std::string category;  // empty: the panel's general group
    Kind kind = Kind::Command;
    // Command
    std::function<void()> run;
    // Choice: the entry names, and the current entry's index (or -1) and how to pick one.
    std::vector<std::string> choices;
    std::function<int()> get;
    std::function<void(int)> set;
};

using DebugOptionsProvider = std::function<std::vector<DebugOption>()>;

// The provider a panel without one of its own uses (empty by default).
void SetDefaultDebugOptionsProvider(DebugOptionsProvider provider);
const DebugOptionsProvider& DefaultDebugOptionsProvider();

class DebugPanel {
public:
    explicit DebugPanel(DebugOptionsProvider provider = {});

    void Toggle();
    void SetOpen(bool open);
    bool open() const { return _open; }

    // The options as last listed (listing them when never listed).
    const std::vector<DebugOption>& Options();
    void Refresh();
    // Runs a command by name / picks a choice's entry by name, as the panel's widgets do.
    // Returns false (with `lastError()` set) when there is no such option or it threw.
    bool Run(const std::string& name);
    bool Choose(const std::string& name, int index);
    // The current entry of a choice as last read, or -1 when unknown (no such option, or it threw).
    int Current(const std::string& name);
    const std::string& lastError() const { return _error; }
    const std::string& lastMessage() const { return _message; }

    // Draws the panel when open (inside a UI frame). `scale` is the UI scale.
    void Draw(float scale);

private:
    DebugOption* Find(const std::string& name);
    void ReadCurrent();

    DebugOptionsProvider _provider;
    std::vector<DebugOption> _options;
    std::vector<int> _current;  // per option: the choice's entry as last read
    bool _listed = false;
    bool _open = false;
    std::string _error;
    std::string _message;
};

}  // namespace Platform
