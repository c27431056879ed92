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

// A loaded data set whose VERDATA.MUL is open; false when it is not (a message said why).
bool LoadWithVerdata(Session& s) {
    // Session::Load reports its own failures, so only a missing VERDATA.MUL needs a message here;
    // every command in this file starts with this check.
    if (!s.Load()) return false;
    if (!s.state.Files.Verdata.IsOpen()) {
        Report(kVerdataNotFound);
        return false;
    }
    return true;
}

// The tile key appears only when RowOfEntry finds a row for the entry, so readers of list output
// must treat it as optional; the other six keys are always present.
JsonLine EntryJson(std::size_t index, const VerdataEntry& e) {
    JsonLine j{{"index", index}, {"fileId", e.fileId}, {"blockId", e.blockId}};
    if (const auto row = RowOfEntry(e)) j["tile"] = *row;
    j["offset"] = e.offset;
    j["length"] = e.length;
    j["extra"] = e.extra;
    return j;
}

int List() {
    Session s;
    if (!LoadWithVerdata(s)) return kFailed;
    // ListVerdata yields nothing when the file holds fewer entries than its count claims, and then
    // no line is printed at all rather than a partial list.
    const auto rows = ListVerdata(s.state.Files.Verdata.get());
    if (!rows) {
        Report("VERDATA.MUL is shorter than its entry count");
        return kFailed;
    }
    // i is the row's position in the returned list, the index order the list help describes and
    // the number extract takes as INDEX.
    for (std::size_t i = 0; i < rows->size(); ++i) {
        const VerdataListRow& r = (*rows)[i];
        JsonLine j = EntryJson(i, r.entry);
        j["live"] = r.live;
        // width and height are added only for rows whose picture is set; other rows carry just the
        // entry keys and live.
        if (r.picture) {
            j["width"] = r.picture->width;
            j["height"] = r.picture->height;
        }
        PrintJson(j);
    }
    return kOk;
}

// Each problem kind adds only the numbers that explain it, taken from the problem itself or from
// the whole check (fileSize, dataStart, entries); problem and index are written for every kind.
JsonLine ProblemJson(const VerdataProblem& p, const VerdataCheck& check) {
    JsonLine j{{"problem", ProblemName(p.kind)}, {"index", p.index}};
    // The switch has no default: a kind not listed here is printed with problem and index only.
    switch (p.kind) {
        case VerdataProblemKind::NegativeCount:
            j["count"] = p.count;
            j["fileSize"] = check.fileSize;
            break;
        case VerdataProblemKind::CountBeyondFile:
            j["count"] = p.count;
            j["entriesInFile"] = check.entries;
            j["fileSize"] = check.fileSize;
            break;
        case VerdataProblemKind::DataOutsideFile:
        case VerdataProblemKind::DataInIndex:
            j["offset"] = p.entry.offset;
            j["length"] = p.entry.length;
            j["dataStart"] = check.dataStart;
            j["fileSize"] = check.fileSize;
            break;
        case VerdataProblemKind::OverlappingData:
            j["offset"] = p.entry.offset;
            j["length"] = p.entry.length;
            j["with"] = p.other;
            j["withOffset"] = p.otherEntry.offset;
            j["withLength"] = p.otherEntry.length;
            break;
        case VerdataProblemKind::ArtDoesNotDecode:
            if (const auto row = RowOfEntry(p.entry)) j["tile"] = *row;
            j["blockId"] = p.entry.blockId;
            j["reason"] = p.reason;
            break;
        case VerdataProblemKind::AnimationLength:
            j["blockId"] = p.entry.blockId;
            j["length"] = p.entry.length;
            break;
    }
    return j;
}

