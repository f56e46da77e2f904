// zombie-horde: the game, and its developer subcommands.
//
// Each subcommand lives in its own file in app/ and is added here with one call; a subcommand
// runs from its parse callback, so when one was given the game itself does not start.

#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>

#include "app/core_options.hpp"
#include "app/exit_status.hpp"
#include "app/game_run.hpp"
#include "app/save_commands.hpp"
#include "app/time_command.hpp"

namespace {

// Help and version end the parse as successes and a subcommand's own result arrives as a
// runtime error carrying its status; everything else the parser raises is a usage error, which
// it reports with the hint to --help.
int ParseEnd(const CLI::App& app, const CLI::ParseError& end) {
    const int status = app.exit(end);
    if (dynamic_cast<const CLI::RuntimeError*>(&end) != nullptr || status == ExitStatus::SUCCESS)
        return status;
    return ExitStatus::BAD_INPUT;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Zombie Horde"};
    app.set_version_flag("--version", std::string("zombie-horde ") + ZH_VERSION);

    RunOptions options;
    AddRunOptions(app, options);
    AddCoreOptions(app);

    AddSaveCommands(app);
    AddTimeCommand(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& end) {
        return ParseEnd(app, end);
    } catch (const std::exception& error) {
        // A subcommand failing in a way it did not foresee still ends with a message.
        std::cerr << "error: " << error.what() << std::endl;
        return ExitStatus::FAILURE;
    }
    if (!app.get_subcommands().empty()) return ExitStatus::SUCCESS;
    return RunGame(options);
}
