// The command line of zombie-horde: the game's options and every subcommand's, parsed as the
// binary parses them, without running anything. The input is the argument list, arguments
// separated by NUL bytes. Any list either parses or raises one of the parser's errors, which
// formats as the binary's message and exit status; a parsed run has options the game can run
// with. The subcommands' actions never run (they would touch the data folder or the network):
// the parse ends, after every option is converted and checked, just before them.

#include <CLI/CLI.hpp>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/core_options.hpp"
#include "app/game_run.hpp"
#include "app/save_commands.hpp"
#include "app/time_command.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

constexpr std::size_t MAX_ARGUMENTS = 64;

// Thrown by the main app's parse-complete callback, which runs after every option is processed
// and before any subcommand's action.
struct Parsed {};

std::vector<std::string> Arguments(std::string_view text) {
    std::vector<std::string> arguments{"zombie-horde"};
    std::size_t start = 0;
    while (start <= text.size() && arguments.size() <= MAX_ARGUMENTS) {
        const std::size_t end = std::min(text.find('\0', start), text.size());
        arguments.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (text.empty()) arguments.pop_back();
    return arguments;
}

// As main() builds it; built once (building it per input would be most of the cost) and cleared
// before each parse. Only the run options are read after a parse, and they are reset too.
struct CommandLine {
    CLI::App app{"Zombie Horde"};
    RunOptions options;
    std::ostringstream out;
    std::ostringstream err;

    CommandLine() {
        app.set_version_flag("--version", std::string("zombie-horde 0.0.0"));
        AddRunOptions(app, options);
        AddCoreOptions(app);
        AddSaveCommands(app, out, err);
        AddTimeCommand(app);
        app.parse_complete_callback([] { throw Parsed{}; });
    }
};

CommandLine* line = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceLogs();
    Fuzz::SilenceStreams();
    line = new CommandLine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> arguments = Arguments(Fuzz::Text(data, size));
    CLI::App& app = line->app;
    app.clear();
    line->options = RunOptions{};

    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
        Fuzz::Fail("the parse ran past its end", __FILE__, __LINE__);
    } catch (const Parsed&) {
    } catch (const CLI::ParseError& error) {
        std::ostringstream messageOut;
        std::ostringstream messageErr;
        const int status = app.exit(error, messageOut, messageErr);
        ZH_FUZZ_CHECK(status == error.get_exit_code());
        // Help and version answer with status 0; every refusal is a usage error, told with its
        // message and the hint to --help (the binary then exits 2).
        ZH_FUZZ_CHECK(status == 0 ||
                      messageErr.str().find("Run with --help for more information.") != std::string::npos);
        return 0;
    }
    ZH_FUZZ_CHECK(line->out.str().empty() && line->err.str().empty());
    const RunOptions& options = line->options;
    if (app.get_subcommands().empty()) {
        ZH_FUZZ_CHECK(!options.frames || *options.frames >= 0);
        ZH_FUZZ_CHECK(!options.autoplayLevels ||
                      (*options.autoplayLevels >= 1 && *options.autoplayLevels <= 1000));
    }
    return 0;
}