int Check() {
    Session s;
    if (!LoadWithVerdata(s)) return kFailed;
    std::optional<Progress> progress;
    // The progress line is created on the first callback, because only then is the total known; if
    // CheckVerdata never calls back, no progress line appears and Finish is skipped.
    const auto check = CheckVerdata(s.state.Files.Verdata.get(), [&progress](std::size_t done, std::size_t total) {
        if (!progress) progress.emplace("checking", static_cast<int>(total));
        progress->Step(static_cast<int>(done));
    });
    if (progress) progress->Finish();
    // No result means not even the entry count could be read; a readable file with problems still
    // yields a result and goes on to the listing.
    if (!check) {
        Report("VERDATA.MUL cannot be read: it has not even an entry count");
        return kFailed;
    }
    // Problems go to standard output as JSON lines and their count to standard error, so a script
    // reading the lines still sees the summary.
    for (const VerdataProblem& p : check->problems) PrintJson(ProblemJson(p, *check));
    std::fprintf(stderr, "%zu problems in %zu entries\n", check->problems.size(), check->entries);
    // Any problem at all makes the exit status kFailed, as the check help says.
    return check->problems.empty() ? kOk : kFailed;
}

// The data of one entry, read whole; nothing when they lie outside the file (said).
std::optional<std::vector<std::uint8_t>> EntryBytes(std::FILE* f, std::size_t index, const VerdataEntry& e) {
    // The end of the data is computed in 64 bits, so a large offset plus a length cannot wrap
    // round and pass the size check; a failed seek or short read falls through to the same
    // message.
    const std::optional<std::int64_t> size = StreamSize(f);
    std::vector<std::uint8_t> bytes;
    if (size && std::int64_t{e.offset} + e.length <= *size && SeekFile(f, e.offset)) {
        bytes.resize(e.length);
        if (ReadExact(f, bytes.data(), bytes.size())) return bytes;
    }
    Report("the data of entry " + std::to_string(index) + " lie outside VERDATA.MUL; nothing was written");
    return std::nullopt;
}

int Extract(const std::string& number, const std::string& out) {
    const std::optional<std::int32_t> index = ParseInteger(number);
    // Both operands are checked before anything is loaded, so a bad index or extension is a usage
    // error (exit 2) even when no data files are present.
    if (!index || *index < 0) return UsageError("'" + number + "' is not an entry index");
    const std::string extension = ExtensionOf(out);
    // .bmp and .png decode the entry into a picture; .dat and .bin both write the raw bytes below
    // and differ only in that .dat refuses entries that are not art.
    const bool picture = extension == ".bmp" || extension == ".png";
    if (!picture && extension != ".dat" && extension != ".bin")
        return UsageError("verdata extract writes .dat, .bmp, .png or .bin files");

    Session s;
    if (!LoadWithVerdata(s)) return kFailed;
    const auto entries = ReadVerdataEntries(s.state.Files.Verdata.get());
    // The cast follows the check above that the index is not negative.
    const auto at = static_cast<std::size_t>(*index);
    // When the entries cannot be read at all, the message gives a count of 0.
    if (!entries || at >= entries->entries.size()) {
        Report("VERDATA.MUL has no entry " + number + " (it has " +
               std::to_string(entries ? entries->entries.size() : 0) + ")");
        return kFailed;
    }
    const VerdataEntry& e = entries->entries[at];
    // Only .bin accepts an entry of any fileId.
    if (extension != ".bin" && e.fileId != kFileIdArt) {
        Report("entry " + number + " is no art entry (fileId " + std::to_string(e.fileId) + "); .bin writes any entry");
        return kFailed;
    }
    JsonLine result{{"index", *index}, {"file", out}};
    if (picture) {
        // As the window shows the patched picture: a record that does not decode says so.
        if (ShowVerdataEntryPicture(s.state, &e).kind != PictureOutcome::Kind::Shown) return kFailed;
        // ShowVerdataEntryPicture leaves the decoded picture in s.state.Picture, which is what is
        // saved and measured here, so these calls must stay in this order.
        if (!SavePictureFile(s.state.Picture, out, s.messages)) return kFailed;
        result["width"] = s.state.Picture.Width();
        result["height"] = s.state.Picture.Height();
    } else {
        const auto bytes = EntryBytes(s.state.Files.Verdata.get(), at, e);
        if (!bytes) return kFailed;
        // ReportPictureWrite reports a failed write through s.messages; false ends the command
        // without a JSON line.
        if (!ReportPictureWrite(WriteWholeFile(out, *bytes), out, s.messages)) return kFailed;
        result["bytes"] = bytes->size();
    }
    PrintJson(result);
    return kOk;
}

