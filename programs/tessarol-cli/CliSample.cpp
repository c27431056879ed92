// sample DIR [--force]: the demo data set, one JSON line for each file written.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "datafiles/StaticTiles.h"
#include "programs/tessarol-cli/CliCommands.h"
#include "programs/tessarol-cli/CliSupport.h"
#include "sample/SampleData.h"

namespace tess::cli {

namespace {

// Without --force, refuses before anything is written when DIR already holds a data file, naming
// the first one found.
int RunSample(const std::string& dir, bool force) {
    if (!force) {
        if (const std::optional<std::string> found = FirstDataFileIn(dir)) {
            Report(dir + " already holds " + *found + "; nothing was written (--force replaces the data set)");
            return kFailed;
        }
    }
    std::string error;
    // The total is the static tile count, so the callback's done count is shown against it; the
    // callback's second argument is not used.
    Progress progress("drawing tiles", kStaticTileCount);
    const bool written = WriteSampleDataSet(dir, &error, [&](int done, int) { progress.Step(done); });
    // Finish runs before the result is checked, so the progress line is cleared on failure too.
    progress.Finish();
    if (!written) {
        Report(error);
        return kFailed;
    }
    for (const char* name : sample::kDataFileNames) {
        const std::filesystem::path file = std::filesystem::path(dir) / name;
        std::error_code ec;
        const auto bytes = std::filesystem::file_size(file, ec);
        // A size of -1 means file_size failed for that path; its line is still printed.
        PrintJson({{"file", file.string()}, {"bytes", ec ? -1 : static_cast<std::int64_t>(bytes)}});
    }
    return kOk;
}

}  // namespace

void AddSample(CommandLine& cli) {
    struct Options {
        std::string dir;
        bool force = false;
    };
    // The options live in a shared object because the run lambda outlives AddSample and must see
    // the values CLI11 fills in while parsing.
    const auto o = std::make_shared<Options>();
    CLI::App* sample = cli.Add(cli.tool, "sample", "write the demo data set into DIR", {"sample DIR [--force]"},
                               "Writes the demo data set (about 50 MB) and a fileloc.cfg naming it into DIR,\n"
                               "and prints one JSON line for each file written: its path and size.");
    sample->add_option("DIR", o->dir, "the folder, made when it is missing")->required()->type_name("");
    sample->add_flag("--force", o->force, "replace the data files that DIR already holds");
    cli.Runs(sample, [o] { return RunSample(o->dir, o->force); });
}

}  // namespace tess::cli
