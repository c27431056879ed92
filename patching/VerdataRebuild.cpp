#include "patching/VerdataRebuild.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/LittleEndian.h"
#include "datafiles/ProgramState.h"
#include "datafiles/Verdata.h"
#include "platform/FileOps.h"
#include "platform/Messages.h"

namespace tess {

namespace {

constexpr const char* kTmpName = "verdata.tmp";
constexpr std::size_t kCopyBlock = 64 * 1024;
constexpr std::int64_t kCountSize = 4;
// Entry offsets and lengths are 32-bit: every byte of the new file must stay addressable.
constexpr std::int64_t kMaxVerdataSize = 0xFFFFFFFF;

constexpr const char* kNotFound = "VERDATA.MUL not found";
constexpr const char* kCannotCreate = "cannot create file";
constexpr const char* kDamaged =
    "VERDATA.MUL is damaged: it is shorter than its own index; VERDATA.MUL is unchanged";
constexpr const char* kCannotReadSource = "cannot read the patch source file; VERDATA.MUL is unchanged";
constexpr const char* kSourceIsTmp = "the patch source cannot be verdata.tmp itself; VERDATA.MUL is unchanged";
constexpr const char* kEarlierTmp =
    "verdata.tmp holds an earlier patched VERDATA.MUL that was never put in place: replace VERDATA.MUL "
    "with it, or move it away, before patching again; VERDATA.MUL is unchanged";
constexpr const char* kTooBig = "the patched VERDATA.MUL would exceed 4 GB; VERDATA.MUL is unchanged";
constexpr const char* kCannotReadVerdata = "cannot read VERDATA.MUL; VERDATA.MUL is unchanged";
constexpr const char* kCannotWriteTmp = "cannot write verdata.tmp; VERDATA.MUL is unchanged";
constexpr const char* kCannotReplace = "cannot replace VERDATA.MUL with verdata.tmp; VERDATA.MUL is unchanged";
constexpr const char* kInUse =
    "VERDATA.MUL is in use by another application. the new verdata is stored as VERDATA.TMP";
constexpr const char* kCompleted = "patch completed succesfully";

// The old file as read before anything is written.
struct OldVerdata {
    std::int64_t size = 0;
    std::int64_t dataStart = 0;  // just after the index
    std::vector<VerdataEntry> entries;
};

// The new index: count + 1, the old entries moved 20 bytes on with their data, the new one.
std::vector<std::uint8_t> NewIndex(const std::vector<VerdataEntry>& old, const VerdataEntry& added) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kCountSize + kVerdataEntrySize * (old.size() + 1));
    AppendU32LE(bytes, static_cast<std::uint32_t>(old.size() + 1));
    const auto append = [&bytes](const VerdataEntry& e) {
        const auto entry = e.ToBytes();
        bytes.insert(bytes.end(), entry.begin(), entry.end());
    };
    for (VerdataEntry e : old) {
        e.offset += kVerdataEntrySize;
        append(e);
    }
    append(added);
    return bytes;
}

// One rebuild: the temporary file and the source are its own; on every way out
// that does not keep "verdata.tmp", the temporary file is removed.
class Rebuild {
public:
    Rebuild(ProgramState& state, const RebuildRequest& request, FileOps& ops)
        : state_(state), request_(request), ops_(ops), tmpPath_(BesideVerdata(state, kTmpName)) {}
    Rebuild(const Rebuild&) = delete;
    Rebuild& operator=(const Rebuild&) = delete;
    ~Rebuild() {
        if (source_ != nullptr) ops_.Close(source_);
        DropTmp();
    }

    RebuildOutcome Run() {
        const std::optional<OldVerdata> old = ReadOld();
        if (!old) return Fail(kDamaged);
        const std::optional<std::int64_t> sourceSize = OpenSource();
        if (!sourceSize) return Fail(kCannotReadSource);
        if (old->size + kVerdataEntrySize + *sourceSize > kMaxVerdataSize) return Fail(kTooBig);
        std::error_code ec;
        if (std::filesystem::equivalent(state_.PatchSourcePath, tmpPath_, ec)) return Fail(kSourceIsTmp);
        // A verdata.tmp left by an earlier patch while VERDATA.MUL was in use holds that
        // patch and nothing else does: writing over it would lose it without a word.
        if (std::filesystem::exists(std::filesystem::symlink_status(tmpPath_, ec))) return Fail(kEarlierTmp);

        tmp_ = ops_.Open(tmpPath_, "wb");
        if (tmp_ == nullptr) return Fail(kCannotCreate);
        tmpCreated_ = true;

        const VerdataEntry added{request_.fileId, request_.blockId,
                                 static_cast<std::uint32_t>(old->size + kVerdataEntrySize),
                                 static_cast<std::uint32_t>(*sourceSize), 1};
        const std::vector<std::uint8_t> index = NewIndex(old->entries, added);
        if (!ops_.CopyPermissions(state_.Files.VerdataPath, tmp_) || !ops_.Write(tmp_, index.data(), index.size())) {
            return Fail(kCannotWriteTmp);
        }
        if (const char* error = Copy(state_.Files.Verdata.get(), old->dataStart, old->size - old->dataStart,
                                     kCannotReadVerdata)) {
            return Fail(error);
        }
        if (const char* error = Copy(source_, 0, *sourceSize, kCannotReadSource)) return Fail(error);
        if (!ops_.Flush(tmp_) || !ops_.Sync(tmp_) || !ops_.Close(std::exchange(tmp_, nullptr))) {
            return Fail(kCannotWriteTmp);
        }
        ops_.Close(std::exchange(source_, nullptr));  // only read: its close cannot lose data
        return Swap();
    }

private:
    std::optional<OldVerdata> ReadOld() {
        std::FILE* f = state_.Files.Verdata.get();
        OldVerdata old;
        const std::optional<std::int64_t> size = StreamSize(f);
        if (!size || !SeekFile(f, 0)) return std::nullopt;
        // The entries reader counts a negative count as 0; such an index is not ours to grow.
        const std::optional<std::int32_t> count = ReadI32LE(f);
        if (!count || *count < 0 || kCountSize + std::int64_t{kVerdataEntrySize} * *count > *size) return std::nullopt;
        std::optional<VerdataIndex> index = ReadVerdataEntries(f);
        if (!index || !index->complete) return std::nullopt;
        old.size = *size;
        old.dataStart = kCountSize + std::int64_t{kVerdataEntrySize} * *count;
        old.entries = std::move(index->entries);
        return old;
    }

