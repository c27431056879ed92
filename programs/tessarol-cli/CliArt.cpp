#include "programs/tessarol-cli/CliCommands.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "artexchange/ArtEncoder.h"
#include "artexchange/PictureCommands.h"
#include "datafiles/ArtDecoder.h"
#include "datafiles/ArtRuns.h"
#include "datafiles/DataLoad.h"
#include "datafiles/TilePicture.h"
#include "datafiles/Verdata.h"
#include "patching/PatchCommands.h"
#include "patching/VerdataRebuild.h"
#include "platform/AtomicFile.h"
#include "platform/BmpFile.h"
#include "platform/FileLock.h"
#include "platform/LittleEndian.h"
#include "platform/FileOps.h"
#include "platform/ParseInt.h"
#include "platform/QtBitmap.h"
#include "programs/tessarol-cli/CliSession.h"

namespace tess::cli {

namespace {

// The output that stands for standard output.
constexpr const char* kStandardOutput = "-";

// A tile number of the tile list, 0 to 16384.
std::optional<std::int32_t> ParseRow(const std::string& text) {
    const auto n = ParseInteger(text);
    if (!n || *n < 0 || *n >= kTileRowCount) return std::nullopt;
    return n;
}


enum class Source { Art, Verdata, Auto };
enum class Format { Bmp, Png };

enum class Shown { Picture, NoPicture, NoPictureDefined, Message, NotPatched };

// Shows tile n as the editor's selection does: the patched picture where `from`
// asks for it, "No picture defined" for a record that fails its bounds.
Shown ShowTile(Session& s, std::int32_t n, Source from) {
    const bool marked = s.Marked(n);
    if (from == Source::Verdata && !marked) return Shown::NotPatched;
    const PictureSource source = from == Source::Art       ? PictureSource::Art
                                 : from == Source::Verdata ? PictureSource::Patched
                                                           : SelectionSource(marked, true);
    switch (ShowTilePicture(s.state, n, source).kind) {
        case PictureOutcome::Kind::NoPictureDefined: ResetPicture(s.state); return Shown::NoPictureDefined;
        case PictureOutcome::Kind::Message: return Shown::Message;
        case PictureOutcome::Kind::Blank: return Shown::NoPicture;
        case PictureOutcome::Kind::Shown: break;
    }
    // A picture of the blank picture's size counts as none, as in every command that saves one.
    return s.state.Picture.IsBlankSize() ? Shown::NoPicture : Shown::Picture;
}

// A picture with no pixels (width or height 0) has nothing to save: it counts as no picture.
Shown ShowForExport(Session& s, std::int32_t n, Source from) {
    const Shown shown = ShowTile(s, n, from);
    const Bitmap& picture = s.state.Picture;
    return shown == Shown::Picture && (picture.Width() == 0 || picture.Height() == 0) ? Shown::NoPicture : shown;
}

// The picture file's bytes: BMP as "Save bitmap" writes it, or PNG, encoded in
// memory so that it reaches the disk through the same writer as every other file.
std::optional<std::vector<std::uint8_t>> PictureFileBytes(const Bitmap& picture, Format format) {
    if (format == Format::Bmp) return BmpFileBytes(picture);
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !ToQImage(picture).save(&buffer, "PNG", 80)) return std::nullopt;
    return std::vector<std::uint8_t>(png.begin(), png.end());
}

using WriteFn = std::function<WriteStatus(const std::string& path, std::span<const std::uint8_t> bytes)>;

// Writes the picture through `write` (a whole file, or a batch). When it cannot,
// `said` hears why and the file at the path is as it was.
bool SavePicture(const Bitmap& picture, const std::string& path, Format format, Messages& said, const WriteFn& write) {
    const std::optional<std::vector<std::uint8_t>> bytes = PictureFileBytes(picture, format);
    if (!bytes) {
        said.ShowPlatformError("cannot encode the picture as PNG; " + path + " was not written");
        return false;
    }
    return ReportPictureWrite(write(path, *bytes), path, said);
}

// Holds the message of a failed save until the progress line is cleared.
class HeldMessage final : public Messages {
public:
    void MessageBox(const std::string& said, const std::string&) override { text = said; }
    void ShowMessage(const std::string& said) override { text = said; }
    void ShowPlatformError(const std::string& said) override { text = said; }
    std::string text;
};

// Exports are written in batches of this many files: one sync of the disk per
// batch, since a sync per file (each waits for the disk) made a full export some
// sixty times slower.
constexpr std::size_t kExportBatch = 512;

// Puts a batch of exported files in place, counting them into `written`.
bool CommitExports(FileBatch& batch, int& written, Messages& said) {
    const auto files = static_cast<int>(batch.Size());
    const FileSetResult result = batch.Commit();
    if (result.status == WriteStatus::Written) {
        written += files;
        return true;
    }
    written += static_cast<int>(result.replaced.size());  // in place before the failure
    return ReportPictureWrite(result.status, result.failedPath, said);
}

struct ExportOptions {
    Source from = Source::Auto;
    std::optional<Format> format;
};

// The option texts as given; empty for an option not given.
struct ExportArgs {
    std::string tile, out, from, format, jobs;
};

std::optional<ExportOptions> ReadExportOptions(const ExportArgs& a, std::string& error) {
    ExportOptions o;
    if (!a.from.empty()) {
        static const std::map<std::string, Source> kSources{
            {"art", Source::Art}, {"verdata", Source::Verdata}, {"auto", Source::Auto}};
        const auto it = kSources.find(a.from);
        if (it == kSources.end()) return error = "--from takes art, verdata or auto", std::nullopt;
        o.from = it->second;
    }
    if (!a.format.empty()) {
        if (a.format != "bmp" && a.format != "png") return error = "--format takes bmp or png", std::nullopt;
        o.format = a.format == "png" ? Format::Png : Format::Bmp;
    }
    return o;
}

// The picture file's bytes on standard output, as they are: nothing else goes there.
bool WriteToStandardOutput(std::span<const std::uint8_t> bytes) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
}

