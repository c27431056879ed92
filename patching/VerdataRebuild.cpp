#include "patching/VerdataRebuild.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "datafiles/ProgramState.h"
#include "datafiles/Verdata.h"
#include "platform/AtomicFile.h"
#include "platform/FileHandle.h"
#include "platform/FileLock.h"
#include "platform/FileOps.h"
#include "platform/LittleEndian.h"
#include "platform/Messages.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace tess {

namespace {

constexpr const char* kPendingName = "verdata.tmp";
// The rebuild writes under "verdata.tmp-<process id>" and renames the file only when
// it is complete and synced, so a "verdata.tmp" is always a whole new version.
constexpr const char* kPrivatePrefix = "verdata.tmp-";
constexpr std::size_t kCopyBlock = 64 * 1024;
constexpr std::int64_t kCountSize = kVerdataCountSize;
// Entry offsets and lengths are 32-bit: every byte of the new file must stay addressable.
constexpr std::int64_t kMaxVerdataSize = 0xFFFFFFFF;

constexpr const char* kDamaged =
    "VERDATA.MUL is damaged: it is shorter than its own index; VERDATA.MUL is unchanged";
constexpr const char* kCannotReadSource = "cannot read the patch source file; VERDATA.MUL is unchanged";
constexpr const char* kSourceIsTmp = "the patch source cannot be verdata.tmp itself; VERDATA.MUL is unchanged";
constexpr const char* kPendingInUse =
    "verdata.tmp holds an earlier patch of this VERDATA.MUL that was left there while VERDATA.MUL was in use, "
    "and another application still holds VERDATA.MUL: close it and patch again, and verdata.tmp is put in "
    "place first; VERDATA.MUL is unchanged";
constexpr const char* kPendingIncomplete =
    "verdata.tmp is incomplete (its index and its length disagree), so it is no usable VERDATA.MUL: delete it "
    "or move it away before patching again; VERDATA.MUL is unchanged";
constexpr const char* kPendingUnreadable =
    "verdata.tmp cannot be read, so it is no usable VERDATA.MUL: delete it or move it away before patching "
    "again; VERDATA.MUL is unchanged";
constexpr const char* kPendingStale =
    "verdata.tmp holds a version of VERDATA.MUL left there while VERDATA.MUL was in use, and it is not "
    "VERDATA.MUL as it is now with one patch added (it is an earlier VERDATA.MUL patched, or a compacted or "
    "reverted one): putting it in place could lose changes, so it is left alone; put it in place or move it "
    "away by hand before patching again; VERDATA.MUL is unchanged";
constexpr const char* kPendingPutInPlace =
    "verdata.tmp, an earlier patch left there while VERDATA.MUL was in use, is now VERDATA.MUL; the new patch "
    "goes on top of it";
constexpr const char* kReadOnly = "VERDATA.MUL is read-only; VERDATA.MUL is unchanged";
constexpr const char* kTooBig = "the patched VERDATA.MUL would exceed 4 GB; VERDATA.MUL is unchanged";
constexpr const char* kCannotWriteTmp = "cannot write verdata.tmp; VERDATA.MUL is unchanged";
constexpr const char* kCannotReplace = "cannot replace VERDATA.MUL with verdata.tmp; VERDATA.MUL is unchanged";
constexpr const char* kInUse =
    "VERDATA.MUL is in use by another application. the new verdata is stored as VERDATA.TMP";

using OldVerdata = VerdataOnDisk;

VerdataEntry MovedOn(VerdataEntry e) {
    e.offset += kVerdataEntrySize;
    return e;
}

// The new index: count + 1, the old entries moved 20 bytes on with their data, the new one.
std::vector<std::uint8_t> NewIndex(const std::vector<VerdataEntry>& old, const VerdataEntry& added) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kCountSize + kVerdataEntrySize * (old.size() + 1));
    AppendU32LE(bytes, static_cast<std::uint32_t>(old.size() + 1));
    const auto append = [&bytes](const VerdataEntry& e) {
        const auto entry = e.ToBytes();
        bytes.insert(bytes.end(), entry.begin(), entry.end());
    };
    for (const VerdataEntry& e : old) {
        append(MovedOn(e));
    }
    append(added);
    return bytes;
}


