/*
 * Reads and writes the 37-byte static records of TILEDATA.MUL. TileRecord maps a record's bytes to
 * fields and back, keeping the name as code page bytes. A record's position is the first record's
 * offset, plus 37 bytes for each record before it, plus a 4-byte header for each full block of 32
 * before it. WriteTileRecord takes the writers' lock, writes one record through a second opening
 * of the file, reopens the read handle, and shows its notes only once the lock is released.
 */
#include "datafiles/TileData.h"
#include "datafiles/TileEdit.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "datafiles/Notices.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage1252.h"
#include "platform/FileOps.h"
#include "platform/LittleEndian.h"
#include "datafiles/ProgramState.h"
#include "platform/FileLock.h"
#include "platform/Messages.h"

namespace tess {

namespace {

// A static block: the 4-byte header, then 32 records.
constexpr std::int64_t kBlockSize = 4 + kRecordsPerBlock * kTileRecordSize;  // 1188
constexpr std::int64_t kBlockHeaderSize = 4;

// Field offsets within a 37-byte record.
constexpr std::size_t kFlagsAt = 0, kWeightAt = 4, kLayerAt = 5, kOpaque6At = 6, kClassAt = 9, kGumpAt = 10,
                      kOpaque12At = 12, kHueAt = 13, kOpaque14At = 14, kHeightAt = 16, kNameAt = 17;

// Positions f at record N in three relative seeks: to the first record, 37*N on,
// then past the N div 32 block headers in between.
bool SeekToRecord(std::FILE* f, std::int32_t n) {
    // The && chain stops at the first seek that fails and returns false.
    return SeekFile(f, kFirstTileRecord, SEEK_SET) &&
           SeekFile(f, static_cast<std::int64_t>(kTileRecordSize) * n, SEEK_CUR) &&
           SeekFile(f, kBlockHeaderSize * (n / kRecordsPerBlock), SEEK_CUR);
}

// Returns nothing when the size cannot be had (no such file, or any other filesystem error) or
// does not fit in int64; callers then treat the size as unknown.
std::optional<std::int64_t> FileSizeOf(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > static_cast<std::uintmax_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(size);
}

}  // namespace

// Stops at the first zero byte; when there is none, all 20 bytes form the name, since a full name
// has no terminator.
std::string TileRecord::Name() const {
    const auto end = std::find(name.begin(), name.end(), '\0');
    return std::string(name.begin(), end);
}

// Zeroing all 20 bytes first means no byte of a longer previous name survives; text past 20 bytes
// is cut off, and a zero inside the text is copied as it is.
void TileRecord::SetName(const std::string& text) {
    name.fill('\0');
    std::copy_n(text.begin(), std::min(text.size(), name.size()), name.begin());
}

std::string TileRecord::NameText() const { return CodePage1252ToUtf8(Name()); }

// All checks come before SetName, so a refused text leaves the name untouched. Windows-1252 uses
// one byte per character, so the 20-byte limit is also the 20-character limit.
bool TileRecord::SetNameText(std::string_view utf8) {
    const auto bytes = Utf8ToCodePage1252(utf8);
    if (!bytes || bytes->size() > name.size() || bytes->find('\0') != std::string::npos) return false;
    SetName(*bytes);
    return true;
}

// Multi-byte fields are little-endian. The opaque bytes are copied unread so that ToBytes writes
// them back as they were, and FromBytes followed by ToBytes gives back the same 37 bytes.
TileRecord TileRecord::FromBytes(std::span<const std::uint8_t, kTileRecordSize> bytes) {
    const std::uint8_t* b = bytes.data();
    TileRecord r;
    r.flags = LoadU32LE(b + kFlagsAt);
    r.weight = b[kWeightAt];
    r.layer = b[kLayerAt];
    std::copy_n(b + kOpaque6At, r.opaque6.size(), r.opaque6.begin());
    r.tileClass = b[kClassAt];
    r.gump = LoadU16LE(b + kGumpAt);
    r.opaque12 = b[kOpaque12At];
    r.hue = b[kHueAt];
    std::copy_n(b + kOpaque14At, r.opaque14.size(), r.opaque14.begin());
    r.height = b[kHeightAt];
    std::memcpy(r.name.data(), b + kNameAt, r.name.size());
    return r;
}

std::array<std::uint8_t, kTileRecordSize> TileRecord::ToBytes() const {
    std::array<std::uint8_t, kTileRecordSize> out{};
    std::uint8_t* b = out.data();
    StoreU32LE(b + kFlagsAt, flags);
    b[kWeightAt] = weight;
    b[kLayerAt] = layer;
    std::copy(opaque6.begin(), opaque6.end(), b + kOpaque6At);
    b[kClassAt] = tileClass;
    StoreU16LE(b + kGumpAt, gump);
    b[kOpaque12At] = opaque12;
    b[kHueAt] = hue;
    std::copy(opaque14.begin(), opaque14.end(), b + kOpaque14At);
    b[kHeightAt] = height;
    std::memcpy(b + kNameAt, name.data(), name.size());
    return out;
}

// The same arithmetic as SeekToRecord in one sum: record 31 lies at 428036 + 1147 = 429183, and
// record 33 at 428036 + 1221 + 4 = 429261, past block 1's header.
std::int64_t TileRecordOffset(std::int32_t n) {
    return kFirstTileRecord + static_cast<std::int64_t>(kTileRecordSize) * n + kBlockHeaderSize * (n / kRecordsPerBlock);
}

// Each whole block gives 32 records; a last, partial block gives the whole records after its
// header, and none when it ends inside the header. For a section of 1276 bytes: one block gives
// 32, 88 bytes are left, and (88 - 4) / 37 = 2, so the count is 34. The result is capped at
// int32's maximum.
std::int32_t TileRecordCount(std::int64_t fileSize) {
    const std::int64_t section = fileSize - kStaticSectionStart;
    if (section <= 0) return 0;
    const std::int64_t rest = section % kBlockSize;
    const std::int64_t inLastBlock = rest > kBlockHeaderSize ? (rest - kBlockHeaderSize) / kTileRecordSize : 0;
    const std::int64_t count = section / kBlockSize * kRecordsPerBlock + inLastBlock;
    return static_cast<std::int32_t>(std::min<std::int64_t>(count, std::numeric_limits<std::int32_t>::max()));
}

std::optional<TileRecord> ReadTileRecord(std::FILE* f) {
    std::array<std::uint8_t, kTileRecordSize> bytes;
    // One read of one 37-byte item; a partial record is no record.
    if (f == nullptr || std::fread(bytes.data(), bytes.size(), 1, f) != 1) return std::nullopt;
    return TileRecord::FromBytes(bytes);
}

// Reads record after record until a short read; returns 0 when the first record cannot be reached.
// A failed skip after a block's 32nd record ends the scan with that record counted, and the int32
// bound keeps n + 1 from overflowing.
std::int32_t ScanTileRecords(std::FILE* f, const std::function<void(std::int32_t, const TileRecord&)>& visit) {
    if (!SeekFile(f, kFirstTileRecord)) return 0;
    std::int32_t n = 0;
    while (n < std::numeric_limits<std::int32_t>::max()) {
        const std::optional<TileRecord> record = ReadTileRecord(f);
        if (!record) break;
        if (visit) visit(n, *record);
        // The header of the next block is skipped, never read.
        if ((n + 1) % kRecordsPerBlock == 0 && !SeekFile(f, kBlockHeaderSize, SEEK_CUR)) return n + 1;
        ++n;
    }
    return n;
}

// A negative N is refused before any seek. A seek past the end can succeed, so a record beyond the
// file is caught by the short read instead.
std::optional<TileRecord> ReadTileRecordAt(std::FILE* f, std::int32_t n) {
    if (n < 0 || !SeekToRecord(f, n)) return std::nullopt;
    return ReadTileRecord(f);
}

// CurrentTile is assigned only when the whole record was read.
bool ReadCurrentTile(ProgramState& state, std::int32_t n) {
    const std::optional<TileRecord> record = ReadTileRecordAt(state.Files.TileData.get(), n);
    if (record) state.CurrentTile = *record;
    return record.has_value();
}

namespace {

// The write itself, under the lock; what it has to say goes into `notes`.
TileWriteResult WriteLocked(DataFileSet& files, std::int32_t n, const TileRecord& record, FileOps& ops, Notes& notes) {
    const std::string& path = files.TileDataPath;
    // A record past the last whole one would extend the file beyond its static section.
    const auto size = FileSizeOf(path);
    // With the size unknown this check is skipped, but the r+b opening below is then not tried
    // either. A file of 34 records refuses N = 34.
    if (n < 0 || (size && n >= TileRecordCount(*size))) {
        notes.push_back({Said::NoTileRecord, std::to_string(n)});
        return TileWriteResult::NoSuchRecord;
    }
    // A file made read-only is left alone, as every writer leaves VERDATA.MUL.
    if (size && !IsWritableFile(path)) {
        notes.push_back({Said::ReadOnly, "TILEDATA.MUL"});
        return TileWriteResult::ReadOnly;
    }

    // From here on, every path opens TileData read-only again before it returns.
    files.TileData.Close();
    // Mode r+b never creates a file, so a missing TILEDATA.MUL is reported rather than made.
    std::FILE* update = size ? ops.Open(path, "r+b") : nullptr;
    if (update == nullptr) {
        notes.push_back({Said::CannotCreateFile, {}});
        // Nothing was written: the file can still be read, so the window goes on reading it.
        files.TileData = FileHandle(ops.Open(path, "rb"));
        return TileWriteResult::CannotOpen;
    }
    const auto bytes = record.ToBytes();
    // Each step runs only when the one before it succeeded, so the sync follows a whole write.
    bool written = SeekToRecord(update, n) && ops.Write(update, bytes.data(), bytes.size()) && ops.Sync(update);
    // Close comes first in the && so it always runs, even after a failed write; a failed close
    // also counts as a failed write.
    written = ops.Close(update) && written;
    if (!written) notes.push_back({Said::TileWriteFailed, {}});

    files.TileData = FileHandle(ops.Open(path, "rb"));
    if (!files.TileData) {
        notes.push_back(MissingFileNote("TILEDATA.MUL", path));
        // A failed write outranks the failed reopen in the result; both notes are kept.
        return written ? TileWriteResult::ReopenFailed : TileWriteResult::WriteFailed;
    }
    return written ? TileWriteResult::Written : TileWriteResult::WriteFailed;
}

}  // namespace

// The result stays Busy when TakeWritersLock fails, which adds its own note. The inner block ends
// the lock's life before ShowNotes, so no writer waits while a message box is open.
TileWriteResult WriteTileRecord(ProgramState& state, std::int32_t n, const TileRecord& record, FileOps& ops) {
    Notes notes;
    TileWriteResult result = TileWriteResult::Busy;
    {
        WriterLock lock;
        if (TakeWritersLock(ops, {state.Files.TileDataPath}, "TILEDATA.MUL", lock, notes))
            result = WriteLocked(state.Files, n, record, ops, notes);
    }
    ShowNotes(notes, *state.messages);
    return result;
}

}  // namespace tess