int ExportOne(std::int32_t n, const std::string& out, const ExportOptions& o) {
    Session s;
    if (!s.Load()) return kFailed;
    const std::string tile = "tile " + std::to_string(n);
    switch (ShowForExport(s, n, o.from)) {
    case Shown::Picture: break;
    case Shown::NoPicture: Report(tile + ": no picture"); return kFailed;
    case Shown::NoPictureDefined: Report(tile + ": No picture defined"); return kFailed;
    case Shown::NotPatched: Report(tile + " has no patched picture in VERDATA.MUL"); return kFailed;
    case Shown::Message: return kFailed;  // the message has said why
    }
    const Format format = o.format.value_or(ExtensionOf(out) == ".png" ? Format::Png : Format::Bmp);
    if (out == kStandardOutput) {
        const std::optional<std::vector<std::uint8_t>> bytes = PictureFileBytes(s.state.Picture, format);
        if (!bytes) {
            Report("cannot encode the picture as PNG; nothing was written");
            return kFailed;
        }
        if (!WriteToStandardOutput(*bytes)) {
            Report("cannot write the picture to standard output");
            return kFailed;
        }
        return kOk;
    }
    const WriteFn whole = [](const std::string& path, std::span<const std::uint8_t> bytes) {
        return WriteWholeFile(path, bytes);
    };
    if (!SavePicture(s.state.Picture, out, format, s.messages, whole)) return kFailed;
    PrintJson({{"tile", n}, {"file", out}, {"width", s.state.Picture.Width()}, {"height", s.state.Picture.Height()}});
    return kOk;
}

constexpr int kMaxExportJobs = 256;

// Tiles are handed to the workers in runs of this many, taken in turn from one counter.
constexpr std::int32_t kExportRun = 64;

// What the workers of one export share: the next run of tiles, the counts, the
// progress line and the first failure. Everything else is each worker's own.
class ExportWork {
public:
    explicit ExportWork(int total) : progress_("exporting", total) {}

    // The first tile of the next run; kTileRowCount when none is left or a worker failed.
    std::int32_t NextRun() {
        if (stopped_.load()) return kTileRowCount;
        return std::min(next_.fetch_add(kExportRun), kTileRowCount);
    }
    void Done(int tiles) {
        const int done = done_ += tiles;
        const std::lock_guard lock(mutex_);
        if (done > shown_) progress_.Step(shown_ = done);
    }
    void Add(int written, int without) {
        const std::lock_guard lock(mutex_);
        written_ += written;
        without_ += without;
    }
    // Stops every worker; the first failure's message is the one reported.
    void Fail(const std::string& message) {
        const std::lock_guard lock(mutex_);
        if (!stopped_.exchange(true)) failure_ = message;
    }
    bool Failed() const { return stopped_.load(); }
    const std::string& Failure() const { return failure_; }
    int Written() const { return written_; }
    int Without() const { return without_; }
    void FinishProgress() { progress_.Finish(); }

private:
    std::atomic<std::int32_t> next_{0};
    std::atomic<int> done_{0};
    std::atomic<bool> stopped_{false};
    std::mutex mutex_;
    Progress progress_;
    int shown_ = 0;
    int written_ = 0, without_ = 0;
    std::string failure_;
};

