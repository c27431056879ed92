// anim N [strip OUT [--first K] | export OUT [--full]]: a tile's animation record as
// lAnim loads it, the frame strip as the editor paints it, and the animation's frames
// as an animated GIF, a sprite sheet or a folder of pictures.

#include "programs/tessarol-cli/CliCommands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "animation/AnimEdit.h"
#include "animation/AnimSection.h"
#include "animation/FrameStrip.h"
#include "artexchange/PictureCommands.h"
#include "platform/AtomicFile.h"
#include "platform/ParseInt.h"
#include "programs/tessarol-cli/AnimatedGif.h"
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


enum class ExportForm { Gif, Sheet, Folder };

// The frames side by side from the left, top-aligned on white.
Bitmap SpriteSheet(const std::vector<Bitmap>& frames) {
    int width = 0, height = 0;
    for (const Bitmap& f : frames) width += f.Width(), height = std::max(height, f.Height());
    Bitmap sheet(width, height, PixelFormat::Bits15);
    int left = 0;
    for (const Bitmap& f : frames) {
        for (int y = 0; y < f.Height(); ++y)
            for (int x = 0; x < f.Width(); ++x) sheet.SetPixel(left + x, y, f.Pixel(x, y));
        left += f.Width();
    }
    return sheet;
}

// Writes one PNG per frame into `folder`, frame-00.png on, as one batch: the files
// are all in place, or (when writing failed) `said` has heard why.
bool SaveFrameFolder(const std::vector<Bitmap>& frames, const std::string& folder, Messages& said) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        said.ShowPlatformError("cannot create the folder " + folder + ": " + ec.message());
        return false;
    }
    FileBatch batch;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        char name[24];
        std::snprintf(name, sizeof name, "frame-%02d.png", static_cast<int>(k));
        const std::string path = (std::filesystem::path(folder) / name).string();
        const auto bytes = PngFileBytes(frames[k]);
        if (!bytes) {
            said.ShowPlatformError("cannot encode the picture as PNG; " + path + " was not written");
            return false;
        }
        if (!ReportPictureWrite(batch.Add(path, *bytes), path, said)) return false;
    }
    const FileSetResult result = batch.Commit();
    return ReportPictureWrite(result.status, result.failedPath, said);
}

int ExportAnimation(std::int32_t tile, const std::string& out, ExportForm form, bool full) {
    Session s;
    AnimationState anim;
    if (!LoadWithAnimations(s, anim)) return kFailed;
    const AnimRecord record = LoadAnimRecord(s.state, anim, tile);
    if (FramesShown(record) == 0) {
        Report("tile " + std::to_string(tile) + " has no animation: its record's frame count is 0; nothing was written");
        return kFailed;
    }
    const auto isPatched = [&s](std::int32_t t) { return s.Marked(t); };
    const std::vector<Bitmap> frames = full ? DrawFramePictures(s.state, record, tile, isPatched)
                                            : DrawFrameImages(s.state, record, tile, isPatched);
    int width = 0, height = 0;
    for (const Bitmap& f : frames) width = std::max(width, f.Width()), height = std::max(height, f.Height());
    bool saved = false;
    if (form == ExportForm::Gif) {
        std::string error;
        // GIF delays count hundredths of a second; a record's delay counts tenths.
        const auto bytes = AnimatedGifBytes(frames, record.frameDelay * 10, error);
        if (!bytes) s.messages.ShowPlatformError("cannot encode the animation as GIF (" + error + "); " + out + " was not written");
        saved = bytes && ReportPictureWrite(WriteWholeFile(out, *bytes), out, s.messages);
    } else if (form == ExportForm::Sheet) {
        const Bitmap sheet = SpriteSheet(frames);
        width = sheet.Width();
        saved = SavePictureFile(sheet, out, s.messages);
    } else {
        saved = SaveFrameFolder(frames, out, s.messages);
    }
    if (!saved) return kFailed;
    static constexpr const char* kForms[] = {"gif", "sheet", "folder"};
    std::printf("%s\n", Json()
                            .Add("tile", tile)
                            .Add("file", out)
                            .Add("form", kForms[static_cast<int>(form)])
                            .Add("frames", static_cast<std::int64_t>(frames.size()))
                            .Add("delay", record.frameDelay)
                            .Add("width", width)
                            .Add("height", height)
                            .Str()
                            .c_str());
    return kOk;
}

// A folder for an existing folder or a name without extension; else by the extension.
std::optional<ExportForm> ExportFormOf(const std::string& out) {
    std::error_code ec;
    if (std::filesystem::is_directory(out, ec)) return ExportForm::Folder;
    std::string extension = std::filesystem::path(out).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension.empty()) return ExportForm::Folder;
    if (extension == ".gif") return ExportForm::Gif;
    if (extension == ".png") return ExportForm::Sheet;
    return std::nullopt;
}

int RunExport(std::int32_t tile, Args args) {
    const bool full = args.size() == 2 && args[1] == "--full";
    if (args.empty() || (args.size() != 1 && !full)) return UsageError("anim N export takes an output and optionally --full");
    const std::optional<ExportForm> form = ExportFormOf(args[0]);
    if (!form) return UsageError("anim N export writes OUT.gif, OUT.png or a folder, not '" + args[0] + "'");
    return ExportAnimation(tile, args[0], *form, full);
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
    if (args[1] == "export") return RunExport(*tile, args.subspan(2));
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
