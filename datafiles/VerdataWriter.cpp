#include "datafiles/VerdataWriter.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "datafiles/ConfigFile.h"
#include "platform/AtomicFile.h"
#include "platform/FileHandle.h"
#include "platform/FileLock.h"
#include "platform/LittleEndian.h"

namespace tess {

namespace {

namespace fs = std::filesystem;

constexpr const char* kVerdataName = "VERDATA.MUL";
constexpr const char* kPendingName = "verdata.tmp";
// Earlier versions wrote their new version under "verdata.tmp-<process id>".
constexpr std::string_view kOldPrivatePrefix = "verdata.tmp-";
constexpr std::size_t kCopyBlock = 64 * 1024;

std::string BaseName(const std::string& path) { return path.substr(FolderOf(path).size()); }

bool IsOldPrivateName(const std::string& name) {
    return name.size() > kOldPrivatePrefix.size() && name.starts_with(kOldPrivatePrefix) &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(kOldPrivatePrefix.size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

VerdataEntry MovedOn(VerdataEntry e) {
    e.offset += kVerdataEntrySize;
    return e;
}

void AppendEntry(std::vector<std::uint8_t>& bytes, const VerdataEntry& e) {
    const auto entry = e.ToBytes();
    bytes.insert(bytes.end(), entry.begin(), entry.end());
}

// The new index of an append: count + 1, the old entries 20 bytes on with their data, the new one.
std::vector<std::uint8_t> GrownIndex(const std::vector<VerdataEntry>& old, const VerdataEntry& added) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(kVerdataCountSize) + kVerdataEntrySize * (old.size() + 1));
    AppendU32LE(bytes, static_cast<std::uint32_t>(old.size() + 1));
    for (const VerdataEntry& e : old) AppendEntry(bytes, MovedOn(e));
    AppendEntry(bytes, added);
    return bytes;
}

std::string DamageText(const VerdataProblem& p) {
    const std::string entry = "entry " + std::to_string(p.index);
    switch (p.kind) {
        case VerdataProblemKind::NegativeCount: return "its entry count is negative (" + std::to_string(p.count) + ")";
        case VerdataProblemKind::CountBeyondFile: return "it is shorter than its own index";
        case VerdataProblemKind::DataInIndex: return entry + "'s data start inside the index (run verdata check)";
        case VerdataProblemKind::DataOutsideFile: return entry + "'s data start beyond the end of the file (run verdata check)";
        default: return ProblemName(p.kind);
    }
}

// Whether a problem of the index stops a writer. A count that is negative or runs past
// the file leaves no index to trust; an entry whose data start in the index (what a
// count one too high gives) or beyond the end of the file would be moved with the
// others to where it reads someone else's bytes. An entry whose data only run on past
// the end (an animation entry near the end, say) is carried along as it is; the
// rearranging writers (compact, revert) judge entries themselves.
bool Refuses(const VerdataProblem& p, bool wholeIndexTrusted, std::int64_t fileSize) {
    switch (p.kind) {
        case VerdataProblemKind::NegativeCount:
        case VerdataProblemKind::CountBeyondFile: return true;
        case VerdataProblemKind::DataInIndex: return wholeIndexTrusted;
        case VerdataProblemKind::DataOutsideFile: return wholeIndexTrusted && p.entry.offset > fileSize;
        default: return false;
    }
}

// Equal `length` bytes of a from aStart and b from bStart.
bool SameBytes(FileOps& ops, std::FILE* a, std::int64_t aStart, std::FILE* b, std::int64_t bStart, std::int64_t length) {
    if (!ops.Seek(a, aStart, SEEK_SET) || !ops.Seek(b, bStart, SEEK_SET)) return false;
    std::vector<std::uint8_t> x(kCopyBlock), y(kCopyBlock);
    while (length > 0) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(length, kCopyBlock));
        if (!ops.Read(a, x.data(), n) || !ops.Read(b, y.data(), n) || !std::equal(x.begin(), x.begin() + n, y.begin()))
            return false;
        length -= static_cast<std::int64_t>(n);
    }
    return true;
}

