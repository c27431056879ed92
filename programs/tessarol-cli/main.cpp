// tessarol-cli [-C DIR] COMMAND ...: the data files' tool for scripts and terminals.

#include <filesystem>
#include <optional>
#include <system_error>

#include "programs/tessarol-cli/CliCommands.h"
#include "programs/tessarol-cli/CliSupport.h"

using namespace tess::cli;

int main(int argc, char** argv) {
    CommandLine cli;
    // Parse returns a code only when the run is already over: help, version or a usage error.
    if (const std::optional<int> done = cli.Parse(argc, argv)) return *done;
    // -C takes effect after parsing and before the command runs, so every command finds
    // fileloc.cfg in DIR.
    if (cli.tool.count("-C") > 0) {
        std::error_code ec;
        std::filesystem::current_path(cli.Folder(), ec);
        if (ec) {
            Report("cannot change to the folder " + cli.Folder() + ": " + ec.message());
            return kFailed;
        }
    }
    return cli.Run();
}
