/*
 * Carries out the command-line tool's commands against the data set that fileloc.cfg names,
 * reusing the editor's own load, show, save and patch actions. Each data command builds a Session,
 * which loads the files into a ProgramState and records which tile rows the load or a later patch
 * marks as patched. The command then drives the editor's functions on that state and prints one
 * JSON line on stdout. Failure is judged by return values or by whether the CliMessages count
 * grew, and gives kFailed; bad arguments go through UsageError, which prints the usage text and
 * gives kUsage.
 */
#include "programs/tessarol-cli/CliCommands.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include "animation/AnimData.h"
#include "artexchange/ArtEncoder.h"
#include "artexchange/PictureCommands.h"
#include "datafiles/ArtDecoder.h"
#include "datafiles/ArtRuns.h"
#include "platform/ByteReader.h"
#include "datafiles/ConfigFile.h"
#include "datafiles/DataLoad.h"
#include "datafiles/ProgramState.h"
#include "datafiles/TileData.h"
#include "datafiles/Verdata.h"
#include "patching/PatchCommands.h"
#include "patching/VerdataRebuild.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/ParseInt.h"
#include "platform/QtBitmap.h"
#include "programs/tessarol-cli/CliSupport.h"
#include "programs/tessarol-cli/SampleData.h"

namespace tess::cli {

namespace {

constexpr std::int32_t kRows = 16385;  // the rows of the editor's tile list: tiles 0 to 16384

// A program state loaded from fileloc.cfg as the editor's load does, with the
// rows that the load marks as patched.
class Session {
public:
    // state is built on messages, so messages must stay declared before state; members are
    // constructed in declaration order.
    Session() : state(messages) {}
    // Copying is barred because state is built on this object's messages, and the lambdas from
    // Load and Mark capture this.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // True once the static files are open (VERDATA.MUL may still be missing).
    bool Load() {
        // Each row the load fills sets records to that row plus one, so a last call for row 16383
        // leaves 16384; RunInfo prints it and RunTile takes it as the upper bound of tile numbers.
        LoadSinks sinks;
        sinks.fillTileRow = [this](std::int32_t n, const TileRecord&) { records = n + 1; };
        // Rows that the load finds patched in VERDATA.MUL are marked through the same callback a
        // later rebuild gets.
        sinks.markTile = Mark();
        loadResult = LoadDataFiles(state, sinks);
        // A load without VERDATA.MUL still counts as loaded here; RunPatch additionally insists on
        // LoadResult::Complete.
        return loadResult == LoadResult::Complete || loadResult == LoadResult::NoVerdata;
    }
    // The returned callback drops rows outside 0 to 16384, so a stray row number from the loader
    // or a rebuild cannot index past marked.
    std::function<void(std::int32_t)> Mark() {
        return [this](std::int32_t row) {
            if (row >= 0 && row < kRows) marked[static_cast<std::size_t>(row)] = true;
        };
    }
    // No bounds check: row must be 0 to 16384, as ParseRow and the loops over kRows give.
    bool Marked(std::int32_t row) const { return marked[static_cast<std::size_t>(row)]; }

