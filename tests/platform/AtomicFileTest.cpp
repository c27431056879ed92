#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/FaultyFileOps.h"
#include "tests/support/FileState.h"
#include "tests/support/TempFiles.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tess {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const Bytes kOld{1, 2, 3, 4, 5, 6, 7, 8, 9};
const Bytes kNew{0xAA, 0xBB};

// Each file operation fails in turn, over a file that exists and one that does not:
// the target is then as it was and nothing else is left in the folder. Only a
// failed sync of the folder comes after the file is in place.
TEST(WriteWholeFile, EveryFailureLeavesTheOldFileAndNoTemporary) {
    for (const bool existing : {true, false}) {
        for (int o = 0; o < static_cast<int>(FileOp::Count); ++o) {
            const auto op = static_cast<FileOp>(o);
            SCOPED_TRACE(testing::Message() << FileOpName(op) << (existing ? " over a file" : " new file"));
            TempDir dir;
            if (existing) WriteFileBytes(dir / "target", kOld);
            FaultyFileOps ops;
            ops.FailAt(op, 1, true);

            const WriteStatus status = WriteWholeFile(dir / "target", kNew, ops);
            // A new file keeps the umask's bits; a whole-file write neither reads nor seeks.
            const bool unreached =
                (op == FileOp::CopyPermissions && !existing) || op == FileOp::Read || op == FileOp::Seek;
            if (op == FileOp::SyncFolder || unreached) {
                EXPECT_EQ(status, WriteStatus::Written);
                EXPECT_EQ(ReadFileBytes(dir / "target"), kNew);
                EXPECT_EQ(ops.Calls(op), unreached ? 0 : 1);
            } else {
                EXPECT_EQ(status, op == FileOp::Open ? WriteStatus::CannotCreate : WriteStatus::CannotWrite);
                EXPECT_EQ(FileExists(dir / "target"), existing);
                if (existing) {
                    EXPECT_EQ(ReadFileBytes(dir / "target"), kOld);
                }
            }
            EXPECT_EQ(Listing(dir.Folder()), (FileExists(dir / "target") ? std::vector<std::string>{"target"}
                                                                          : std::vector<std::string>{}));
        }
    }
}

TEST(WriteWholeFile, ReplacesWholeAndTakesLongNames) {
    TempDir dir;
    WriteFileBytes(dir / "a.bin", Bytes(5000, 7));
    EXPECT_EQ(WriteWholeFile(dir / "a.bin", kNew), WriteStatus::Written);
    EXPECT_EQ(ReadFileBytes(dir / "a.bin"), kNew);
    EXPECT_EQ(WriteWholeFile(dir / "empty", {}), WriteStatus::Written);
    EXPECT_TRUE(ReadFileBytes(dir / "empty").empty());
    // The temporary name must still fit where the target's name only just does.
    const std::string longName(250, 'n');
    EXPECT_EQ(WriteWholeFile(dir / longName, kNew), WriteStatus::Written);
    EXPECT_EQ(Listing(dir.Folder()), (std::vector<std::string>{"a.bin", "empty", longName}));
}

TEST(WriteWholeFile, MissingFolderCannotCreate) {
    TempDir dir;
    EXPECT_EQ(WriteWholeFile(dir / "missing/a.bin", kNew), WriteStatus::CannotCreate);
    EXPECT_TRUE(Listing(dir.Folder()).empty());
}

// A file system sync that counts its calls, and fails or is missing on request.
class TestDiskSync final : public FileSystemSync {
public:
    bool Supported() const override { return supported; }
    bool Sync(std::FILE* onIt) override {
        ++calls;
        return !fails && std::fflush(onIt) == 0;
    }
    bool supported = true;
    bool fails = false;
    int calls = 0;
};

