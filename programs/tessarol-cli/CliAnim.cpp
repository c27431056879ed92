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
#include "datafiles/StaticTiles.h"
#include "platform/ParseInt.h"
#include "programs/tessarol-cli/AnimatedGif.h"
#include "programs/tessarol-cli/CliSession.h"

namespace tess::cli {

namespace {

// The data set and its animation section loaded as the editor loads them; false when
// either failed (a message has said why).
bool LoadWithAnimations(Session& s, AnimationState& anim) { return s.Load() && LoadAnimationSection(s.state, anim); }

// Prints the record as lAnim resolves it: the block and slot come from the tile, and
// ReadEffectiveBlock says whether the block was taken from VERDATA or ANIMDATA. "offsets" lists
// the whole offset array, while "frames" holds only the first FramesShown entries, each the tile
// plus its offset. For example, tile 100 with offsets 0, 1, 2 shown gives frames 100, 101, 102.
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
    PrintJson({{"tile", tile},
               {"block", block},
               {"slot", slot},
               {"from", effective.fromVerdata ? "verdata" : "animdata"},
               {"count", r.frameCount},
               {"delay", r.frameDelay},
               {"offsets", offsets},
               {"frames", frames}});
    return kOk;
}

// Each StripOffsetRight call moves the strip one step as goright does and can stop short, so the
// "first" printed is the offset reached, which may be less than steps. The step count is capped at
// kMaxFrameCount, so a huge --first does not loop for long.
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
    PrintJson({{"tile", tile}, {"file", out}, {"frames", images.size()}, {"first", anim.stripOffset}});
    return kOk;
}


// The order of these values must match kForms in ExportAnimation, which is indexed by them.
enum class ExportForm { Gif, Sheet, Folder };

// The frames side by side from the left, top-aligned on white.
Bitmap SpriteSheet(const std::vector<Bitmap>& frames) {
    // The sheet is as wide as all the frames together and as high as the tallest. Frames of 44x60
    // and 30x80 give 74x80, with the second frame drawn from x = 44.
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
    // Succeeds when the folder already exists; it fails only when the folder cannot be made.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        said.ShowPlatformError("cannot create the folder " + folder + ": " + ec.message());
        return false;
    }
    FileBatch batch;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        char name[24];
        // Two digits at least: frame-00.png up to frame-99.png, then frame-100.png.
        std::snprintf(name, sizeof name, "frame-%02d.png", static_cast<int>(k));
        const std::string path = (std::filesystem::path(folder) / name).string();
        const auto bytes = PngFileBytes(frames[k]);
        if (!bytes) {
            said.ShowPlatformError("cannot encode the picture as PNG; " + path + " was not written");
            return false;
        }
        // Add only stages the file. Nothing is in place until Commit succeeds, so an encoding
        // failure part way leaves the folder's frame files as they were.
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
    // An animation with no frames shown is refused before anything is drawn or written.
    if (FramesShown(record) == 0) {
        Report("tile " + std::to_string(tile) + " has no animation: its record's frame count is 0; nothing was written");
        return kFailed;
    }
    const auto isPatched = [&s](std::int32_t t) { return s.Marked(t); };
    // --full draws each frame's whole picture; without it, the frames are the strip-sized images.
    const std::vector<Bitmap> frames = full ? DrawFramePictures(s.state, record, tile, isPatched)
                                            : DrawFrameImages(s.state, record, tile, isPatched);
    int width = 0, height = 0;
    // These sizes match the GIF screen; for a sheet, the width is replaced by the sheet's below.
    for (const Bitmap& f : frames) width = std::max(width, f.Width()), height = std::max(height, f.Height());
    bool saved = false;
    if (form == ExportForm::Gif) {
        std::string error;
        // GIF delays count hundredths of a second; a record's delay counts tenths.
        const auto bytes = AnimatedGifBytes(frames, record.frameDelay * 10, error);
        if (!bytes) s.messages.ShowPlatformError("cannot encode the animation as GIF (" + error + "); " + out + " was not written");
        // The file is written only when encoding produced bytes.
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
    PrintJson({{"tile", tile},
               {"file", out},
               {"form", kForms[static_cast<int>(form)]},
               {"frames", frames.size()},
               {"delay", record.frameDelay},
               {"width", width},
               {"height", height}});
    return kOk;
}

// A folder for an existing folder or a name without extension; else by the extension.
std::optional<ExportForm> ExportFormOf(const std::string& out) {
    std::error_code ec;
    // The error is ignored, so a path that does not exist is judged by its extension alone.
    if (std::filesystem::is_directory(out, ec)) return ExportForm::Folder;
    std::string extension = std::filesystem::path(out).extension().string();
    // Lower-casing lets OUT.GIF and OUT.Png pick their forms.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // For example, "frames" becomes a folder, "a.gif" a GIF, "a.png" a sheet, and "a.bmp" is
    // refused.
    if (extension.empty()) return ExportForm::Folder;
    if (extension == ".gif") return ExportForm::Gif;
    if (extension == ".png") return ExportForm::Sheet;
    return std::nullopt;
}

// What anim and its forms were given; empty texts for what was not.
struct AnimArgs {
    // The anim command and both its subcommands fill this one struct. Fields that are empty, or
    // false, for an option that was not given are what RunStrip and RunExport test.
    std::string tile;
    std::vector<std::string> assignments;
    bool fresh = false;
    std::string out;    // strip and export
    std::string first;  // strip
    bool full = false;  // export
};