    CliMessages messages;
    ProgramState state;
    // Stays NoConfig until Load runs, which RunEncode never calls.
    LoadResult loadResult = LoadResult::NoConfig;
    std::int32_t records = 0;
    std::vector<bool> marked = std::vector<bool>(kRows, false);
};

// The save dialog answered with a path given on the command line.
class ScriptedDialogs final : public Dialogs {
public:
    // Both dialogs answer with the same path without asking, so FileSaveAs and LoadPicture run
    // unattended.
    explicit ScriptedDialogs(std::string path) : path_(std::move(path)) {}
    std::optional<std::string> RunSaveDialog() override { return path_; }
    std::optional<std::string> RunOpenPictureDialog() override { return path_; }

private:
    std::string path_;
};

std::string Lower(std::string text) {
    // The cast to unsigned char keeps std::tolower defined for bytes above 127; only ASCII letters
    // change in the default locale.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The extension keeps its dot and only the last one counts: "Out.PNG" gives ".png", "a.tar.gz"
// gives ".gz", and a name without one gives "".
std::string ExtensionOf(const std::string& path) { return Lower(std::filesystem::path(path).extension().string()); }

// A tile number of the tile list, 0 to 16384.
std::optional<std::int32_t> ParseRow(const std::string& text) {
    const auto n = ParseInteger(text);
    // Both ends are checked, so "-1" and "16385" are refused like text that is not a number.
    if (!n || *n < 0 || *n >= kRows) return std::nullopt;
    return n;
}

// Options of the form --name VALUE among positional arguments.
struct Parsed {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
    std::string error;
};

// Any argument longer than two characters that starts with "--" is an option and takes the next
// argument as its value, even one starting with "--"; "--" alone and "-x" stay positional. A
// repeated option keeps its last value, and a later error overwrites an earlier one. Example:
// {"5", "out.png", "--format", "png"} gives positional {"5", "out.png"} and options {format: png}.
Parsed ParseArgs(Args args, std::initializer_list<const char*> known) {
    Parsed p;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() > 2 && a.starts_with("--")) {
            const std::string name = a.substr(2);
            if (std::find_if(known.begin(), known.end(), [&](const char* k) { return name == k; }) == known.end()) {
                p.error = "unknown option " + a;
            } else if (i + 1 == args.size()) {
                p.error = a + " needs a value";
            } else {
                p.options[name] = args[++i];
            }
        } else {
            p.positional.push_back(a);
        }
    }
    return p;
}

}  // namespace

// sample -------------------------------------------------------------------------

int RunSample(Args args) {
    // sample works on a fresh folder and never opens fileloc.cfg, so it needs no Session.
    if (args.size() != 1) return UsageError("sample needs one folder");
    std::string error;
    Progress progress("drawing tiles", sample::kTileCount);
    const bool written = WriteSampleDataSet(args[0], &error, [&](int done, int) { progress.Step(done); });
    // The progress line is finished before any error is reported.
    progress.Finish();
    if (!written) {
        Report(error);
        return kFailed;
    }
    return kOk;
}

// info ---------------------------------------------------------------------------

namespace {

// The fifth line of fileloc.cfg as the animation loader reads it: lines end at a
// carriage return, a line feed or both, and the line is taken untrimmed.
std::optional<std::string> AnimDataPath() {
    // Read in binary so that carriage returns reach the line splitter unchanged.
    std::ifstream in(kConfigFileName, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            line += text[i];
            continue;
        }
        // A CR followed by LF ends one line; a lone CR or LF each ends one, so "a\r\rb" gives "a",
        // "" and "b".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        lines.push_back(std::move(line));
        line.clear();
    }
    // A last line without a line end is kept only if it has text.
    if (!line.empty()) lines.push_back(line);
    // With fewer than five lines there is no animdata path, and info prints animatedTiles as null.
    if (lines.size() < 5) return std::nullopt;
    return lines[4];
}

// The tiles that the editor's animation load lists as animated: those whose record
// has a frame count in the 2048 blocks it reads from animdata.mul, and those whose
// record has one in any animation block (fileId 31) of VERDATA.MUL.
std::optional<int> CountAnimatedTiles(std::FILE* verdata, const std::optional<VerdataIndex>& index) {
    const auto path = AnimDataPath();
    FileHandle f;
    if (!path || !f.Open(path->c_str(), "rb")) return std::nullopt;
    // A set, so a tile animated in both animdata.mul and VERDATA.MUL is counted once.
    std::set<std::int64_t> animated;
    std::array<std::uint8_t, kAnimBlockSize> block;
    const auto addBlock = [&](std::int64_t b) {
        for (std::int64_t slot = 0; slot < 8; ++slot) {
            // Each block holds 8 records, and a record's tile is 8 * block + slot: block 3, slot 5
            // is tile 29.
            if (block[AnimRecordInBlock(slot) + kAnimFrameCount] != 0) animated.insert(8 * b + slot);
        }
    };
    // Reading stops after kAnimBlockCount blocks or at the first block that cannot be read whole.
    for (std::size_t b = 0; b < kAnimBlockCount && ReadExact(f.get(), block.data(), block.size()); ++b) addBlock(static_cast<std::int64_t>(b));
    if (index) {
        for (const VerdataEntry& e : index->entries) {
            // An entry whose seek or read fails is skipped; the block buffer is reused for each
            // entry.
            if (e.fileId == kFileIdAnim && SeekFile(verdata, e.offset) && ReadExact(verdata, block.data(), block.size()))
                addBlock(e.blockId);
        }
    }
    return static_cast<int>(animated.size());
}

}  // namespace

