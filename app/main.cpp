#include <CLI/CLI.hpp>

#include <iostream>

int main(int argc, char** argv) {
    CLI::App app {"Zombie Horde"};
    app.set_version_flag("--version", std::string("zombie-horde ") + ZH_VERSION);
    CLI11_PARSE(app, argc, argv);
    return 0;
}