// True when `length` bytes of a from aStart equal those of b from bStart.
bool SameBytes(std::FILE* a, std::int64_t aStart, std::FILE* b, std::int64_t bStart, std::int64_t length) {
    if (!SeekFile(a, aStart) || !SeekFile(b, bStart)) return false;
    std::vector<std::uint8_t> x(kCopyBlock), y(kCopyBlock);
    while (length > 0) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(length, kCopyBlock));
        if (!ReadExact(a, x.data(), n) || !ReadExact(b, y.data(), n) || !std::equal(x.begin(), x.begin() + n, y.begin()))
            return false;
        length -= static_cast<std::int64_t>(n);
    }
    return true;
}

enum class Pending { Rebuild, Incomplete, Stale };

// What a "verdata.tmp" left beside VERDATA.MUL holds. Complete: its last entry's data
// ends the file, as the rebuild writes it. Rebuild: exactly VERDATA.MUL as it is now
// plus one entry, the old entries 20 bytes on and the old data byte for byte.
Pending Judge(std::FILE* pending, std::FILE* current, const OldVerdata& old, FileOps& ops) {
    const char* unreadable = nullptr;
    const std::optional<OldVerdata> tmp = ReadVerdataOnDisk(pending, ops, unreadable);
    if (!tmp || tmp->entries.empty()) return Pending::Incomplete;
    const VerdataEntry& last = tmp->entries.back();
    if (last.offset < tmp->dataStart || std::int64_t{last.offset} + last.length != tmp->size) return Pending::Incomplete;

    if (tmp->entries.size() != old.entries.size() + 1 || last.offset != old.size + kVerdataEntrySize) return Pending::Stale;
    for (std::size_t i = 0; i < old.entries.size(); ++i)
        if (tmp->entries[i] != MovedOn(old.entries[i])) return Pending::Stale;
    const bool sameData =
        SameBytes(pending, tmp->dataStart, current, old.dataStart, old.size - old.dataStart);
    return sameData ? Pending::Rebuild : Pending::Stale;
}

bool IsPrivateName(const std::string& name) {
    if (!name.starts_with(kPrivatePrefix) || name.size() == std::string_view(kPrivatePrefix).size()) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(std::string_view(kPrivatePrefix).size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// One replace, run under the writers' lock: the private temporary file is its own;
// on every way out that does not rename it, it is removed.
class Replace final : public VerdataOutput {
public:
    Replace(ProgramState& state, VerdataContent& content, FileOps& ops, bool exclusive)
        : state_(state),
          content_(content),
          ops_(ops),
          exclusive_(exclusive),
          target_(ResolveLinks(state.Files.VerdataPath)),
          folder_(FolderOf(target_)),
          pendingPath_(folder_ + kPendingName),
          privatePath_(folder_ + kPrivatePrefix + std::to_string(CurrentProcessId())) {}
    Replace(const Replace&) = delete;
    Replace& operator=(const Replace&) = delete;
    ~Replace() override {
        content_.Close(ops_);
        DropTmp();
    }

    ReplaceOutcome Run() {
        if (exclusive_) RemoveLeftovers();
        // Another process may have replaced VERDATA.MUL since our handle was opened.
        if (!Reopen()) return Fail(kVerdataNotFound);
        // A VERDATA.MUL made read-only is not replaced behind the user's back.
        if (!IsWritableFile(target_)) return Fail(kReadOnly);
        const char* unreadable = nullptr;
        std::optional<OldVerdata> old = ReadVerdataOnDisk(state_.Files.Verdata.get(), ops_, unreadable);
        if (!old) return Fail(unreadable);
        if (const char* refusal = content_.Open(ops_)) return Fail(refusal);
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(pendingPath_, ec))) {
            if (const char* refusal = PutPendingInPlace(*old)) return Fail(refusal);
            if (!Reopen()) return Fail(kVerdataNotFound);
            old = ReadVerdataOnDisk(state_.Files.Verdata.get(), ops_, unreadable);
            if (!old) return Fail(unreadable);
        }
        bool unchanged = false;
        if (const char* refusal = content_.Check(*old, unchanged)) return Fail(refusal);
        if (unchanged) return ReplaceOutcome::Unchanged;

        tmp_ = ops_.Open(privatePath_, "wb");
        if (tmp_ == nullptr) return Fail(kCannotCreateFile);
        tmpCreated_ = true;

        if (!ops_.CopyPermissions(target_, tmp_)) return Fail(kCannotWriteTmp);
        if (const char* error = content_.Write(*old, *this)) return Fail(error);
        if (!ops_.Flush(tmp_) || !ops_.Sync(tmp_) || !ops_.Close(std::exchange(tmp_, nullptr))) {
            return Fail(kCannotWriteTmp);
        }
        content_.Close(ops_);
        return Swap();
    }

    const char* Write(std::span<const std::uint8_t> bytes) override {
        return ops_.Write(tmp_, bytes.data(), bytes.size()) ? nullptr : kCannotWriteTmp;
    }

    const char* Copy(std::FILE* from, std::int64_t start, std::int64_t length, const char* readError) override {
        if (!ops_.Seek(from, start, SEEK_SET)) return readError;
        buffer_.resize(kCopyBlock);
        while (length > 0) {
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(length, kCopyBlock));
            if (!ops_.Read(from, buffer_.data(), n)) return readError;
            if (!ops_.Write(tmp_, buffer_.data(), n)) return kCannotWriteTmp;
            length -= static_cast<std::int64_t>(n);
        }
        return nullptr;
    }

    // True when VERDATA.MUL could not be opened again: it is gone, and "not found" has been said.
    bool VerdataLost() const { return lost_; }

