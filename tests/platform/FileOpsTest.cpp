/*
 * Tests the platform file layer. FolderOf splits paths on either separator, the system FileOps
 * write, replace and report failures, and ResolveLinks follows symbolic links. WriterLock is
 * checked against a lock held by a forked child and for nesting within this process.
 * IdentityOfFile must tell files apart by the file itself rather than by path. FolderIsLocked
 * probes the lock from outside with flock on the folder, and Names lists a folder to show that no
 * lock file is left.
 */
#include "platform/FileOps.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileLock.h"
#include "tests/support/ChildHolder.h"
#include "tests/support/TempFiles.h"

namespace tess {
namespace {

TEST(FolderOf, KeepsEverythingUpToTheLastSeparator) {
    // Both '/' and '\' count as separators, so the mixed path keeps "data/sub\"; with no separator
    // the folder is empty.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/games/client/VERDATA.MUL", "/games/client/"},
        {"C:\\games\\client\\VERDATA.MUL", "C:\\games\\client\\"},
        {"data/sub\\VERDATA.MUL", "data/sub\\"},
        {"VERDATA.MUL", ""},
        {"", ""},
    };
    for (const auto& [path, folder] : cases) EXPECT_EQ(FolderOf(path), folder) << path;
}

TEST(SystemFileOps, ReplaceSwapsTheFileAndKeepsCopiedPermissions) {
    TempDir dir;
    FileOps& ops = SystemFileOps();
    WriteFileBytes(dir / "old", {1, 2, 3});
    // A mode other than the new file's default, so the copy is visible at the end, where only the
    // permission bits are compared.
    ASSERT_EQ(chmod((dir / "old").c_str(), 0640), 0);

    std::FILE* f = ops.Open(dir / "new", "wb");
    ASSERT_NE(f, nullptr);
    const std::uint8_t bytes[] = {9, 8};
    EXPECT_TRUE(ops.Write(f, bytes, sizeof bytes));
    // A zero-length write succeeds.
    EXPECT_TRUE(ops.Write(f, bytes, 0));
    // Permissions go onto the new file's open stream before Replace puts it in place of the old.
    EXPECT_TRUE(ops.CopyPermissions(dir / "old", f));
    EXPECT_TRUE(ops.Flush(f));
    EXPECT_TRUE(ops.Sync(f));
    EXPECT_TRUE(ops.Close(f));

    EXPECT_TRUE(ops.Replace(dir / "new", dir / "old"));
    EXPECT_TRUE(ops.SyncFolder(dir.Folder()));
    EXPECT_EQ(ReadFileBytes(dir / "old"), (std::vector<std::uint8_t>{9, 8}));
    EXPECT_FALSE(FileExists(dir / "new"));
    struct stat st {};
    ASSERT_EQ(stat((dir / "old").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(SystemFileOps, FailuresAreReported) {
    TempDir dir;
    FileOps& ops = SystemFileOps();
    EXPECT_EQ(ops.Open("", "rb"), nullptr);
    EXPECT_EQ(ops.Open(dir.Folder(), "rb"), nullptr);  // a folder is no file, even where it opens for reading
    EXPECT_EQ(ops.Open(dir / "missing/x", "wb"), nullptr);
    EXPECT_FALSE(ops.Replace(dir / "missing", dir / "target"));
    EXPECT_FALSE(ops.SyncFolder(dir / "missing/"));
    EXPECT_FALSE(ops.Remove(dir / "missing"));
    std::FILE* f = ops.Open(dir / "file", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(ops.CopyPermissions(dir / "missing", f));
    EXPECT_TRUE(ops.Close(f));
    // The system ops report that Replace does not fail while a file is in use, the case
    // FaultyFileOps models with inUse.
    EXPECT_FALSE(ops.ReplaceFailsWhileInUse());
}

TEST(ResolveLinks, FollowsEveryLinkToTheFileAndLeavesOtherPathsAlone) {
    TempDir dir;
    WriteFileBytes(dir / "game.mul", {1});
    // A relative target is read against the link's own folder.
    ASSERT_EQ(symlink("game.mul", (dir / "relative").c_str()), 0);
    ASSERT_EQ(symlink((dir / "relative").c_str(), (dir / "chain").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (dir / "dangling").c_str()), 0);
    // A link to itself must end resolution rather than loop; the path comes back unchanged.
    ASSERT_EQ(symlink("loop", (dir / "loop").c_str()), 0);
    EXPECT_EQ(ResolveLinks(dir / "relative"), dir / "game.mul");
    EXPECT_EQ(ResolveLinks(dir / "chain"), dir / "game.mul");
    EXPECT_EQ(ResolveLinks(dir / "dangling"), dir / "nowhere");  // written where the link points
    EXPECT_EQ(ResolveLinks(dir / "loop"), dir / "loop");
    EXPECT_EQ(ResolveLinks(dir / "game.mul"), dir / "game.mul");
    EXPECT_EQ(ResolveLinks(dir / "new"), dir / "new");
}

// True when a lock of the folder on a descriptor of its own fails for being held:
// what any other writer would meet.
bool FolderIsLocked(const std::string& folder) {
    // A fresh descriptor: flock locks on separate open descriptions conflict even within one
    // process, so this also sees this process's own lock.
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    // Non-blocking; only a refusal for being held counts, so any other error reads as unlocked.
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return locked;
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WriterLock, AnotherProcessWaitsUntilTheHolderEndsHoweverItEnds) {
    TempDir dir;
    WriteFileBytes(dir / "VERDATA.MUL", {1});
    // The holder ends once normally and once by SIGKILL. Either way its lock must be free
    // afterwards. Each iteration's lock is gone before the next child forks.
    for (const bool crash : {false, true}) {
        SCOPED_TRACE(crash ? "holder killed" : "holder ends");
        LockHolder other({dir / "VERDATA.MUL"});
        ASSERT_TRUE(other.holding());
        {
            // Held elsewhere, so waiting 30 ms gives Busy. The scope drops the refused lock before
            // the holder ends.
            const WriterLock refused = WriterLock::ForFiles({dir / "VERDATA.MUL"}, std::chrono::milliseconds(30));
            EXPECT_EQ(refused.status(), WriterLock::Status::Busy);
            EXPECT_FALSE(refused.MayWrite());
        }
        crash ? other.Kill() : other.Release();
        // With the holder gone, a zero wait must succeed at once.
        const WriterLock mine = WriterLock::ForFiles({dir / "VERDATA.MUL"}, std::chrono::milliseconds(0));
        EXPECT_EQ(mine.status(), WriterLock::Status::Held);
        EXPECT_TRUE(FolderIsLocked(dir.Folder()));
    }
    EXPECT_FALSE(FolderIsLocked(dir.Folder()));
    EXPECT_EQ(Names(dir.Folder()), std::vector<std::string>{"VERDATA.MUL"}) << "no lock file is left";
}

// A file reached through a link is locked in its own folder too, so writers that name
// it by different paths still take turns.
TEST(WriterLock, CoversTheFolderOfALinksTarget) {
    // The real file is in games and the link to it in config; the holder locks by the real path.
    TempDir games, config;
    WriteFileBytes(games / "VERDATA.MUL", {1});
    ASSERT_EQ(symlink((games / "VERDATA.MUL").c_str(), (config / "VERDATA.MUL").c_str()), 0);
    LockHolder other({games / "VERDATA.MUL"});
    ASSERT_TRUE(other.holding());
    EXPECT_EQ(WriterLock::ForFiles({config / "VERDATA.MUL"}, std::chrono::milliseconds(30)).status(),
              WriterLock::Status::Busy);
    EXPECT_FALSE(FolderIsLocked(config.Folder())) << "a writer that gives up keeps nothing locked";
    other.Release();
    const WriterLock mine = WriterLock::ForFiles({config / "VERDATA.MUL"}, std::chrono::milliseconds(0));
    EXPECT_TRUE(mine.Exclusive());
    EXPECT_TRUE(FolderIsLocked(config.Folder()));
    EXPECT_TRUE(FolderIsLocked(games.Folder()));
}

// A routine that locks what its caller holds goes on at once; the folder stays
// locked until the last holder in the process lets go.
TEST(WriterLock, NestsWithinOneProcess) {
    TempDir dir;
    // Two files in one folder, taken with the default wait.
    std::optional<WriterLock> outer = WriterLock::ForFiles({dir / "TILEDATA.MUL", dir / "VERDATA.MUL"});
    ASSERT_TRUE(outer->Exclusive());
    {
        // This process already holds the folder, so a zero wait still succeeds.
        const WriterLock inner = WriterLock::ForFiles({dir / "VERDATA.MUL"}, std::chrono::milliseconds(0));
        EXPECT_TRUE(inner.Exclusive());
    }
    EXPECT_TRUE(FolderIsLocked(dir.Folder()));
    // Moving and then destroying the moved-from lock must not unlock the folder; only assigning an
    // empty WriterLock releases it.
    WriterLock moved = std::move(*outer);
    outer.reset();
    EXPECT_TRUE(FolderIsLocked(dir.Folder()));
    moved = WriterLock();
    EXPECT_FALSE(FolderIsLocked(dir.Folder()));
}

TEST(IdentityOfFile, NamesOneFileWhateverPathReachesIt) {
    TempDir dir;
    WriteFileBytes(dir / "a", {1});
    WriteFileBytes(dir / "b", {1});
    ASSERT_EQ(symlink("a", (dir / "soft").c_str()), 0);
    ASSERT_EQ(link((dir / "a").c_str(), (dir / "hard").c_str()), 0);
    // Empty for a missing file or empty path. The symbolic link, the hard link and a path through
    // "./" all give a's identity, while b, with the same content, differs.
    const auto a = IdentityOfFile(dir / "a");
    ASSERT_TRUE(a);
    EXPECT_EQ(IdentityOfFile(dir / "soft"), a);
    EXPECT_EQ(IdentityOfFile(dir / "hard"), a);
    EXPECT_EQ(IdentityOfFile(dir.Folder() + "./a"), a);
    EXPECT_NE(IdentityOfFile(dir / "b"), a);
    EXPECT_FALSE(IdentityOfFile(dir / "missing"));
    EXPECT_FALSE(IdentityOfFile(""));
}

}  // namespace
}  // namespace tess