// Prints one JSON object: tiles (records), verdata entry counts by fileId in ascending id order or
// null, patchedTiles as the marked rows in ascending order such as [3,17], and animatedTiles or
// null.
int RunInfo(Args args) {
    if (!args.empty()) return UsageError("info takes no arguments");
    Session s;
    if (!s.Load()) return kFailed;
    Json out;
    out.Add("tiles", s.records);
    const auto index = ReadVerdataEntries(s.state.Files.Verdata.get());
    if (index) {
        std::map<std::uint32_t, int> byFileId;
        for (const VerdataEntry& e : index->entries) ++byFileId[e.fileId];
        Json ids;
        for (const auto& [id, n] : byFileId) ids.Add(std::to_string(id), n);
        out.AddRaw("verdata",
                   Json().Add("entries", static_cast<std::int64_t>(index->entries.size())).AddRaw("byFileId", ids.Str()).Str());
    } else {
        out.AddNull("verdata");
    }
    std::string rows;
    // All 16385 rows are scanned so the list comes out in ascending order.
    for (std::int32_t row = 0; row < kRows; ++row) {
        if (!s.Marked(row)) continue;
        if (!rows.empty()) rows += ',';
        rows += std::to_string(row);
    }
    out.AddRaw("patchedTiles", "[" + rows + "]");
    // A missing fileloc.cfg line or an animdata.mul that cannot be opened gives null, not an
    // error.
    if (const auto animated = CountAnimatedTiles(s.state.Files.Verdata.get(), index))
        out.Add("animatedTiles", *animated);
    else
        out.AddNull("animatedTiles");
    std::printf("%s\n", out.Str().c_str());
    return kOk;
}

// tile ---------------------------------------------------------------------------

