// zombie-horde: the game, and its developer subcommands.
//
// Each subcommand lives in its own file in app/ and is added here with one call; a subcommand
// runs from its parse callback, so when one was given the game itself does not start.

#include <CLI/CLI.hpp>

#include "app/core_options.hpp"
#include "app/game_run.hpp"
#include "app/save_commands.hpp"
#include "app/time_command.hpp"

int main(int argc, char** argv) {
    CLI::App app{"Zombie Horde"};
    app.set_version_flag("--version", std::string("zombie-horde ") + ZH_VERSION);

    RunOptions options;
    AddRunOptions(app, options);
    AddCoreOptions(app);

    AddSaveCommands(app);
    AddTimeCommand(app);

    CLI11_PARSE(app, argc, argv);
    if (!app.get_subcommands().empty()) return 0;
    return RunGame(options);
}
