// anim N --set FIELD=VALUE ... [--new]: edits tile N's animation record with the
// editor's commit rules and patches it into VERDATA.MUL as sAnim does.

#include "programs/tessarol-cli/CliCommands.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "animation/AnimEdit.h"
#include "animation/AnimPatch.h"
#include "animation/AnimSection.h"
#include "datafiles/DataLoad.h"
#include "platform/FileLock.h"
#include "platform/FileOps.h"
#include "platform/ParseInt.h"
#include "programs/tessarol-cli/CliSession.h"

namespace tess::cli {

namespace {

constexpr const char* kOffsetPrefix = "offset.";

// The frame of an "offset.K" field: K from 0 to 63 in plain decimal.
std::optional<std::size_t> OffsetFrame(const std::string& field) {
    if (!field.starts_with(kOffsetPrefix)) return std::nullopt;
    const std::string k = field.substr(std::string(kOffsetPrefix).size());
    if (k.empty() || k.size() > 2 || k.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const std::size_t frame = std::stoul(k);
    return frame < kAnimFrameOffsetCount ? std::optional<std::size_t>(frame) : std::nullopt;
}

// Applies one FIELD=VALUE as the editor commits a typed value; a value the editor
// would set back is refused, naming the field.
int ApplyField(AnimRecord& r, std::int32_t tile, const std::string& assignment) {
    const auto eq = assignment.find('=');
    if (eq == std::string::npos) return UsageError("--set takes FIELD=VALUE, not '" + assignment + "'");
    const std::string field = assignment.substr(0, eq), value = assignment.substr(eq + 1);
    CommitResult result = CommitResult::Rejected;
    std::string range;
    if (field == "count") {
        result = CommitCount(r, value);
        range = "a frame count from 0 to " + std::to_string(kMaxFrameCount);
    } else if (field == "delay") {
        result = CommitDelay(r, value);
        range = "a delay from 0 to " + std::to_string(kMaxFrameDelay);
    } else if (const std::optional<std::size_t> frame = OffsetFrame(field)) {
        result = CommitOffset(r, *frame, value, tile);
        range = "an offset from -" + std::to_string(kMaxFrameOffset) + " to " + std::to_string(kMaxFrameOffset) +
                " that leaves tile " + std::to_string(tile) + " plus the offset at 0 or above";
    } else {
        return UsageError("unknown field '" + field + "' (count, delay, offset.K with K from 0 to 63)");
    }
    if (result != CommitResult::Rejected) return kOk;
    Report(field + ": '" + value + "' is not " + range + "; nothing was written");
    return kFailed;
}

}  // namespace

int RunAnimSet(std::int32_t tile, bool fresh, const std::vector<std::string>& assignments) {
    // Read, edited and written under one lock, taken before the data set is opened.
    WriterLock lock;
    if (!LockDataSetForChange("VERDATA.MUL", lock)) return kFailed;
    Session s;
    AnimationState anim;
    if (!s.Load() || s.loadResult != LoadResult::Complete || !LoadAnimationSection(s.state, anim)) return kFailed;
    s.state.SelectedTile = tile;
    // As nAnim or lAnim leave the editor.
    if (fresh)
        NewAnimRecord(anim.editRecord);
    else
        anim.editRecord = LoadAnimRecord(s.state, anim, tile);
    for (const std::string& assignment : assignments) {
        if (const int code = ApplyField(anim.editRecord, tile, assignment); code != kOk) return code;
    }
    if (!anim.editRecord.HasAnimation()) {
        Report("nothing patched: a frame count of 0 patches no animation");
        return kFailed;
    }
    const AnimPatchOutcome outcome = PatchAnim(s.state, anim, SystemFileOps(), s.Mark());
    if (outcome.result == AnimPatchResult::Failed) return kFailed;
    const AnimRecord& r = anim.editRecord;
    PrintJson({{"tile", tile},
               {"way", outcome.way == AnimPatchWay::InPlace ? "in place" : "rebuild"},
               {"count", r.frameCount},
               {"delay", r.frameDelay},
               {"offsets", r.frameOffsets}});
    return outcome.result == AnimPatchResult::LeftInTmp ? kLeftInTmp : kOk;
}

}  // namespace tess::cli