// The tile number of anim N, from 0 to 16383; nothing when the command line is wrong
// or the tile has no record (`code` says which).
std::optional<std::int32_t> AnimTile(const AnimArgs& a, int& code) {
    // A text that is not a number is a usage error, while a number outside 0 to kStaticTileCount -
    // 1 is a plain failure; code tells the caller which.
    const std::optional<std::int32_t> tile = ParseInteger(a.tile);
    if (!tile) {
        code = UsageError("'" + a.tile + "' is not a tile number");
        return std::nullopt;
    }
    if (*tile < 0 || *tile >= kStaticTileCount) {
        Report("tile " + a.tile + " has no animation record: animated tiles are 0 to " + std::to_string(kStaticTileCount - 1));
        code = kFailed;
        return std::nullopt;
    }
    return tile;
}

int RunAnim(const AnimArgs& a) {
    int code = kOk;
    const std::optional<std::int32_t> tile = AnimTile(a, code);
    if (!tile) return code;
    // Either --new or any --set turns anim N into an edit; otherwise it only prints the record.
    if (a.fresh || !a.assignments.empty()) return RunAnimSet(*tile, a.fresh, a.assignments);
    return PrintRecord(*tile);
}

int RunStrip(const AnimArgs& a) {
    if (a.fresh || !a.assignments.empty()) return UsageError("--set and --new go with anim N alone");
    int first = 0;
    // --first defaults to 0 and refuses negatives; values above the frame limit are capped later
    // in SaveStrip.
    if (!a.first.empty()) {
        const std::optional<std::int32_t> k = ParseInteger(a.first);
        if (!k || *k < 0) return UsageError("--first takes a number of frames from 0 on");
        first = *k;
    }
    int code = kOk;
    const std::optional<std::int32_t> tile = AnimTile(a, code);
    if (!tile) return code;
    return SaveStrip(*tile, a.out, first);
}

int RunExport(const AnimArgs& a) {
    if (a.fresh || !a.assignments.empty()) return UsageError("--set and --new go with anim N alone");
    // The form is checked before the tile, so a bad OUT is reported even when the tile number is
    // also wrong.
    const std::optional<ExportForm> form = ExportFormOf(a.out);
    if (!form) return UsageError("anim N export writes OUT.gif, OUT.png or a folder, not '" + a.out + "'");
    int code = kOk;
    const std::optional<std::int32_t> tile = AnimTile(a, code);
    if (!tile) return code;
    return ExportAnimation(*tile, a.out, *form, a.full);
}

}  // namespace

void AddAnim(CommandLine& cli) {
    // The shared_ptr is captured by every Runs callback, so the parsed options outlive AddAnim and
    // are seen by whichever command runs.
    const auto a = std::make_shared<AnimArgs>();
    CLI::App* anim = cli.Add(cli.tool, "anim", "show, edit, draw and export a tile's animation",
                             {"anim N", "anim N --set FIELD=VALUE ... [--new]", "anim N strip OUT [--first K]",
                              "anim N export OUT [--full]"},
                             "anim N prints tile N's animation record as the editor loads it (JSON).\n"
                             "--set edits it (count, delay, offset.K for K 0 to 63), from a new record with\n"
                             "--new, and patches it into VERDATA.MUL as sAnim does. strip saves the editor's\n"
                             "frame strip; export saves the animation as people share it.");
    // The tile is kept as text and parsed in AnimTile, so a bad number gets this program's own
    // message.
    anim->add_option("N", a->tile, "the tile number, 0 to 16383")->required()->type_name("");
    anim->add_option("--set", a->assignments, "count, delay or offset.K (K 0 to 63)")->type_name("FIELD=VALUE ...");
    anim->add_flag("--new", a->fresh, "start from a new record, as nAnim does");
    cli.Runs(anim, [a] { return RunAnim(*a); });

    CLI::App* strip = cli.Add(*anim, "strip", "save the editor's frame strip", {"anim N strip OUT [--first K]"},
                              "Saves the editor's 600 x 150 frame strip of tile N's animation (PNG for OUT\n"
                              "ending in .png, else BMP), scrolled K frames to the right.");
    strip->add_option("OUT", a->out, "the picture file")->required()->type_name("");
    strip->add_option("--first", a->first, "frames to scroll right, from 0 on")->type_name("K");
    cli.AddForm(strip);
    cli.Runs(strip, [a] { return RunStrip(*a); });

    CLI::App* exporter = cli.Add(*anim, "export", "save the animation as a GIF, a sprite sheet or frames",
                                 {"anim N export OUT [--full]"},
                                 "Saves tile N's animation: OUT.gif an animated GIF, OUT.png the frames side\n"
                                 "by side, else (a name without extension, or a folder) frame-NN.png files.");
    exporter->add_option("OUT", a->out, "OUT.gif, OUT.png or a folder")->required()->type_name("");
    // Without --full, the frames are cut to the strip's 60 x 100 size.
    exporter->add_flag("--full", a->full, "the whole pictures, not the strip's 60 x 100");
    cli.AddForm(exporter);
    cli.Runs(exporter, [a] { return RunExport(*a); });
}

}  // namespace tess::cli