// One call of the writer, under the lock: VERDATA.MUL as it is now, and every file
// the call makes, removed again on every way out that does not put it in place.
class Session final : public VerdataOutput {
public:
    Session(const std::string& path, FileOps& ops, VerdataOutcome& outcome, std::string pendingPath,
            std::string stagingPath)
        : ops_(ops),
          outcome_(outcome),
          path_(path),
          target_(ResolveLinks(path)),
          folder_(FolderOf(target_)),
          pendingPath_(std::move(pendingPath)),
          stagingPath_(std::move(stagingPath)) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() override {
        DropTemporary();
        if (source_ != nullptr) ops_.Close(source_);
        if (stagingMade_) ops_.Remove(stagingPath_);
    }

    // Steps 1 to 4, with `ready` (the call's own source opened) before a pending version
    // is looked at. False: refused, and the notes say why.
    template <typename Ready>
    bool Prepare(bool wholeIndexTrusted, const std::string& keep, Ready&& ready) {
        RemoveLeftovers(keep);
        if (!OpenAndRead()) return false;
        if (!IsWritableFile(target_)) return Fail({Said::ReadOnly, kVerdataName});
        if (!ready(*this)) return false;
        std::error_code ec;
        if (fs::exists(fs::symlink_status(pendingPath_, ec))) {
            if (!PutPendingInPlace()) return false;
            if (!OpenAndRead()) return false;
        }
        // A count that cannot be trusted is named first: the entries' own problems follow from it.
        std::vector<VerdataProblem> problems = IndexProblems(index_);
        std::stable_partition(problems.begin(), problems.end(), [](const VerdataProblem& p) {
            return p.kind == VerdataProblemKind::NegativeCount || p.kind == VerdataProblemKind::CountBeyondFile;
        });
        for (const VerdataProblem& p : problems) {
            if (Refuses(p, wholeIndexTrusted, index_.size)) return Fail({Said::Damaged, DamageText(p)});
        }
        return true;
    }

    const VerdataIndex& Index() const { return index_; }
    std::FILE* File() const { return file_.get(); }
    // For a rearranging content, which plans on its own copy of the entries.
    VerdataOnDisk OnDisk() const {
        return {file_.get(), index_.size, index_.DataStart(), index_.entries};
    }

    bool Fail(Note note) {
        DropTemporary();
        outcome_.notes.push_back(std::move(note));
        outcome_.result = VerdataResult::Failed;
        return false;
    }

    // The source of an append: its file opened, staged first when it is bytes.
    bool OpenSource(const PatchSource& source, std::int64_t& size) {
        std::string path = source.path;
        if (source.staged) {
            path = stagingPath_;
            stagingMade_ = true;
            switch (WriteWholeFile(path, source.bytes, ops_)) {
                case WriteStatus::Written: break;
                case WriteStatus::CannotCreate: stagingMade_ = false; return Fail({Said::CannotCreateFile, {}});
                case WriteStatus::CannotWrite: stagingMade_ = false; return Fail({Said::CannotWriteStaging, {}});
            }
        }
        source_ = ops_.Open(path, "rb");
        if (source_ == nullptr) return Fail({source.staged ? Said::CannotCreateFile : Said::CannotReadSource, {}});
        std::error_code ec;
        if (fs::equivalent(path, pendingPath_, ec)) return Fail({Said::SourceIsPending, {}});
        if (!ops_.Seek(source_, 0, SEEK_END)) return Fail({Said::CannotReadSource, {}});
        const std::optional<std::int64_t> at = TellFile(source_);
        if (!at) return Fail({Said::CannotReadSource, {}});
        size = *at;
        return true;
    }
    std::FILE* Source() const { return source_; }

    // Step 5 for a new version: `write` fills the temporary file, which then replaces
    // VERDATA.MUL (or waits in verdata.tmp where the system refuses that).
    template <typename Fill>
    bool WriteNewVersion(Fill&& write) {
        tmp_ = CreateTemporaryBeside(ops_, target_, tmpPath_);
        if (tmp_ == nullptr) return Fail({Said::CannotCreateFile, {}});
        if (!TakeOverMetadata(ops_, target_, tmp_)) return Fail({Said::CannotWriteTmp, {}});
        if (!write(static_cast<VerdataOutput&>(*this)))
            return Fail({sourceFailed_ ? Said::CannotReadSource : readFailed_ ? Said::CannotReadVerdata : Said::CannotWriteTmp, {}});
        if (!ops_.Flush(tmp_) || !ops_.Sync(tmp_) || !ops_.Close(std::exchange(tmp_, nullptr)))
            return Fail({Said::CannotWriteTmp, {}});
        // Our own read handle goes first, so that only other programs can hold VERDATA.MUL.
        file_.Close();
        if (ops_.Replace(tmpPath_, target_)) {
            tmpPath_.clear();
            ops_.SyncFolder(folder_);  // the file itself is synced: a folder that cannot be is no failure
            outcome_.result = VerdataResult::Written;
            return true;
        }
        if (!ops_.ReplaceFailsWhileInUse()) return Fail({Said::CannotReplace, {}});
        if (!ops_.Replace(tmpPath_, pendingPath_)) return Fail({Said::CannotWriteTmp, {}});
        tmpPath_.clear();
        ops_.SyncFolder(folder_);
        outcome_.notes.push_back({Said::InUseLeftInTmp, {}});
        outcome_.result = VerdataResult::LeftInTmp;
        return true;
    }