// Three files, the first already there: a failure while writing or syncing any of
// them changes none; a failed rename takes back the new files already put in
// place and names the replaced ones.
TEST(WriteFileSet, AFailureLeavesNoHalfWrittenSet) {
    struct Case {
        const char* what;
        FileOp op;
        int call;
        bool diskSupported, diskFails;
        WriteStatus status;
        std::string failed;
        std::vector<std::string> replaced;
    };
    const std::vector<Case> cases{
        {"third write", FileOp::Write, 3, true, false, WriteStatus::CannotWrite, "c", {}},
        {"third create", FileOp::Open, 3, true, false, WriteStatus::CannotCreate, "c", {}},
        // Without a file system sync, files after the first sync as they are added, the first at the end.
        {"second file's sync", FileOp::Sync, 1, false, false, WriteStatus::CannotWrite, "b", {}},
        {"first file's sync", FileOp::Sync, 3, false, false, WriteStatus::CannotWrite, "a", {}},
        {"file system sync", FileOp::Count, 0, true, true, WriteStatus::CannotWrite, "a", {}},
        {"third rename", FileOp::Replace, 3, true, false, WriteStatus::CannotWrite, "c", {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteFileBytes(dir / "a", kOld);
        const Bytes b(300, 2), cBytes(40, 3);
        const std::vector<FileContent> files{{dir / "a", kNew}, {dir / "b", b}, {dir / "c", cBytes}};
        FaultyFileOps ops;
        ops.FailAt(c.op, c.call, false);
        TestDiskSync disk;
        disk.supported = c.diskSupported;
        disk.fails = c.diskFails;

        const FileSetResult result = WriteFileSet(files, ops, disk);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.failedPath, dir / c.failed);
        std::vector<std::string> replaced;
        for (const std::string& name : c.replaced) replaced.push_back(dir / name);
        EXPECT_EQ(result.replaced, replaced);
        EXPECT_EQ(ReadFileBytes(dir / "a"), replaced.empty() ? kOld : kNew);
        EXPECT_EQ(Listing(dir.Folder()), std::vector<std::string>{"a"});
    }
}

// Every file is on the disk before any rename: side by side through one sync of
// the file system, or each with its own where there is no such sync or the file
// lies elsewhere.
TEST(WriteFileSet, SyncsEveryFileBeforeTheRenames) {
    for (const bool supported : {true, false}) {
        SCOPED_TRACE(supported ? "file system sync" : "no file system sync");
        TempDir dir;
        fs::create_directory(dir / "elsewhere");
        const std::vector<FileContent> files{
            {dir / "a", kOld}, {dir / "b", kNew}, {dir / "c", kNew}, {dir / "elsewhere/d", kNew}};
        FaultyFileOps ops;
        TestDiskSync disk;
        disk.supported = supported;

        EXPECT_EQ(WriteFileSet(files, ops, disk).status, WriteStatus::Written);
        EXPECT_EQ(disk.calls, supported ? 1 : 0);
        EXPECT_EQ(ops.Calls(FileOp::Sync), supported ? 1 : 4);
        EXPECT_EQ(ReadFileBytes(dir / "a"), kOld);
        EXPECT_EQ(ReadFileBytes(dir / "elsewhere/d"), kNew);
    }
}

#ifndef _WIN32

// A link is written through to the file it finally points to and stays a link;
// a dangling one makes its file.
TEST(WriteWholeFile, WritesThroughSymbolicLinks) {
    TempDir dir;
    fs::create_directory(dir / "real");
    WriteFileBytes(dir / "real/tile.bmp", kOld);
    fs::create_symlink("real/tile.bmp", dir / "first");  // relative, through a second link
    fs::create_symlink(dir / "first", dir / "link");
    fs::create_symlink("real/new.bmp", dir / "dangling");

    EXPECT_EQ(WriteWholeFile(dir / "link", kNew), WriteStatus::Written);
    EXPECT_EQ(WriteWholeFile(dir / "dangling", kNew), WriteStatus::Written);

    for (const char* link : {"link", "first", "dangling"}) EXPECT_TRUE(S_ISLNK(ModeOf(dir / link))) << link;
    EXPECT_EQ(ReadFileBytes(dir / "real/tile.bmp"), kNew);
    EXPECT_EQ(ReadFileBytes(dir / "real/new.bmp"), kNew);
    EXPECT_EQ(Listing(dir / "real"), (std::vector<std::string>{"new.bmp", "tile.bmp"}));
}

TEST(WriteWholeFile, KeepsPermissionsAndGivesNewFilesTheUmask) {
    TempDir dir;
    for (const mode_t mode : {0600u, 0640u, 0604u, 0775u}) {
        WriteFileBytes(dir / "kept", kOld);
        ASSERT_EQ(chmod((dir / "kept").c_str(), mode), 0);
        EXPECT_EQ(WriteWholeFile(dir / "kept", kNew), WriteStatus::Written);
        EXPECT_EQ(ModeOf(dir / "kept") & 07777, mode) << std::oct << mode;
    }
    const mode_t before = umask(027);
    const WriteStatus status = WriteWholeFile(dir / "new", kNew);
    umask(before);
    EXPECT_EQ(status, WriteStatus::Written);
    EXPECT_EQ(ModeOf(dir / "new") & 07777, 0640u) << "0666 less the umask, not a temporary file's 0600";
}

// Targets that are not ours to replace are refused before anything is made, and
// stay exactly what they were. A FIFO must not block.
TEST(WriteWholeFile, RefusesReadOnlyFilesFoldersAndFifos) {
    TempDir dir;
    WriteFileBytes(dir / "read-only", kOld);
    ASSERT_EQ(chmod((dir / "read-only").c_str(), 0444), 0);
    fs::create_directory(dir / "folder");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    fs::create_symlink("read-only", dir / "link-to-read-only");

    for (const char* name : {"read-only", "folder", "fifo", "link-to-read-only"}) {
        SCOPED_TRACE(name);
        const mode_t mode = ModeOf(dir / name);
        EXPECT_EQ(WriteWholeFile(dir / name, kNew), WriteStatus::CannotCreate);
        EXPECT_EQ(ModeOf(dir / name), mode);
    }
    EXPECT_EQ(ReadFileBytes(dir / "read-only"), kOld);
    EXPECT_EQ(Listing(dir.Folder()), (std::vector<std::string>{"fifo", "folder", "link-to-read-only", "read-only"}));
}

// Root may write anything; what a user may not write must be refused for them even
// where the folder would let them rename over it.
class OtherUser : public ::testing::Test {
protected:
    static constexpr uid_t kNobody = 65534;
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
        ASSERT_EQ(chmod(dir.Folder().c_str(), 0777), 0);
    }
    // WriteWholeFile(path) run as kNobody in a child process.
    static WriteStatus WriteAsNobody(const std::string& path) {
        const pid_t child = fork();
        if (child == 0) {
            if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(99);
            _exit(static_cast<int>(WriteWholeFile(path, kNew)));
        }
        int status = 0;
        waitpid(child, &status, 0);
        return static_cast<WriteStatus>(WEXITSTATUS(status));
    }
    TempDir dir;
};

TEST_F(OtherUser, CannotReplaceAFileTheyMayNotWrite) {
    WriteFileBytes(dir / "roots", kOld);
    ASSERT_EQ(chmod((dir / "roots").c_str(), 0644), 0);
    EXPECT_EQ(WriteAsNobody(dir / "roots"), WriteStatus::CannotCreate);
    EXPECT_EQ(ReadFileBytes(dir / "roots"), kOld);
    EXPECT_EQ(Listing(dir.Folder()), std::vector<std::string>{"roots"});

    EXPECT_EQ(WriteAsNobody(dir / "theirs"), WriteStatus::Written);  // where they may, they can
}

TEST_F(OtherUser, AFileReplacedByRootKeepsItsOwner) {
    WriteFileBytes(dir / "theirs", kOld);
    ASSERT_EQ(chown((dir / "theirs").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod((dir / "theirs").c_str(), 0640), 0);
    EXPECT_EQ(WriteWholeFile(dir / "theirs", kNew), WriteStatus::Written);
    struct stat st {};
    ASSERT_EQ(stat((dir / "theirs").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNobody);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

#endif

}  // namespace
}  // namespace tess