namespace {

std::string TileJson(std::int32_t n, const TileRecord& r) {
    return Json()
        .Add("tile", n)
        .Add("name", r.Name())
        .Add("flags", r.flags)
        .Add("weight", r.weight)
        .Add("layer", r.layer)
        .Add("class", r.tileClass)
        .Add("gump", r.gump)
        .Add("hue", r.hue)
        .Add("height", r.height)
        .Str();
}

// flags come out as the unsigned 32-bit value they are, and that text must read back:
// beside what the edits read, a decimal value up to 4294967295.
std::optional<std::uint32_t> FlagsValue(const std::string& text) {
    // ParseInteger's values are cut to 32 bits, so -1 becomes 4294967295. Otherwise from_chars
    // must take the whole text as an unsigned decimal, so "12x", "+5" and 4294967296 are refused.
    if (const auto v = ParseInteger(text)) return static_cast<std::uint32_t>(*v);
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Applies one FIELD=VALUE to the record as Save takes the editor's fields: numbers
// are read as the edits read them and cut to the field's width; a text that the
// editor would set back (not a number, or above the field's limit) is refused.
int ApplyField(TileRecord& r, const std::string& assignment) {
    // The split is at the first '=', so "name=a=b" sets the name "a=b"; an empty field name falls
    // through to the unknown-field error.
    const auto eq = assignment.find('=');
    if (eq == std::string::npos) return UsageError("--set takes FIELD=VALUE, not '" + assignment + "'");
    const std::string field = assignment.substr(0, eq), value = assignment.substr(eq + 1);
    if (field == "name") {
        // Exactly 20 characters is accepted; 21 is refused before the record changes.
        if (value.size() > 20) {
            Report("name: '" + value + "' is longer than 20 characters; nothing was written");
            return kFailed;
        }
        r.SetName(value);
        return kOk;
    }
    if (field == "flags") {
        const auto flags = FlagsValue(value);
        if (!flags) {
            Report("flags: '" + value + "' is not a 32-bit value; nothing was written");
            return kFailed;
        }
        r.flags = *flags;
        return kOk;
    }
    // Only an upper limit is checked, and hue and class are not settable. Example: weight=-1
    // passes, becomes 0xFFFFFFFF and is stored as 255, while weight=256 is refused as above 255.
    static const std::map<std::string, std::int64_t> kLimits{{"weight", 255}, {"layer", 255}, {"gump", 65535}, {"height", 255}};
    const auto limit = kLimits.find(field);
    if (limit == kLimits.end()) return UsageError("unknown field '" + field + "' (name, flags, weight, layer, gump, height)");
    const auto v = ParseInteger(value);
    if (!v || *v > limit->second) {
        Report(field + ": '" + value + "' is " + (v ? "above " + std::to_string(limit->second) : std::string("not an integer")) +
               "; nothing was written");
        return kFailed;
    }
    const auto bits = static_cast<std::uint32_t>(*v);  // negative numbers keep their low bits, as Save stores them
    if (field == "weight")
        r.weight = static_cast<std::uint8_t>(bits);
    else if (field == "layer")
        r.layer = static_cast<std::uint8_t>(bits);
    else if (field == "gump")
        r.gump = static_cast<std::uint16_t>(bits);
    else
        r.height = static_cast<std::uint8_t>(bits);
    return kOk;
}

}  // namespace

// N is parsed as any integer and checked against records only after the load, so its bound is the
// record count of the file, not 16384. All assignments are applied in order to a copy, and the
// first refused one returns before anything is written. After a write the record is read back, so
// the JSON shows what the file now holds.
int RunTile(Args args) {
    if (args.empty()) return UsageError("tile needs a tile number");
    const auto n = ParseInteger(args[0]);
    if (!n) return UsageError("'" + args[0] + "' is not a tile number");
    const bool set = args.size() > 1;
    // args[1] must be exactly "--set", and at least one FIELD=VALUE must follow.
    if (set && (args[1] != "--set" || args.size() < 3)) return UsageError("tile N takes --set FIELD=VALUE ...");

    Session s;
    if (!s.Load()) return kFailed;
    // On success ReadTileRecordAt leaves the record in state.CurrentTile, which the edits copy and
    // the JSON prints.
    if (*n < 0 || *n >= s.records || !ReadTileRecordAt(s.state, *n)) {
        Report("tile " + args[0] + " has no record in TILEDATA.MUL");
        return kFailed;
    }
    if (set) {
        TileRecord record = s.state.CurrentTile;
        for (const std::string& assignment : args.subspan(2)) {
            if (const int code = ApplyField(record, assignment); code != kOk) return code;
        }
        if (WriteTileRecord(s.state, *n, record) != TileWriteResult::Written || !ReadTileRecordAt(s.state, *n)) return kFailed;
    }
    std::printf("%s\n", TileJson(*n, s.state.CurrentTile).c_str());
    return kOk;
}

// art ------------------------------------------------------------------------------

namespace {

// Auto takes the VERDATA.MUL picture for rows marked as patched and the art file's picture for the
// rest.
enum class Source { Art, Verdata, Auto };
enum class Format { Bmp, Png };

// Picture is the only outcome that is saved; Message means the show raised a message that has
// already been reported.
enum class Shown { Picture, NoPicture, NoPictureDefined, Message, NotPatched };

// Shows tile n as the editor's selection does: the patched picture where `from`
// asks for it, "No picture defined" for a record that fails its bounds.
Shown ShowTile(Session& s, std::int32_t n, Source from) {
    ProgramState& state = s.state;
    // Art never checks the mark; Verdata needs it and otherwise gives NotPatched before any state
    // changes.
    const bool patched = from == Source::Verdata || (from == Source::Auto && s.Marked(n));
    if (patched && !s.Marked(n)) return Shown::NotPatched;
    // A message raised while decoding is detected by this count changing, since the show functions
    // return nothing.
    const int messagesBefore = s.messages.count;
    // Cleared first because the show sets it for a record that fails its bounds, and it would
    // otherwise carry over between tiles in export all.
    state.NoPicture = false;
    state.SelectedTile = n;
    ReadArtIndexEntry(state, n);
    if (patched)
        ShowVerdataPicture(state);
    else
        ShowArtPicture(state);
    if (state.NoPicture) {
        // Reset so the failed tile's picture is not left in state for the next tile or a save.
        ResetPicture(state);
        return Shown::NoPictureDefined;
    }
    if (s.messages.count != messagesBefore) return Shown::Message;
    // A picture of the blank picture's size is how an empty tile shows, so it is reported as no
    // picture.
    return state.Picture.IsBlankSize() ? Shown::NoPicture : Shown::Picture;
}

// Writes the shown picture as "Save bitmap" does, or as PNG. The platform's
// "Cannot create file" when it cannot be written.
bool SavePicture(Session& s, const std::string& path, Format format) {
    // Success means no new message: both FileSaveAs and the PNG branch report failure only as a
    // message.
    const int messagesBefore = s.messages.count;
    if (format == Format::Bmp) {
        ScriptedDialogs dialogs(path);
        FileSaveAs(s.state, dialogs);
    } else if (!ToQImage(s.state.Picture).save(QString::fromStdString(path), "PNG")) {
        s.state.messages->ShowPlatformError("Cannot create file " + path);
    }
    return s.messages.count == messagesBefore;
}

struct ExportOptions {
    Source from = Source::Auto;
    std::optional<Format> format;
};

// Options that are not given keep Auto and no format. A bad value sets error and yields nullopt
// through the comma operator.
std::optional<ExportOptions> ReadExportOptions(const Parsed& p, std::string& error) {
    ExportOptions o;
    if (const auto f = p.options.find("from"); f != p.options.end()) {
        static const std::map<std::string, Source> kSources{
            {"art", Source::Art}, {"verdata", Source::Verdata}, {"auto", Source::Auto}};
        const auto it = kSources.find(f->second);
        if (it == kSources.end()) return error = "--from takes art, verdata or auto", std::nullopt;
        o.from = it->second;
    }
    if (const auto f = p.options.find("format"); f != p.options.end()) {
        if (f->second != "bmp" && f->second != "png") return error = "--format takes bmp or png", std::nullopt;
        o.format = f->second == "png" ? Format::Png : Format::Bmp;
    }
    return o;
}

// Each export loads its own Session. An explicit --format wins; otherwise ".png" in any case gives
// PNG and anything else BMP, so "x.jpg" is written as a bitmap named x.jpg.
int ExportOne(std::int32_t n, const std::string& out, const ExportOptions& o) {
    Session s;
    if (!s.Load()) return kFailed;
    const std::string tile = "tile " + std::to_string(n);
    switch (ShowTile(s, n, o.from)) {
    case Shown::Picture: break;
    case Shown::NoPicture: Report(tile + ": no picture"); return kFailed;
    case Shown::NoPictureDefined: Report(tile + ": No picture defined"); return kFailed;
    case Shown::NotPatched: Report(tile + " has no patched picture in VERDATA.MUL"); return kFailed;
    case Shown::Message: return kFailed;  // the message has said why
    }
    const Format format = o.format.value_or(ExtensionOf(out) == ".png" ? Format::Png : Format::Bmp);
    if (!SavePicture(s, out, format)) return kFailed;
    std::printf("%s\n", Json()
                            .Add("tile", n)
                            .Add("file", out)
                            .Add("width", s.state.Picture.Width())
                            .Add("height", s.state.Picture.Height())
                            .Str()
                            .c_str());
    return kOk;
}

// One Session serves all 16385 tiles, and the folder is created first so a bad folder fails before
// the load. The format defaults to BMP, and tiles that show no picture are counted, not failed.
// The first save that fails stops the run.
int ExportAll(const std::string& dir, const ExportOptions& o) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        Report("cannot create the folder " + dir + ": " + ec.message());
        return kFailed;
    }
    Session s;
    if (!s.Load()) return kFailed;
    const Format format = o.format.value_or(Format::Bmp);
    const std::filesystem::path folder(dir);
    s.messages.quiet = true;  // a message of one tile counts it as without a picture
    int written = 0, without = 0;
    Progress progress("exporting", kRows);
    for (std::int32_t n = 0; n < kRows; ++n) {
        progress.Step(n + 1);
        if (ShowTile(s, n, o.from) != Shown::Picture) {
            ++without;
            continue;
        }
        char name[16];
        // Names are five digits with leading zeros: tile 42 becomes 00042.bmp, and the longest,
        // "16384.png", fits the 16 bytes.
        std::snprintf(name, sizeof name, "%05d.%s", static_cast<int>(n), format == Format::Png ? "png" : "bmp");
        if (!SavePicture(s, (folder / name).string(), format)) {
            progress.Finish();
            // Quiet mode kept the message from printing, so the last one is reported here as the
            // reason.
            Report(s.messages.last);
            return kFailed;
        }
        ++written;
    }
    progress.Finish();
    std::fprintf(stderr, "%d written, %d without a picture\n", written, without);
    std::printf("%s\n", Json().Add("written", written).Add("withoutPicture", without).Str().c_str());
    return kOk;
}