private:
    bool Reopen() {
        lost_ = !state_.Files.Verdata.Open(state_.Files.VerdataPath.c_str(), "rb");
        return !lost_;
    }

    static long CurrentProcessId() {
#ifdef _WIN32
        return static_cast<long>(_getpid());
#else
        return static_cast<long>(getpid());
#endif
    }

    // Files of writers that died part way: private versions beside VERDATA.MUL, and
    // temporaries of the staging file beside its path. Under the lock no other writer
    // is at work, so every such file is a leftover.
    void RemoveLeftovers() {
        const auto removeIn = [this](const std::string& folder, auto isLeftover) {
            std::error_code ec;
            for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
                 it.increment(ec)) {
                if (isLeftover(it->path().filename().string())) ops_.Remove(it->path().string());
            }
        };
        removeIn(folder_, IsPrivateName);
        removeIn(FolderOf(state_.Files.VerdataPath),
                 [](const std::string& name) { return IsTemporaryNameOf(name, kStagingFileName); });
    }

    // Puts a "verdata.tmp" that is exactly a rebuild of VERDATA.MUL in its place, once
    // no other program holds VERDATA.MUL. Returns the refusal, or nothing when done.
    const char* PutPendingInPlace(const OldVerdata& old) {
        FileHandle pending;
        if (!pending.Open(pendingPath_.c_str(), "rb")) return kPendingUnreadable;
        switch (Judge(pending.get(), state_.Files.Verdata.get(), old, ops_)) {
        case Pending::Incomplete: return kPendingIncomplete;
        case Pending::Stale: return kPendingStale;
        case Pending::Rebuild: break;
        }
        pending.Close();
        state_.Files.Verdata.Close();
        if (ops_.IsInUseByAnotherProcess(target_)) return kPendingInUse;
        if (!ops_.Replace(pendingPath_, target_)) return ops_.ReplaceFailsWhileInUse() ? kPendingInUse : kCannotReplace;
        ops_.SyncFolder(folder_);
        state_.messages->ShowMessage(kPendingPutInPlace);
        return nullptr;
    }

    // The new version is complete and on the disk; our own read handle goes first,
    // so that only other programs can count as holding VERDATA.MUL.
    ReplaceOutcome Swap() {
        state_.Files.Verdata.Close();
        if (ops_.IsInUseByAnotherProcess(target_)) return LeaveInTmp();
        if (!ops_.Replace(privatePath_, target_)) {
            if (ops_.ReplaceFailsWhileInUse()) return LeaveInTmp();
            return Fail(kCannotReplace);
        }
        tmpCreated_ = false;
        // The new file itself was synced before the rename; a folder that cannot be
        // synced leaves only the rename's durability to the system, so it is no failure.
        ops_.SyncFolder(folder_);
        state_.messages->MessageBox(content_.Completed(), kSuccessCaption);
        return ReplaceOutcome::Replaced;
    }

    ReplaceOutcome LeaveInTmp() {
        if (!ops_.Replace(privatePath_, pendingPath_)) return Fail(kCannotWriteTmp);
        tmpCreated_ = false;
        ops_.SyncFolder(folder_);
        state_.messages->Error(kInUse);
        state_.messages->MessageBox(content_.Completed(), kSuccessCaption);
        return ReplaceOutcome::LeftInTmp;
    }

    // Removes the temporary file before telling why the rebuild stopped.
    ReplaceOutcome Fail(const char* text) {
        DropTmp();
        state_.messages->Error(text);
        return ReplaceOutcome::Failed;
    }

    void DropTmp() {
        if (tmp_ != nullptr) ops_.Close(std::exchange(tmp_, nullptr));
        if (tmpCreated_) ops_.Remove(privatePath_);
        tmpCreated_ = false;
    }

    ProgramState& state_;
    VerdataContent& content_;
    FileOps& ops_;
    const bool exclusive_;
    const std::string target_;       // VERDATA.MUL, or the file it links to
    const std::string folder_;       // the target's folder: every file of ours goes there
    const std::string pendingPath_;  // "verdata.tmp"
    const std::string privatePath_;  // "verdata.tmp-<process id>"
    std::FILE* tmp_ = nullptr;
    bool tmpCreated_ = false;
    bool lost_ = false;
    std::vector<std::uint8_t> buffer_;
};

