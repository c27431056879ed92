// tessarol-cli [-C DIR] COMMAND ...: the data files' tool for scripts and terminals.

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "programs/tessarol-cli/CliCommands.h"
#include "programs/tessarol-cli/CliSupport.h"

using namespace tess::cli;

int main(int argc, char** argv) {
    const std::vector<std::string> all(argv + 1, argv + argc);
    Args args(all);
    if (args.size() == 1 && args[0] == "--version") {
        std::printf("tessarol-cli %s\n", TESSAROL_FILE_VERSION);
        return kOk;
    }
    while (!args.empty() && (args[0] == "-C" || args[0] == "--help" || args[0] == "-h")) {
        if (args[0] != "-C") {
            PrintUsage(stdout);
            return kOk;
        }
        if (args.size() < 2) return UsageError("-C needs a folder");
        std::error_code ec;
        std::filesystem::current_path(args[1], ec);
        if (ec) {
            Report("cannot change to the folder " + args[1] + ": " + ec.message());
            return kFailed;
        }
        args = args.subspan(2);
    }
    if (args.empty()) return UsageError("no command given");
    const std::string& command = args[0];
    args = args.subspan(1);
    if (command == "sample") return RunSample(args);
    if (command == "info") return RunInfo(args);
    if (command == "tile") return RunTile(args);
    if (command == "art") return RunArt(args);
    if (command == "anim") return RunAnim(args);
    if (command == "verdata") return RunVerdata(args);
    return UsageError("unknown command '" + command + "'");
}