int RunExport(Args args) {
    const Parsed p = ParseArgs(args, {"from", "format"});
    if (!p.error.empty()) return UsageError(p.error);
    if (p.positional.size() != 2) return UsageError("art export takes N (or all) and an output");
    std::string error;
    const auto options = ReadExportOptions(p, error);
    if (!options) return UsageError(error);
    // "all" is tested before ParseRow and only in lower case; "ALL" is refused as not a tile
    // number.
    if (p.positional[0] == "all") return ExportAll(p.positional[1], *options);
    const auto n = ParseRow(p.positional[0]);
    if (!n) return UsageError("'" + p.positional[0] + "' is not a tile number from 0 to 16384");
    return ExportOne(*n, p.positional[1], *options);
}

// Loads a bitmap file into the picture as "open .BMP" does; a picture of the
// blank picture's size counts as no picture, which nothing encodes.
bool LoadBitmapToEncode(Session& s, const std::string& path) {
    if (!LoadPicture(s.state, path)) return false;
    // LoadPicture has already succeeded, so the size test is the only extra refusal.
    if (s.state.Picture.IsBlankSize()) {
        Report(path + " is 300 x 300 pixels, the size that marks no picture; it is not encoded");
        return false;
    }
    return true;
}

// No Session load is run: encoding needs only the bitmap and the output path. bytes is -1 when the
// written file's size cannot be read.
int RunEncode(Args args) {
    if (args.size() != 2) return UsageError("art encode takes a bitmap file and a DAT file");
    Session s;
    // The short circuit encodes only after the bitmap loaded and passed the size test.
    if (!LoadBitmapToEncode(s, args[0]) || !EncodeStaticArtToFile(s.state, SystemFileOps(), args[1])) return kFailed;
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(args[1], ec);
    std::printf("%s\n", Json()
                            .Add("file", args[1])
                            .Add("width", s.state.Picture.Width())
                            .Add("height", s.state.Picture.Height())
                            .Add("bytes", ec ? -1 : static_cast<std::int64_t>(bytes))
                            .Str()
                            .c_str());
    return kOk;
}

