// verdata list | check | extract INDEX OUT | compact | revert [--anim] TILE: looking
// after VERDATA.MUL, whose patches only ever pile up.

#include "programs/tessarol-cli/CliCommands.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "animation/AnimData.h"
#include "artexchange/PictureCommands.h"
#include "datafiles/DataLoad.h"
#include "datafiles/Verdata.h"
#include "patching/VerdataMaintenance.h"
#include "patching/VerdataRebuild.h"
#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/FileOps.h"
#include "platform/LittleEndian.h"
#include "platform/ParseInt.h"
#include "programs/tessarol-cli/CliSession.h"

namespace tess::cli {

namespace {

const char* Bool(bool b) { return b ? "true" : "false"; }

// A loaded data set whose VERDATA.MUL is open; false when it is not (a message said why).
bool LoadWithVerdata(Session& s) {
    if (!s.Load()) return false;
    if (!s.state.Files.Verdata.IsOpen()) {
        Report(kVerdataNotFound);
        return false;
    }
    return true;
}

Json EntryJson(std::size_t index, const VerdataEntry& e) {
    Json j;
    j.Add("index", static_cast<std::int64_t>(index)).Add("fileId", e.fileId).Add("blockId", e.blockId);
    if (const auto row = RowOfEntry(e)) j.Add("tile", *row);
    j.Add("offset", e.offset).Add("length", e.length).Add("extra", e.extra);
    return j;
}

int List() {
    Session s;
    if (!LoadWithVerdata(s)) return kFailed;
    const auto rows = ListVerdata(s.state.Files.Verdata.get());
    if (!rows) {
        Report("VERDATA.MUL is shorter than its entry count");
        return kFailed;
    }
    for (std::size_t i = 0; i < rows->size(); ++i) {
        const VerdataListRow& r = (*rows)[i];
        Json j = EntryJson(i, r.entry);
        j.AddRaw("live", Bool(r.live));
        if (r.picture) j.Add("width", r.picture->width).Add("height", r.picture->height);
        std::printf("%s\n", j.Str().c_str());
    }
    return kOk;
}

Json ProblemJson(const VerdataProblem& p, const VerdataCheck& check) {
    Json j;
    j.Add("problem", ProblemName(p.kind)).Add("index", static_cast<std::int64_t>(p.index));
    switch (p.kind) {
        case VerdataProblemKind::NegativeCount:
            j.Add("count", p.count).Add("fileSize", check.fileSize);
            break;
        case VerdataProblemKind::CountBeyondFile:
            j.Add("count", p.count).Add("entriesInFile", static_cast<std::int64_t>(check.entries)).Add("fileSize", check.fileSize);
            break;
        case VerdataProblemKind::DataOutsideFile:
        case VerdataProblemKind::DataInIndex:
            j.Add("offset", p.entry.offset).Add("length", p.entry.length);
            j.Add("dataStart", check.dataStart).Add("fileSize", check.fileSize);
            break;
        case VerdataProblemKind::OverlappingData:
            j.Add("offset", p.entry.offset).Add("length", p.entry.length).Add("with", static_cast<std::int64_t>(p.other));
            j.Add("withOffset", p.otherEntry.offset).Add("withLength", p.otherEntry.length);
            break;
        case VerdataProblemKind::ArtDoesNotDecode:
            if (const auto row = RowOfEntry(p.entry)) j.Add("tile", *row);
            j.Add("blockId", p.entry.blockId).Add("reason", p.reason);
            break;
        case VerdataProblemKind::AnimationLength:
            j.Add("blockId", p.entry.blockId).Add("length", p.entry.length);
            break;
    }
    return j;
}

int Check() {
    Session s;
    if (!LoadWithVerdata(s)) return kFailed;
    std::optional<Progress> progress;
    const auto check = CheckVerdata(s.state.Files.Verdata.get(), [&progress](std::size_t done, std::size_t total) {
        if (!progress) progress.emplace("checking", static_cast<int>(total));
        progress->Step(static_cast<int>(done));
    });
    if (progress) progress->Finish();
    if (!check) {
        Report("VERDATA.MUL cannot be read: it has not even an entry count");
        return kFailed;
    }
    for (const VerdataProblem& p : check->problems) std::printf("%s\n", ProblemJson(p, *check).Str().c_str());
    std::fprintf(stderr, "%zu problems in %zu entries\n", check->problems.size(), check->entries);
    return check->problems.empty() ? kOk : kFailed;
}

// The data of one entry, read whole; nothing when they lie outside the file (said).
std::optional<std::vector<std::uint8_t>> EntryBytes(std::FILE* f, std::size_t index, const VerdataEntry& e) {
    const std::optional<std::int64_t> size = StreamSize(f);
    std::vector<std::uint8_t> bytes;
    if (size && std::int64_t{e.offset} + e.length <= *size && SeekFile(f, e.offset)) {
        bytes.resize(e.length);
        if (ReadExact(f, bytes.data(), bytes.size())) return bytes;
    }
    Report("the data of entry " + std::to_string(index) + " lie outside VERDATA.MUL; nothing was written");
    return std::nullopt;
}

int Extract(Args args) {
    if (args.size() != 2) return UsageError("verdata extract takes an entry index and an output file");
    const std::optional<std::int32_t> index = ParseInteger(args[0]);
    if (!index || *index < 0) return UsageError("'" + args[0] + "' is not an entry index");
    const std::string& out = args[1];
    const std::string extension = ExtensionOf(out);
    const bool picture = extension == ".bmp" || extension == ".png";
    if (!picture && extension != ".dat" && extension != ".bin")
        return UsageError("verdata extract writes .dat, .bmp, .png or .bin files");

    Session s;
    if (!LoadWithVerdata(s)) return kFailed;
    const auto entries = ReadVerdataEntries(s.state.Files.Verdata.get());
    const auto at = static_cast<std::size_t>(*index);
    if (!entries || at >= entries->entries.size()) {
        Report("VERDATA.MUL has no entry " + args[0] + " (it has " +
               std::to_string(entries ? entries->entries.size() : 0) + ")");
        return kFailed;
    }
    const VerdataEntry& e = entries->entries[at];
    if (extension != ".bin" && e.fileId != kFileIdArt) {
        Report("entry " + args[0] + " is no art entry (fileId " + std::to_string(e.fileId) + "); .bin writes any entry");
        return kFailed;
    }
    Json result;
    result.Add("index", *index).Add("file", out);
    if (picture) {
        // As the window shows the patched picture: a record that does not decode says so.
        if (ShowVerdataEntryPicture(s.state, &e).kind != PictureOutcome::Kind::Shown) return kFailed;
        if (!SavePictureFile(s.state.Picture, out, s.messages)) return kFailed;
        result.Add("width", s.state.Picture.Width()).Add("height", s.state.Picture.Height());
    } else {
        const auto bytes = EntryBytes(s.state.Files.Verdata.get(), at, e);
        if (!bytes) return kFailed;
        if (!ReportPictureWrite(WriteWholeFile(out, *bytes), out, s.messages)) return kFailed;
        result.Add("bytes", static_cast<std::int64_t>(bytes->size()));
    }
    std::printf("%s\n", result.Str().c_str());
    return kOk;
}

// Replaces VERDATA.MUL with what `planner` makes of it as it is when the writer has
// its lock, as a patch replaces it. `describe` adds to the result's JSON what was written.
int Rewrite(const RearrangedVerdata::Planner& planner, const std::string& completed, const std::string& label,
            const std::function<void(Json&, const VerdataLayout&)>& describe) {
    Session s;
    if (!LoadWithVerdata(s)) return kFailed;
    constexpr std::int64_t kUnit = 1 << 20;  // the progress line counts megabytes
    std::optional<Progress> progress;
    RearrangedVerdata content(planner, completed, [&](std::int64_t done, std::int64_t total) {
        if (!progress) progress.emplace(label + " (MB)", static_cast<int>(total / kUnit + 1));
        progress->Step(static_cast<int>(done / kUnit + (done == total ? 1 : 0)));
    });
    const VerdataResult outcome = ReplaceVerdata(s.state, content, SystemFileOps(), s.Mark()).result;
    if (progress) progress->Finish();
    const VerdataLayout& layout = content.Layout();
    Json result;
    switch (outcome) {
        case VerdataResult::Failed: return kFailed;
        case VerdataResult::Unchanged: result.Add("verdata", "unchanged"); break;
        case VerdataResult::Written: result.Add("verdata", "replaced"); break;
        case VerdataResult::LeftInTmp: result.Add("verdata", "left in verdata.tmp"); break;
    }
    describe(result, layout);
    result.Add("removedEntries", static_cast<std::int64_t>(layout.removedEntries))
        .Add("bytesSaved", layout.oldSize - layout.NewSize())
        .Add("entries", static_cast<std::int64_t>(layout.entries.size()))
        .Add("size", layout.NewSize());
    std::printf("%s\n", result.Str().c_str());
    return outcome == VerdataResult::LeftInTmp ? kLeftInTmp : kOk;
}

int Compact() {
    return Rewrite(PlanCompact, "compact completed", "compacting", [](Json&, const VerdataLayout& layout) {
        if (layout.removedEntries == 0 && layout.NewSize() == layout.oldSize) {
            Report("VERDATA.MUL has nothing to remove: no entry is hidden and every byte is read; it was not rewritten");
        } else {
            std::fprintf(stderr, "removed %zu hidden entries and %lld bytes\n", layout.removedEntries,
                         static_cast<long long>(layout.oldSize - layout.NewSize()));
        }
    });
}

int Revert(Args args) {
    const bool anim = !args.empty() && args[0] == "--anim";
    if (anim) args = args.subspan(1);
    if (args.size() != 1) return UsageError("verdata revert takes a tile number (and --anim before it)");
    const std::optional<std::int32_t> tile = ParseInteger(args[0]);
    if (!tile || *tile < 0 || *tile > (anim ? kStaticTileCount - 1 : kLastTileRow))
        return UsageError("'" + args[0] + "' is not a tile number from 0 to " +
                          std::to_string(anim ? kStaticTileCount - 1 : kLastTileRow));
    const std::uint32_t fileId = anim ? kFileIdAnim : kFileIdArt;
    const auto blockId = static_cast<std::uint32_t>(anim ? AnimBlockOf(*tile) : kStaticBlockBase + *tile);
    const std::string what = anim ? "block " + std::to_string(blockId) + " (tile " + args[0] + ") has no animation patch"
                                  : "tile " + args[0] + " has no art patch";
    return Rewrite(
        [&](const VerdataOnDisk& now) { return PlanRevert(now, fileId, blockId, what); }, "revert completed", "reverting",
        [&](Json& result, const VerdataLayout&) { result.Add("tile", *tile).Add("fileId", fileId).Add("blockId", blockId); });
}

}  // namespace

int RunVerdata(Args args) {
    if (args.empty()) return UsageError("verdata needs list, check, extract, compact or revert");
    const std::string& what = args[0];
    const Args rest = args.subspan(1);
    if (what == "list" && rest.empty()) return List();
    if (what == "check" && rest.empty()) return Check();
    if (what == "compact" && rest.empty()) return Compact();
    if (what == "extract") return Extract(rest);
    if (what == "revert") return Revert(rest);
    if (what == "list" || what == "check" || what == "compact") return UsageError("verdata " + what + " takes no arguments");
    return UsageError("unknown verdata command '" + what + "'");
}

}  // namespace tess::cli