// One worker of an export: takes runs of tiles until none is left, on the session's
// own file handles, and writes its files in batches of its own. After a failure the
// files it had written whole stay in place.
void ExportRuns(Session& s, const std::filesystem::path& folder, const ExportOptions& o, Format format, ExportWork& work) {
    int written = 0, without = 0;
    FileBatch batch;
    const WriteFn add = [&](const std::string& path, std::span<const std::uint8_t> bytes) { return batch.Add(path, bytes); };
    HeldMessage failure;
    bool failed = false;
    for (std::int32_t first = work.NextRun(); first < kTileRowCount && !failed; first = work.NextRun()) {
        const std::int32_t end = std::min(first + kExportRun, kTileRowCount);
        for (std::int32_t n = first; n < end && !failed; ++n) {
            if (ShowForExport(s, n, o.from) != Shown::Picture) {
                ++without;
                continue;
            }
            char name[16];
            std::snprintf(name, sizeof name, "%05d.%s", static_cast<int>(n), format == Format::Png ? "png" : "bmp");
            failed = !SavePicture(s.state.Picture, (folder / name).string(), format, failure, add) ||
                     (batch.Size() == kExportBatch && !CommitExports(batch, written, failure));
        }
        work.Done(static_cast<int>(end - first));
    }
    if (failed) {
        work.Fail(failure.text);
        CommitExports(batch, written, failure);  // the files before it are whole: keep them
    } else if (!CommitExports(batch, written, failure)) {
        work.Fail(failure.text);
    }
    work.Add(written, without);
}

// Whether `name` is a temporary file of one of an export's pictures ("00042.png.<8>.tmp"):
// what an export killed before its renames leaves.
bool IsExportTemporary(const std::string& name) {
    constexpr std::size_t kPictureName = 9;  // "NNNNN.bmp"
    if (name.size() <= kPictureName || name.find_first_not_of("0123456789") != 5) return false;
    const std::string picture = name.substr(0, kPictureName);
    return (picture.ends_with(".bmp") || picture.ends_with(".png")) && IsTemporaryNameOf(name, picture);
}

// The folder of an export: made when it is not there; under the writers' lock of the
// folder from here on, so the temporary files that an export killed part way left there
// are leftovers, removed now. A folder made here and left empty by a failure goes again.
class ExportFolder {
public:
    explicit ExportFolder(std::string dir) : dir_(std::move(dir)) {}
    ExportFolder(const ExportFolder&) = delete;
    ExportFolder& operator=(const ExportFolder&) = delete;
    ~ExportFolder() {
        std::error_code ec;
        lock_ = WriterLock();
        if (made_ && !kept_ && std::filesystem::is_empty(dir_, ec)) std::filesystem::remove(dir_, ec);
    }

    bool Open() {
        std::error_code ec;
        made_ = !std::filesystem::exists(dir_, ec);
        std::filesystem::create_directories(dir_, ec);
        if (ec) {
            Report("cannot create the folder " + dir_ + ": " + ec.message());
            return false;
        }
        Notes notes;
        if (!TakeWritersLock(SystemFileOps(), {(std::filesystem::path(dir_) / "export").string()}, "the export", lock_, notes)) {
            for (const Note& note : notes) Report(TextOf(note));
            return false;
        }
        for (std::filesystem::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
            if (IsExportTemporary(it->path().filename().string())) std::filesystem::remove(it->path(), ec);
        }
        return true;
    }
    void Keep() { kept_ = true; }

private:
    std::string dir_;
    WriterLock lock_;
    bool made_ = false;
    bool kept_ = false;
};