    // Step 5 in place: `bytes` at `at` of VERDATA.MUL, flushed and synced.
    bool WriteInPlace(std::int64_t at, std::span<const std::uint8_t> bytes) {
        file_.Close();
        std::FILE* f = ops_.Open(path_, "r+b");
        if (f == nullptr) return Fail({ops_.ReplaceFailsWhileInUse() ? Said::AnimationInUse : Said::AnimationCannotOpen, {}});
        const bool written = ops_.Seek(f, at, SEEK_SET) && ops_.Write(f, bytes.data(), bytes.size()) && ops_.Flush(f) &&
                             ops_.Sync(f);
        if (!ops_.Close(f) || !written) return Fail({Said::AnimationWriteFailed, {}});
        outcome_.result = VerdataResult::Written;
        return true;
    }

    // VerdataOutput.
    bool Write(std::span<const std::uint8_t> bytes) override {
        return ops_.Write(tmp_, bytes.data(), bytes.size());
    }
    bool Copy(std::FILE* from, std::int64_t start, std::int64_t length) override {
        buffer_.resize(kCopyBlock);
        const auto readFailed = [this, from] {
            (from == source_ ? sourceFailed_ : readFailed_) = true;
            return false;
        };
        if (!ops_.Seek(from, start, SEEK_SET)) return readFailed();
        while (length > 0) {
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(length, kCopyBlock));
            if (!ops_.Read(from, buffer_.data(), n)) return readFailed();
            if (!ops_.Write(tmp_, buffer_.data(), n)) return false;
            length -= static_cast<std::int64_t>(n);
        }
        return true;
    }
    FileOps& Ops() override { return ops_; }
    bool ReadFailed() override {
        readFailed_ = true;
        return false;
    }

