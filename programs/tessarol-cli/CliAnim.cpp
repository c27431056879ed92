// anim N [strip OUT [--first K]]: a tile's animation record as lAnim loads it, and the
// frame strip as the editor paints it.

#include "programs/tessarol-cli/CliCommands.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "animation/AnimEdit.h"
#include "animation/AnimSection.h"
#include "animation/FrameStrip.h"
#include "platform/ParseInt.h"
#include "programs/tessarol-cli/CliSession.h"

namespace tess::cli {

namespace {

template <typename T>
std::string JsonArray(const std::vector<T>& values) {
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + std::to_string(values[i]);
    return out + "]";
}

// The data set and its animation section loaded as the editor loads them; false when
// either failed (a message has said why).
bool LoadWithAnimations(Session& s, AnimationState& anim) { return s.Load() && LoadAnimationSection(s.state, anim); }

int PrintRecord(std::int32_t tile) {
    Session s;
    AnimationState anim;
    if (!LoadWithAnimations(s, anim)) return kFailed;
    const std::int32_t block = AnimBlockOf(tile);
    const std::size_t slot = AnimSlotOf(tile);
    const EffectiveBlock effective = ReadEffectiveBlock(s.state, anim, block);
    const AnimRecord& r = effective.block.records[slot];
    std::vector<int> offsets(r.frameOffsets.begin(), r.frameOffsets.end());
    std::vector<std::int64_t> frames;
    for (int i = 0; i < FramesShown(r); ++i) frames.push_back(static_cast<std::int64_t>(tile) + offsets[static_cast<std::size_t>(i)]);
    std::printf("%s\n", Json()
                            .Add("tile", tile)
                            .Add("block", block)
                            .Add("slot", static_cast<std::int64_t>(slot))
                            .Add("from", effective.fromVerdata ? "verdata" : "animdata")
                            .Add("count", r.frameCount)
                            .Add("delay", r.frameDelay)
                            .AddRaw("offsets", JsonArray(offsets))
                            .AddRaw("frames", JsonArray(frames))
                            .Str()
                            .c_str());
    return kOk;
}

int SaveStrip(std::int32_t tile, const std::string& out, int steps) {
    Session s;
    AnimationState anim;
    if (!LoadWithAnimations(s, anim)) return kFailed;
    // lAnim on the tile, then goright `steps` times (each step stops where goright stops).
    s.state.SelectedTile = tile;
    anim.editRecord = LoadAnimRecord(s.state, anim, tile);
    for (int i = 0; i < std::min(steps, kMaxFrameCount); ++i) anim.stripOffset = StripOffsetRight(anim.editRecord, anim.stripOffset);
    const std::vector<Bitmap> images =
        DrawFrameImages(s.state, anim.editRecord, tile, [&s](std::int32_t t) { return s.Marked(t); });
    if (!SavePictureFile(ComposeStrip(images, anim.stripOffset), out, s.messages)) return kFailed;
    std::printf("%s\n", Json()
                            .Add("tile", tile)
                            .Add("file", out)
                            .Add("frames", static_cast<std::int64_t>(images.size()))
                            .Add("first", anim.stripOffset)
                            .Str()
                            .c_str());
    return kOk;
}

}  // namespace

int RunAnim(Args args) {
    if (args.empty()) return UsageError("anim takes a tile number");
    const std::optional<std::int32_t> tile = ParseInteger(args[0]);
    if (!tile) return UsageError("'" + args[0] + "' is not a tile number");
    if (*tile < 0 || *tile >= kStaticTileCount) {
        Report("tile " + args[0] + " has no animation record: animated tiles are 0 to " + std::to_string(kStaticTileCount - 1));
        return kFailed;
    }
    if (args.size() == 1) return PrintRecord(*tile);
    if (args[1] == "--set" || args[1] == "--new") return RunAnimSet(*tile, args.subspan(1));
    if (args[1] != "strip") return UsageError("unknown anim form '" + args[1] + "'");
    if (args.size() != 3 && !(args.size() == 5 && args[3] == "--first"))
        return UsageError("anim N strip takes an output file and optionally --first K");
    int first = 0;
    if (args.size() == 5) {
        const std::optional<std::int32_t> k = ParseInteger(args[4]);
        if (!k || *k < 0) return UsageError("--first takes a number of frames from 0 on");
        first = *k;
    }
    return SaveStrip(*tile, args[2], first);
}

}  // namespace tess::cli