int ExportAll(const std::string& dir, const ExportOptions& o, int jobs) {
    Session s;
    if (!s.Load()) return kFailed;
    ExportFolder exportFolder(dir);
    if (!exportFolder.Open()) return kFailed;
    s.messages.quiet = true;  // a message of one tile counts it as without a picture
    const Format format = o.format.value_or(Format::Bmp);
    const std::filesystem::path folder(dir);
    ExportWork work(kTileRowCount);
    // Each further worker opens the data set again: its own handles, its own state.
    std::vector<std::thread> workers;
    // A thread that cannot be started leaves its share to the others.
    try {
        for (int k = 1; k < jobs; ++k) {
            workers.emplace_back([&] {
                Session own;
                own.messages.quiet = true;
                if (own.Load()) ExportRuns(own, folder, o, format, work);
                else work.Fail("the data set could not be opened again for another core");
            });
        }
    } catch (const std::system_error&) {
    }
    ExportRuns(s, folder, o, format, work);
    for (std::thread& w : workers) w.join();
    work.FinishProgress();
    if (work.Failed()) {
        Report(work.Failure() + " (" + std::to_string(work.Written()) + " written before it)");
        return kFailed;
    }
    exportFolder.Keep();
    std::fprintf(stderr, "%d written, %d without a picture\n", work.Written(), work.Without());
    PrintJson({{"written", work.Written()}, {"withoutPicture", work.Without()}});
    return kOk;
}

int RunExport(const ExportArgs& a) {
    std::string error;
    const auto options = ReadExportOptions(a, error);
    if (!options) return UsageError(error);
    const bool all = a.tile == "all";
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (!a.jobs.empty()) {
        const auto n = ParseInteger(a.jobs);
        if (!all) return UsageError("--jobs is for art export all");
        if (!n || *n < 1 || *n > kMaxExportJobs) return UsageError("--jobs takes a number of cores from 1 to " + std::to_string(kMaxExportJobs));
        jobs = *n;
    }
    if (all) {
        if (a.out == kStandardOutput) return UsageError("art export all writes into a folder, not to standard output");
        return ExportAll(a.out, *options, jobs);
    }
    const auto n = ParseRow(a.tile);
    if (!n) return UsageError("'" + a.tile + "' is not a tile number from 0 to 16384");
    return ExportOne(*n, a.out, *options);
}

// Loads a bitmap file into the picture as "open .BMP" does; a picture of the
// blank picture's size counts as no picture, which nothing encodes.
bool LoadBitmapToEncode(Session& s, const std::string& path) {
    if (!LoadPicture(s.state, path)) return false;
    if (s.state.Picture.IsBlankSize()) {
        Report(path + " is 300 x 300 pixels, the size that marks no picture; it is not encoded");
        return false;
    }
    return true;
}

int RunEncode(const std::string& in, const std::string& out) {
    Session s;
    if (!LoadBitmapToEncode(s, in) || !EncodeStaticArtToFile(s.state, SystemFileOps(), out)) return kFailed;
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(out, ec);
    PrintJson({{"file", out},
               {"width", s.state.Picture.Width()},
               {"height", s.state.Picture.Height()},
               {"bytes", ec ? -1 : static_cast<std::int64_t>(bytes)}});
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
    const auto header = ReadU32LE(f.get());
    bool ok = false;
    if (header && *header != 0) {
        Bitmap scratch = Bitmap::Blank();
        const PatchedRecordRead read = DrawPatchedRecord(f.get(), scratch);
        // A record without lines, or of negative width, holds no picture to patch.
        ok = read.sizeAccepted && read.status == RunStatus::Done && read.size.width >= 0 && read.size.height >= 1;
    }
    if (!ok) Report(path + " does not hold an art record; VERDATA.MUL was not changed");
    return ok;
}