// A DAT file given to patch must hold an art record that the patched-picture
// decoder reads to its end, so no broken entry is added to VERDATA.MUL.
bool IsArtRecordFile(const std::string& path) {
    FileHandle f;
    if (!f.Open(path.c_str(), "rb")) {
        Report("cannot open " + path);
        return false;
    }
    const auto header = ReadU32(f.get());
    // A missing or zero header skips the size read and leaves a value-initialised size.
    const ArtRecordSize size = header && *header != 0 ? ReadArtRecordSize(f.get()) : ArtRecordSize{};
    // Width may be 0 but height must be at least 1, and both stay within kMaxRecordSize.
    bool ok = size.read && size.width >= 0 && size.height >= 1 && size.width <= kMaxRecordSize && size.height <= kMaxRecordSize;
    if (ok) {
        Bitmap scratch = Bitmap::Blank();
        // The record is decoded into a scratch bitmap that is thrown away; only a run that reaches
        // Done passes.
        ok = DrawArtLines(f.get(), size, scratch, RunRules::CappedRuns, VerdataColour) == RunStatus::Done;
    }
    if (!ok) Report(path + " does not hold an art record; VERDATA.MUL was not changed");
    return ok;
}

// Needs a Complete load, so an existing VERDATA.MUL. Both paths pass Mark so the rebuild can mark
// the patched row. Replaced gives kOk; any other outcome besides Failed means the new file was
// left in verdata.tmp and gives kLeftInTmp.
int RunPatch(Args args) {
    if (args.size() != 2) return UsageError("art patch takes a tile number and a bitmap or DAT file");
    const auto n = ParseRow(args[0]);
    if (!n) return UsageError("'" + args[0] + "' is not a tile number from 0 to 16384");
    const std::string& source = args[1];
    Session s;
    if (!s.Load() || s.loadResult != LoadResult::Complete) return kFailed;
    RebuildOutcome outcome = RebuildOutcome::Failed;
    // The extension is lowered first, so ".DAT" also takes this branch.
    if (ExtensionOf(source) == ".dat") {  // as "patch and keep DAT": the file is patched as it is, and kept
        if (!IsArtRecordFile(source)) return kFailed;
        s.state.PatchSourcePath = source;
        s.state.PatchPending = true;
        outcome =
            RebuildVerdata(s.state, {kFileIdArt, kStaticBlockBase + static_cast<std::uint32_t>(*n)}, SystemFileOps(), s.Mark());
    } else {  // as "open .BMP" then "patch to VERDATA"
        if (!LoadBitmapToEncode(s, source)) return kFailed;
        // The tile number is passed as text, as the editor's own field would hold it.
        outcome = patchtoVERDATA1Click(s.state, std::to_string(*n), SystemFileOps(), s.Mark());
    }
    if (outcome == RebuildOutcome::Failed) return kFailed;
    std::printf("%s\n", Json()
                            .Add("tile", *n)
                            .Add("blockId", kStaticBlockBase + *n)
                            .Add("verdata", outcome == RebuildOutcome::Replaced ? "replaced" : "left in verdata.tmp")
                            .Str()
                            .c_str());
    return outcome == RebuildOutcome::Replaced ? kOk : kLeftInTmp;
}

}  // namespace

