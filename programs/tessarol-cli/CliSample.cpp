#include "programs/tessarol-cli/CliCommands.h"

#include <optional>
#include <string>

#include "datafiles/StaticTiles.h"
#include "programs/tessarol-cli/CliSupport.h"
#include "sample/SampleData.h"

namespace tess::cli {

int RunSample(Args args) {
    std::optional<std::string> dir;
    bool force = false;
    for (const std::string& a : args) {
        if (a == "--force")
            force = true;
        else if (a.starts_with("--"))
            return UsageError("unknown option " + a);
        else if (dir)
            return UsageError("sample needs one folder");
        else
            dir = a;
    }
    if (!dir) return UsageError("sample needs one folder");
    if (!force) {
        if (const std::optional<std::string> found = FirstDataFileIn(*dir)) {
            Report(*dir + " already holds " + *found + "; nothing was written (--force replaces the data set)");
            return kFailed;
        }
    }
    std::string error;
    Progress progress("drawing tiles", kStaticTileCount);
    const bool written = WriteSampleDataSet(*dir, &error, [&](int done, int) { progress.Step(done); });
    progress.Finish();
    if (!written) {
        Report(error);
        return kFailed;
    }
    return kOk;
}

}  // namespace tess::cli