// The rebuild's content: the index with one more entry, the old data, the source's bytes.
class AppendSource final : public VerdataContent {
public:
    AppendSource(const ProgramState& state, const RebuildRequest& request)
        : request_(request),
          sourcePath_(state.PatchSourcePath),
          pendingPath_(FolderOf(ResolveLinks(state.Files.VerdataPath)) + kPendingName) {}
    AppendSource(const AppendSource&) = delete;
    AppendSource& operator=(const AppendSource&) = delete;
    ~AppendSource() override {
        if (source_ != nullptr) std::fclose(source_);  // the replace closes it first on every way out
    }

    const char* Open(FileOps& ops) override {
        source_ = ops.Open(sourcePath_, "rb");
        if (source_ == nullptr) return kCannotReadSource;
        const std::optional<std::int64_t> size = StreamSize(source_);
        if (!size || !SeekFile(source_, 0)) return kCannotReadSource;
        sourceSize_ = *size;
        std::error_code ec;
        if (std::filesystem::equivalent(sourcePath_, pendingPath_, ec)) return kSourceIsTmp;
        return nullptr;
    }

    const char* Check(const VerdataOnDisk& now, bool&) override {
        return now.size + kVerdataEntrySize + sourceSize_ > kMaxVerdataSize ? kTooBig : nullptr;
    }

    const char* Write(const VerdataOnDisk& now, VerdataOutput& out) override {
        const VerdataEntry added{request_.fileId, request_.blockId,
                                 static_cast<std::uint32_t>(now.size + kVerdataEntrySize),
                                 static_cast<std::uint32_t>(sourceSize_), 1};
        if (const char* error = out.Write(NewIndex(now.entries, added))) return error;
        if (const char* error = out.Copy(now.file, now.dataStart, now.size - now.dataStart, kCannotReadVerdata))
            return error;
        return out.Copy(source_, 0, sourceSize_, kCannotReadSource);
    }

