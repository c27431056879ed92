#include "programs/tessarol-cli/CliCommands.h"

#include "datafiles/StaticTiles.h"
#include "programs/tessarol-cli/CliSupport.h"
#include "sample/SampleData.h"

namespace tess::cli {

int RunSample(Args args) {
    if (args.size() != 1) return UsageError("sample needs one folder");
    std::string error;
    Progress progress("drawing tiles", kStaticTileCount);
    const bool written = WriteSampleDataSet(args[0], &error, [&](int done, int) { progress.Step(done); });
    progress.Finish();
    if (!written) {
        Report(error);
        return kFailed;
    }
    return kOk;
}

}  // namespace tess::cli