private:
    bool OpenAndRead() {
        if (!file_.Open(path_.c_str(), "rb")) return Fail(MissingFileNote(kVerdataName, path_));
        VerdataRead read = ReadVerdataIndexOf(file_.get(), ops_);
        switch (read.status) {
            case VerdataRead::Status::Read: break;
            case VerdataRead::Status::NoCount: return Fail({Said::Damaged, "it is shorter than its own index"});
            case VerdataRead::Status::Unreadable: return Fail({Said::CannotReadVerdata, {}});
        }
        index_ = std::move(read.index);
        return true;
    }

    // Files of writers that died part way. Under the lock no other writer is at work,
    // so every such file is a leftover; `keep` is the call's own source.
    void RemoveLeftovers(const std::string& keep) {
        const auto removeIn = [this](const std::string& folder, const auto& isLeftover) {
            std::error_code ec;
            for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec)) {
                if (isLeftover(it->path().filename().string())) ops_.Remove(it->path().string());
            }
        };
        const std::string targetName = BaseName(target_);
        removeIn(folder_, [&](const std::string& name) {
            return IsTemporaryNameOf(name, targetName) || IsOldPrivateName(name);
        });
        std::error_code ec;
        const bool keepStaging = !keep.empty() && fs::equivalent(keep, stagingPath_, ec);
        removeIn(FolderOf(stagingPath_), [&](const std::string& name) {
            return IsTemporaryNameOf(name, kStagingFileName) || (name == kStagingFileName && !keepStaging);
        });
    }

    // What a pending version holds. Complete: its last entry's data end the file, as an
    // append writes it. A patch of VERDATA.MUL as it is now: exactly its entries 20 bytes
    // on plus one, and its data byte for byte.
    enum class Pending { OnePatch, Incomplete, Stale };
    Pending Judge(std::FILE* pending) {
        const VerdataRead read = ReadVerdataIndexOf(pending, ops_);
        const VerdataIndex& tmp = read.index;
        if (read.status != VerdataRead::Status::Read || !tmp.complete || tmp.entries.empty()) return Pending::Incomplete;
        const VerdataEntry& last = tmp.entries.back();
        if (last.offset < tmp.DataStart() || std::int64_t{last.offset} + last.length != tmp.size) return Pending::Incomplete;
        const VerdataIndex& now = index_;
        if (!now.complete || tmp.entries.size() != now.entries.size() + 1 || last.offset != now.size + kVerdataEntrySize)
            return Pending::Stale;
        for (std::size_t i = 0; i < now.entries.size(); ++i)
            if (tmp.entries[i] != MovedOn(now.entries[i])) return Pending::Stale;
        const bool sameData = SameBytes(ops_, pending, tmp.DataStart(), file_.get(), now.DataStart(),
                                        now.size - now.DataStart());
        return sameData ? Pending::OnePatch : Pending::Stale;
    }

    bool PutPendingInPlace() {
        FileHandle pending;
        if (!pending.Open(pendingPath_.c_str(), "rb")) return Fail({Said::PendingUnreadable, {}});
        switch (Judge(pending.get())) {
            case Pending::Incomplete: return Fail({Said::PendingIncomplete, {}});
            case Pending::Stale: return Fail({Said::PendingStale, {}});
            case Pending::OnePatch: break;
        }
        pending.Close();
        file_.Close();
        if (!ops_.Replace(pendingPath_, target_))
            return Fail({ops_.ReplaceFailsWhileInUse() ? Said::PendingInUse : Said::CannotReplace, {}});
        ops_.SyncFolder(folder_);
        outcome_.notes.push_back({Said::PendingPutInPlace, {}});
        return true;
    }

    void DropTemporary() {
        if (tmp_ != nullptr) ops_.Close(std::exchange(tmp_, nullptr));
        if (!tmpPath_.empty()) ops_.Remove(std::exchange(tmpPath_, {}));
    }

    FileOps& ops_;
    VerdataOutcome& outcome_;
    const std::string path_;         // as fileloc.cfg names it
    const std::string target_;       // the file it names, links followed: the one replaced
    const std::string folder_;       // the target's folder: every new version is made there
    const std::string pendingPath_;
    const std::string stagingPath_;
    FileHandle file_;                // VERDATA.MUL, read
    VerdataIndex index_;
    std::FILE* tmp_ = nullptr;
    std::string tmpPath_;            // the temporary new version, until it is put in place
    std::FILE* source_ = nullptr;
    bool stagingMade_ = false;
    bool readFailed_ = false;
    bool sourceFailed_ = false;
    std::vector<std::uint8_t> buffer_;
};

// The lock, then a session prepared; `act` does the writing.
template <typename Ready, typename Act>
VerdataOutcome RunLocked(const VerdataWriter& writer, const std::string& path, FileOps& ops, bool wholeIndexTrusted,
                         const std::string& keep, Ready&& ready, Act&& act) {
    VerdataOutcome outcome;
    WriterLock lock;
    if (!TakeWritersLock(ops, {path}, kVerdataName, lock, outcome.notes)) return outcome;
    Session session(path, ops, outcome, writer.PendingPath(), writer.StagingPath());
    if (session.Prepare(wholeIndexTrusted, keep, ready)) act(session, outcome);
    return outcome;
}

bool NothingToOpen(Session&) { return true; }

bool AppendIn(Session& s, std::uint32_t fileId, std::uint32_t blockId, std::int64_t sourceSize,
              VerdataOutcome& outcome) {
    const VerdataIndex& now = s.Index();
    if (now.size + kVerdataEntrySize + sourceSize > kMaxVerdataSize) return s.Fail({Said::TooBig, {}});
    const VerdataEntry added{fileId, blockId, static_cast<std::uint32_t>(now.size + kVerdataEntrySize),
                             static_cast<std::uint32_t>(sourceSize), 1};
    outcome.way = VerdataWay::Appended;
    std::FILE* old = s.File();
    const bool done = s.WriteNewVersion([&](VerdataOutput& out) {
        return out.Write(GrownIndex(now.entries, added)) && out.Copy(old, now.DataStart(), now.size - now.DataStart()) &&
               out.Copy(s.Source(), 0, sourceSize);
    });
    if (done && outcome.result == VerdataResult::Written) outcome.notes.push_back({Said::PatchCompleted, {}});
    return done;
}

}  // namespace

