/*
 * Routes two kinds of VERDATA.MUL change through WriteVerdata, each as a lambda that WriteVerdata
 * runs on its VerdataWriter: ReplaceVerdata rewrites from a whole VerdataContent, and
 * RebuildVerdata appends one entry read from a file. RebuildOutcomeOf folds the detailed result
 * into three outcomes.
 */
#include "patching/VerdataRebuild.h"

#include "datafiles/ProgramState.h"
#include "datafiles/Verdata.h"
#include "platform/FileOps.h"
#include "platform/Messages.h"

namespace tess {

VerdataOutcome ReplaceVerdata(ProgramState& state, VerdataContent& content, FileOps& ops,
                              const std::function<void(std::int32_t)>& mark) {
    return WriteVerdata(state, [&content](VerdataWriter& w) { return w.Rewrite(content); }, ops, mark);
}

RebuildOutcome RebuildOutcomeOf(const VerdataOutcome& outcome) {
    switch (outcome.result) {
        case VerdataResult::Written: return RebuildOutcome::Replaced;
        case VerdataResult::LeftInTmp: return RebuildOutcome::LeftInTmp;
        // Unchanged counts as Failed, because no new version was written.
        case VerdataResult::Unchanged:
        case VerdataResult::Failed: break;
    }
    return RebuildOutcome::Failed;
}

RebuildOutcome RebuildVerdata(ProgramState& state, const RebuildRequest& request, const std::string& sourcePath,
                              FileOps& ops, const std::function<void(std::int32_t)>& mark) {
    const VerdataOutcome outcome = WriteVerdata(
        state, [&](VerdataWriter& w) { return w.Append(request.fileId, request.blockId, PatchSource::File(sourcePath)); },
        ops, mark);
    // Cleared whatever WriteVerdata returned, a failed rebuild included.
    state.PatchPending = false;
    return RebuildOutcomeOf(outcome);
}

std::string BesideVerdata(const ProgramState& state, const char* name) {
    // FolderOf keeps its trailing separator, so the name is appended directly.
    return FolderOf(state.Files.VerdataPath) + name;
}

}  // namespace tess