    // Only read: its close cannot lose data.
    void Close(FileOps& ops) override {
        if (source_ != nullptr) ops.Close(std::exchange(source_, nullptr));
    }

    const char* Completed() const override { return kPatchCompleted; }

private:
    const RebuildRequest& request_;
    const std::string sourcePath_;
    const std::string pendingPath_;
    std::FILE* source_ = nullptr;
    std::int64_t sourceSize_ = 0;
};

}  // namespace

const char* const kCannotReadVerdata = "cannot read VERDATA.MUL; VERDATA.MUL is unchanged";

std::optional<VerdataOnDisk> ReadVerdataOnDisk(std::FILE* f, FileOps& ops, const char*& error) {
    error = kCannotReadVerdata;
    if (!ops.Seek(f, 0, SEEK_END)) return std::nullopt;
    const std::optional<std::int64_t> size = TellFile(f);
    std::array<std::uint8_t, kCountSize> countBytes{};
    if (!size || !ops.Seek(f, 0, SEEK_SET)) return std::nullopt;
    error = kDamaged;
    if (*size < kCountSize) return std::nullopt;
    error = kCannotReadVerdata;
    if (!ops.Read(f, countBytes.data(), countBytes.size())) return std::nullopt;
    const std::int32_t count = LoadI32LE(countBytes.data());
    // The file's own length bounds the count before anything is allocated.
    error = kDamaged;
    if (count < 0 || kCountSize + std::int64_t{kVerdataEntrySize} * count > *size) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kVerdataEntrySize) * static_cast<std::size_t>(count));
    error = kCannotReadVerdata;
    if (!ops.Read(f, bytes.data(), bytes.size())) return std::nullopt;
    VerdataOnDisk v;
    v.file = f;
    v.size = *size;
    v.dataStart = kCountSize + std::int64_t{kVerdataEntrySize} * count;
    v.entries.reserve(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < bytes.size(); i += kVerdataEntrySize)
        v.entries.push_back(VerdataEntry::FromBytes(std::span<const std::uint8_t, kVerdataEntrySize>(bytes.data() + i, kVerdataEntrySize)));
    error = nullptr;
    return v;
}

const char* VerdataContent::Open(FileOps&) { return nullptr; }
const char* VerdataContent::Check(const VerdataOnDisk&, bool&) { return nullptr; }
void VerdataContent::Close(FileOps&) {}

ReplaceOutcome ReplaceVerdata(ProgramState& state, VerdataContent& content, FileOps& ops,
                              const std::function<void(std::int32_t)>& mark) {
    if (!state.Files.Verdata.IsOpen()) {
        state.messages->Error(kVerdataNotFound);
        return ReplaceOutcome::Failed;
    }
    const WriterLock lock = ops.LockWriters({state.Files.VerdataPath});
    if (!lock.MayWrite()) {
        state.messages->Error(WriterLockBusyMessage("VERDATA.MUL"));
        return ReplaceOutcome::Failed;
    }
    ReplaceOutcome outcome;
    bool lost = false;
    {
        Replace replace(state, content, ops, lock.Exclusive());
        outcome = replace.Run();
        lost = replace.VerdataLost();
    }
    if (!lost) ReadVerdataIndex(state, mark);
    return outcome;
}

RebuildOutcome RebuildVerdata(ProgramState& state, const RebuildRequest& request, FileOps& ops,
                              const std::function<void(std::int32_t)>& mark) {
    AppendSource content(state, request);
    const ReplaceOutcome outcome = ReplaceVerdata(state, content, ops, mark);
    state.PatchPending = false;
    switch (outcome) {
        case ReplaceOutcome::Replaced: return RebuildOutcome::Replaced;
        case ReplaceOutcome::LeftInTmp: return RebuildOutcome::LeftInTmp;
        case ReplaceOutcome::Failed:
        case ReplaceOutcome::Unchanged: break;  // the rebuild always has its entry to add
    }
    return RebuildOutcome::Failed;
}

std::string BesideVerdata(const ProgramState& state, const char* name) {
    return FolderOf(state.Files.VerdataPath) + name;
}

}  // namespace tess