VerdataWriter::VerdataWriter(std::string verdataPath, FileOps& ops) : path_(std::move(verdataPath)), ops_(ops) {}

std::string VerdataWriter::PendingPath() const {
    const std::string target = ResolveLinks(path_);
    const std::string name = BaseName(target);
    return FolderOf(target) + (SameIgnoringCase(name, kVerdataName) ? std::string(kPendingName) : name + "." + kPendingName);
}

std::string VerdataWriter::StagingPath() const { return FolderOf(path_) + kStagingFileName; }

VerdataOutcome VerdataWriter::Append(std::uint32_t fileId, std::uint32_t blockId, const PatchSource& source) {
    std::int64_t size = 0;
    return RunLocked(
        *this, path_, ops_, true, source.staged ? std::string() : source.path,
        [&](Session& s) { return s.OpenSource(source, size); },
        [&](Session& s, VerdataOutcome& outcome) { AppendIn(s, fileId, blockId, size, outcome); });
}

VerdataOutcome VerdataWriter::PatchAnimation(std::uint32_t block, std::size_t slot,
                                             std::span<const std::uint8_t> stagedBlock) {
    // The staging file is written for either way; the way is chosen from VERDATA.MUL as
    // it is once a pending version is in place.
    const PatchSource staged = PatchSource::Staged({stagedBlock.begin(), stagedBlock.end()});
    std::int64_t size = 0;
    return RunLocked(*this, path_, ops_, true, {}, [&](Session& s) { return s.OpenSource(staged, size); },
                     [&](Session& s, VerdataOutcome& outcome) {
        const VerdataIndex& now = s.Index();
        const std::optional<std::size_t> at = now.Last(kFileIdAnim, block);
        if (!at) {
            AppendIn(s, kFileIdAnim, block, size, outcome);
            return;
        }
        outcome.way = VerdataWay::InPlace;
        const VerdataEntry& e = now.entries[*at];
        const std::string which = "the animation entry of block " + std::to_string(block) + " (entry " +
                                  std::to_string(*at) + ")";
        if (e.length < kVerdataAnimBlockSize) {
            s.Fail({Said::Damaged, which + " is " + std::to_string(e.length) + " bytes long, not a whole block of " +
                                       std::to_string(kVerdataAnimBlockSize)});
            return;
        }
        if (std::int64_t{e.offset} + kVerdataAnimBlockSize > now.size) {
            s.Fail({Said::Damaged, which + " runs past the end of the file"});
            return;
        }
        // The block's copy must be its own: a record written into bytes another entry reads
        // would change that entry too.
        const std::int64_t from = e.offset, to = from + kVerdataAnimBlockSize;
        for (std::size_t i = 0; i < now.entries.size(); ++i) {
            const VerdataEntry& o = now.entries[i];
            if (i == *at || (o.fileId == e.fileId && o.blockId == e.blockId && o.offset == e.offset)) continue;
            if (std::int64_t{o.offset} < to && std::int64_t{o.offset} + ReadLength(o) > from) {
                s.Fail({Said::Damaged, which + " shares its bytes with entry " + std::to_string(i)});
                return;
            }
        }
        const std::size_t start = AnimSlotStart(slot);
        if (s.WriteInPlace(from + static_cast<std::int64_t>(start), stagedBlock.subspan(start, kAnimRecordSize)))
            outcome.notes.push_back({Said::PatchCompleted, {}});
    });
}

VerdataOutcome VerdataWriter::Rewrite(VerdataContent& content) {
    return RunLocked(*this, path_, ops_, false, {}, NothingToOpen, [&](Session& s, VerdataOutcome& outcome) {
        const VerdataOnDisk now = s.OnDisk();
        bool unchanged = false;
        if (const std::string refusal = content.Check(now, unchanged); !refusal.empty()) {
            s.Fail({Said::Refused, refusal});
            return;
        }
        if (unchanged) {
            outcome.result = VerdataResult::Unchanged;
            return;
        }
        outcome.way = VerdataWay::Rewritten;
        if (s.WriteNewVersion([&](VerdataOutput& out) { return content.Write(now, out); }) &&
            outcome.result == VerdataResult::Written)
            outcome.notes.push_back({Said::Completed, content.Completed()});
    });
}

}  // namespace tess