    std::optional<std::int64_t> OpenSource() {
        source_ = ops_.Open(state_.PatchSourcePath, "rb");
        if (source_ == nullptr) return std::nullopt;
        const std::optional<std::int64_t> size = StreamSize(source_);
        if (!size || !SeekFile(source_, 0)) return std::nullopt;
        return size;
    }

    // Appends `length` bytes of `from`, starting at `start`, to the temporary file.
    // Returns the message for a failure, nothing on success.
    const char* Copy(std::FILE* from, std::int64_t start, std::int64_t length, const char* readError) {
        if (!SeekFile(from, start)) return readError;
        buffer_.resize(kCopyBlock);
        while (length > 0) {
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(length, kCopyBlock));
            if (!ReadExact(from, buffer_.data(), n)) return readError;
            if (!ops_.Write(tmp_, buffer_.data(), n)) return kCannotWriteTmp;
            length -= static_cast<std::int64_t>(n);
        }
        return nullptr;
    }

    // The new version is complete and on the disk; our own read handle goes first,
    // so that only other programs can count as holding VERDATA.MUL.
    RebuildOutcome Swap() {
        const std::string& target = state_.Files.VerdataPath;
        state_.Files.Verdata.Close();
        if (ops_.IsInUseByAnotherProcess(target)) return LeaveInTmp();
        if (!ops_.Replace(tmpPath_, target)) {
            if (ops_.ReplaceFailsWhileInUse()) return LeaveInTmp();
            return Fail(kCannotReplace);
        }
        tmpCreated_ = false;
        // The new file itself was synced before the rename; a folder that cannot be
        // synced leaves only the rename's durability to the system, so it is no failure.
        ops_.SyncFolder(FolderOf(target));
        state_.messages->MessageBox(kCompleted, kSuccessCaption);
        return RebuildOutcome::Replaced;
    }

    RebuildOutcome LeaveInTmp() {
        keepTmp_ = true;
        state_.messages->Error(kInUse);
        state_.messages->MessageBox(kCompleted, kSuccessCaption);
        return RebuildOutcome::LeftInTmp;
    }

    // Removes the temporary file before telling why the rebuild stopped.
    RebuildOutcome Fail(const char* text) {
        DropTmp();
        state_.messages->Error(text);
        return RebuildOutcome::Failed;
    }

    void DropTmp() {
        if (tmp_ != nullptr) ops_.Close(std::exchange(tmp_, nullptr));
        if (tmpCreated_ && !keepTmp_) ops_.Remove(tmpPath_);
        tmpCreated_ = false;
    }

    ProgramState& state_;
    const RebuildRequest& request_;
    FileOps& ops_;
    const std::string tmpPath_;
    std::FILE* source_ = nullptr;
    std::FILE* tmp_ = nullptr;
    bool tmpCreated_ = false;
    bool keepTmp_ = false;
    std::vector<std::uint8_t> buffer_;
};

}  // namespace

RebuildOutcome RebuildVerdata(ProgramState& state, const RebuildRequest& request, FileOps& ops,
                              const std::function<void(std::int32_t)>& mark) {
    if (!state.Files.Verdata.IsOpen()) {
        state.messages->Error(kNotFound);
        state.PatchPending = false;
        return RebuildOutcome::Failed;
    }
    RebuildOutcome outcome;
    {
        Rebuild rebuild(state, request, ops);
        outcome = rebuild.Run();
    }
    ReadVerdataIndex(state, mark);
    state.PatchPending = false;
    return outcome;
}

std::string BesideVerdata(const ProgramState& state, const char* name) {
    return FolderOf(state.Files.VerdataPath) + name;
}

}  // namespace tess