int RunPatch(const std::string& tile, const std::string& source) {
    const auto n = ParseRow(tile);
    if (!n) return UsageError("'" + tile + "' is not a tile number from 0 to 16384");
    Session s;
    if (!s.Load() || s.loadResult != LoadResult::Complete) return kFailed;
    RebuildOutcome outcome = RebuildOutcome::Failed;
    if (ExtensionOf(source) == ".dat") {  // as "patch and keep DAT": the file is patched as it is, and kept
        if (!IsArtRecordFile(source)) return kFailed;
        outcome = RebuildVerdata(s.state, {kFileIdArt, kStaticBlockBase + static_cast<std::uint32_t>(*n)}, source,
                                 SystemFileOps(), s.Mark());
    } else {  // as "open .BMP" then "patch to VERDATA"
        if (!LoadBitmapToEncode(s, source)) return kFailed;
        outcome = PatchPictureToVerdata(s.state, *n, SystemFileOps(), s.Mark());
    }
    if (outcome == RebuildOutcome::Failed) return kFailed;
    PrintJson({{"tile", *n},
               {"blockId", kStaticBlockBase + *n},
               {"verdata", outcome == RebuildOutcome::Replaced ? "replaced" : "left in verdata.tmp"}});
    return outcome == RebuildOutcome::Replaced ? kOk : kLeftInTmp;
}

}  // namespace

void AddArt(CommandLine& cli) {
    CLI::App* art = cli.Add(cli.tool, "art", "export, encode and patch tile pictures",
                            {"art export N OUT [--from art|verdata|auto] [--format bmp|png]",
                             "art export all DIR [--from ...] [--format ...] [--jobs N]", "art encode IN OUT.dat", "art patch N IN"},
                            "Tile pictures as the editor shows them, to and from bitmap and DAT files.");
    art->require_subcommand(1);

    const auto e = std::make_shared<ExportArgs>();
    CLI::App* exporter = cli.Add(*art, "export", "save a tile's picture, or every tile's",
                                 {"art export N OUT [--from art|verdata|auto] [--format bmp|png]",
                                  "art export all DIR [--from art|verdata|auto] [--format bmp|png] [--jobs N]"},
                                 "Saves tile N's picture as the editor shows it after selecting N: to OUT, or\n"
                                 "with OUT - to standard output (nothing else goes there). With all, saves\n"
                                 "every tile's picture as DIR/NNNNN.bmp (.png) on N cores and counts the tiles\n"
                                 "without a picture. One JSON line tells what was written.");
    exporter->add_option("N", e->tile, "a tile number from 0 to 16384, or all")->required()->type_name("");
    exporter->add_option("OUT", e->out, "the file (- for standard output); for all, a folder")->required()->type_name("");
    exporter->add_option("--from", e->from, "ART.MUL's picture, the patched one, or the editor's pick")
        ->type_name("art|verdata|auto");
    exporter->add_option("--format", e->format, "default: PNG for OUT ending in .png, else BMP")->type_name("bmp|png");
    exporter->add_option("--jobs", e->jobs, "for all: cores to run on, 1 to 256 (default: all)")->type_name("N");
    cli.Runs(exporter, [e] { return RunExport(*e); });

    const auto files = std::make_shared<std::pair<std::string, std::string>>();
    CLI::App* encode = cli.Add(*art, "encode", "encode a bitmap file into a DAT file", {"art encode IN OUT.dat"},
                               "Loads the bitmap file IN as \"open .BMP\" does and encodes it into the DAT\n"
                               "file OUT.dat.");
    encode->add_option("IN", files->first, "the bitmap file")->required()->type_name("");
    encode->add_option("OUT.dat", files->second, "the DAT file to write")->required()->type_name("");
    cli.Runs(encode, [files] { return RunEncode(files->first, files->second); });

    const auto patch = std::make_shared<std::pair<std::string, std::string>>();
    CLI::App* patcher = cli.Add(*art, "patch", "patch a picture into VERDATA.MUL", {"art patch N IN"},
                                "Patches the bitmap file (through the staging file) or DAT file IN into\n"
                                "VERDATA.MUL as the art of tile N (0 to 16384).");
    patcher->add_option("N", patch->first, "the tile number")->required()->type_name("");
    patcher->add_option("IN", patch->second, "a bitmap file, or a DAT file (.dat) patched as it is")->required()->type_name("");
    cli.Runs(patcher, [patch] { return RunPatch(patch->first, patch->second); });
}

std::optional<std::vector<std::uint8_t>> PngFileBytes(const Bitmap& picture) { return PictureFileBytes(picture, Format::Png); }

bool SavePictureFile(const Bitmap& picture, const std::string& path, Messages& said) {
    const Format format = ExtensionOf(path) == ".png" ? Format::Png : Format::Bmp;
    return SavePicture(picture, path, format, said, [](const std::string& to, std::span<const std::uint8_t> bytes) {
        return WriteWholeFile(to, bytes);
    });
}

}  // namespace tess::cli