// Each subcommand receives the arguments after its name.
int RunArt(Args args) {
    if (args.empty()) return UsageError("art needs export, encode or patch");
    const std::string& what = args[0];
    if (what == "export") return RunExport(args.subspan(1));
    if (what == "encode") return RunEncode(args.subspan(1));
    if (what == "patch") return RunPatch(args.subspan(1));
    return UsageError("unknown art command '" + what + "'");
}

// usage -------------------------------------------------------------------------------

void PrintUsage(std::FILE* out) {
    // UsageError writes this text to stderr after its message.
    std::fputs(
        "usage: tessarol-cli [-C DIR] COMMAND ...\n"
        "\n"
        "Works on the data files that fileloc.cfg in the working directory names.\n"
        "\n"
        "  sample DIR                    write the demo data set into DIR\n"
        "  info                          summary of the data set (JSON)\n"
        "  tile N                        record N of TILEDATA.MUL (JSON)\n"
        "  tile N --set FIELD=VALUE ...  change record N in place; fields: name, flags,\n"
        "                                weight, layer, gump, height\n"
        "  art export N OUT [--from art|verdata|auto] [--format bmp|png]\n"
        "                                save tile N's picture as the editor shows it\n"
        "  art export all DIR [--from ...] [--format ...]\n"
        "                                save every tile's picture as DIR/NNNNN.bmp (.png)\n"
        "  art encode IN OUT.dat         encode a bitmap file into a DAT file\n"
        "  art patch N IN                patch a bitmap or DAT file into VERDATA.MUL\n"
        "                                as the art of tile N (0 to 16384)\n"
        "\n"
        "  -C DIR                        change to DIR first\n"
        "  --help                        show this help\n"
        "\n"
        "Exit status: 0 done, 1 failed (a message says why), 2 usage error,\n"
        "3 art patch left the new VERDATA.MUL in verdata.tmp (VERDATA.MUL in use).\n",
        out);
}

// Commands return this value straight away, so every usage error exits with kUsage after the
// reason and the usage text.
int UsageError(const std::string& why) {
    Report(why);
    PrintUsage(stderr);
    return kUsage;
}

}  // namespace tess::cli