// Replaces VERDATA.MUL with what `planner` makes of it as it is when the writer has
// its lock, as a patch replaces it. `describe` adds to the result's JSON what was written.
int Rewrite(const RearrangedVerdata::Planner& planner, const std::string& completed, const std::string& label,
            const std::function<void(JsonLine&, const VerdataLayout&)>& describe) {
    Session s;
    if (!LoadWithVerdata(s)) return kFailed;
    constexpr std::int64_t kUnit = 1 << 20;  // the progress line counts megabytes
    std::optional<Progress> progress;
    RearrangedVerdata content(planner, completed, [&](std::int64_t done, std::int64_t total) {
        // The bar counts whole megabytes plus one, so a file under 1 MB still has a step, and the
        // call with done equal to total adds one to reach the end. For 3670016 bytes (3.5 MB) the
        // bar has 4 steps: 2 MB done shows 2, the last call 3 + 1 = 4.
        if (!progress) progress.emplace(label + " (MB)", static_cast<int>(total / kUnit + 1));
        progress->Step(static_cast<int>(done / kUnit + (done == total ? 1 : 0)));
    });
    // ReplaceVerdata runs the planner through content, so the layout is read only after it
    // returns.
    const VerdataResult outcome = ReplaceVerdata(s.state, content, SystemFileOps(), s.Mark()).result;
    if (progress) progress->Finish();
    const VerdataLayout& layout = content.Layout();
    JsonLine result;
    switch (outcome) {
        // Failed ends without a JSON line; the other three outcomes all print the layout,
        // including LeftInTmp, whose exit status 3 tells the caller the new file waits in
        // verdata.tmp.
        case VerdataResult::Failed: return kFailed;
        case VerdataResult::Unchanged: result["verdata"] = "unchanged"; break;
        case VerdataResult::Written: result["verdata"] = "replaced"; break;
        case VerdataResult::LeftInTmp: result["verdata"] = "left in verdata.tmp"; break;
    }
    // describe runs before the common keys are set: Compact's adds no key and writes only to
    // standard error, Revert's adds tile, fileId and blockId.
    describe(result, layout);
    result["removedEntries"] = layout.removedEntries;
    // bytesSaved is oldSize minus the new size, so it is zero when the size did not change.
    result["bytesSaved"] = layout.oldSize - layout.NewSize();
    result["entries"] = layout.entries.size();
    result["size"] = layout.NewSize();
    PrintJson(result);
    return outcome == VerdataResult::LeftInTmp ? kLeftInTmp : kOk;
}

int Compact() {
    return Rewrite(PlanCompact, "compact completed", "compacting", [](JsonLine&, const VerdataLayout& layout) {
        // Nothing was removed when no entry was dropped and the size stayed the same; Rewrite
        // prints the JSON line in either case.
        if (layout.removedEntries == 0 && layout.NewSize() == layout.oldSize) {
            Report("VERDATA.MUL has nothing to remove: no entry is hidden and every byte is read; it was not rewritten");
        } else {
            // The byte count is 64-bit arithmetic, cast to long long to match %lld.
            std::fprintf(stderr, "removed %zu hidden entries and %lld bytes\n", layout.removedEntries,
                         static_cast<long long>(layout.oldSize - layout.NewSize()));
        }
    });
}

int Revert(const std::string& number, bool anim) {
    const std::optional<std::int32_t> tile = ParseInteger(number);
    // The upper bound depends on --anim: kStaticTileCount − 1 for an animation revert,
    // kLastTileRow for art; the usage message shows the same bound.
    if (!tile || *tile < 0 || *tile > (anim ? kStaticTileCount - 1 : kLastTileRow))
        return UsageError("'" + number + "' is not a tile number from 0 to " +
                          std::to_string(anim ? kStaticTileCount - 1 : kLastTileRow));
    const std::uint32_t fileId = anim ? kFileIdAnim : kFileIdArt;
    // An art patch is keyed by kStaticBlockBase plus the tile; an animation patch by the block
    // AnimBlockOf gives for the tile, which the help describes as TILE / 8.
    const auto blockId = static_cast<std::uint32_t>(anim ? AnimBlockOf(*tile) : kStaticBlockBase + *tile);
    // what goes to PlanRevert as the text used when the chosen block has no patch to take out.
    const std::string what = anim ? "block " + std::to_string(blockId) + " (tile " + number + ") has no animation patch"
                                  : "tile " + number + " has no art patch";
    // Rewrite calls both lambdas before it returns, so capturing tile, fileId, blockId and what by
    // reference is enough.
    return Rewrite(
        [&](const VerdataOnDisk& now) { return PlanRevert(now, fileId, blockId, what); }, "revert completed", "reverting",
        [&](JsonLine& result, const VerdataLayout&) {
            result["tile"] = *tile;
            result["fileId"] = fileId;
            result["blockId"] = blockId;
        });
}

}  // namespace

void AddVerdata(CommandLine& cli) {
    CLI::App* verdata = cli.Add(cli.tool, "verdata", "list, check, extract, compact and revert VERDATA.MUL",
                                {"verdata list", "verdata check", "verdata extract INDEX OUT", "verdata compact",
                                 "verdata revert [--anim] TILE"},
                                "Looks after VERDATA.MUL, whose patches only ever pile up.");
    // verdata alone is then a usage error: Mistake finds no extra argument and prints "verdata
    // needs list, check, extract, compact or revert" from the names of these subcommands.
    verdata->require_subcommand(1);
    CLI::App* list = cli.Add(*verdata, "list", "every entry (JSON lines)", {"verdata list"},
                             "Prints one JSON line for each entry in index order; live is false for an\n"
                             "entry that a later one hides.");
    cli.Runs(list, List);
    CLI::App* check = cli.Add(*verdata, "check", "every problem (JSON lines)", {"verdata check"},
                              "Prints one JSON line for each problem of VERDATA.MUL and their count on\n"
                              "standard error; exit 0 only when there is none.");
    cli.Runs(check, Check);

    // The operands live behind a shared_ptr because CLI11 writes them during parsing, after
    // AddVerdata has returned, and the run lambda reads the same storage later.
    const auto extract = std::make_shared<std::pair<std::string, std::string>>();
    CLI::App* extractor = cli.Add(*verdata, "extract", "write one entry to a file", {"verdata extract INDEX OUT"},
                                  "Writes entry INDEX: .bin its bytes as they are, .dat (art entries) as a DAT\n"
                                  "file, .bmp or .png (art entries) as the picture shown.");
    // An empty type_name makes the help show the operand's name alone, with no value name after
    // it.
    extractor->add_option("INDEX", extract->first, "the entry's index, from 0")->required()->type_name("");
    extractor->add_option("OUT", extract->second, "OUT.bin, OUT.dat, OUT.bmp or OUT.png")->required()->type_name("");
    cli.Runs(extractor, [extract] { return Extract(extract->first, extract->second); });

    CLI::App* compact = cli.Add(*verdata, "compact", "drop hidden entries and unread bytes", {"verdata compact"},
                                "Rewrites VERDATA.MUL with only the live entries and the bytes they read.");
    cli.Runs(compact, Compact);

    struct RevertArgs {
        std::string tile;
        bool anim = false;
    };
    const auto revert = std::make_shared<RevertArgs>();
    CLI::App* reverter = cli.Add(*verdata, "revert", "take a tile's last patch out", {"verdata revert [--anim] TILE"},
                                 "Takes the last art patch of TILE (with --anim the last animation patch of its\n"
                                 "block) out of VERDATA.MUL: the earlier one shows again.");
    reverter->add_option("TILE", revert->tile, "the tile number")->required()->type_name("");
    // The flag sets revert->anim to true when given; otherwise it stays false.
    reverter->add_flag("--anim", revert->anim, "the animation patch of TILE's block (TILE / 8)");
    cli.Runs(reverter, [revert] { return Revert(revert->tile, revert->anim); });
}

}  // namespace tess::cli
