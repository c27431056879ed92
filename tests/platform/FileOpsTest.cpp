#include "platform/FileOps.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/TempFiles.h"

namespace tess {
namespace {

TEST(FolderOf, KeepsEverythingUpToTheLastSeparator) {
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
    ASSERT_EQ(chmod((dir / "old").c_str(), 0640), 0);

    std::FILE* f = ops.Open(dir / "new", "wb");
    ASSERT_NE(f, nullptr);
    const std::uint8_t bytes[] = {9, 8};
    EXPECT_TRUE(ops.Write(f, bytes, sizeof bytes));
    EXPECT_TRUE(ops.Write(f, bytes, 0));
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
    EXPECT_FALSE(ops.IsInUseByAnotherProcess(dir / "missing"));
    std::FILE* f = ops.Open(dir / "file", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(ops.CopyPermissions(dir / "missing", f));
    EXPECT_TRUE(ops.Close(f));
    EXPECT_FALSE(ops.ReplaceFailsWhileInUse());
}

TEST(ResolveLinks, FollowsEveryLinkToTheFileAndLeavesOtherPathsAlone) {
    TempDir dir;
    WriteFileBytes(dir / "game.mul", {1});
    ASSERT_EQ(symlink("game.mul", (dir / "relative").c_str()), 0);
    ASSERT_EQ(symlink((dir / "relative").c_str(), (dir / "chain").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (dir / "dangling").c_str()), 0);
    ASSERT_EQ(symlink("loop", (dir / "loop").c_str()), 0);
    EXPECT_EQ(ResolveLinks(dir / "relative"), dir / "game.mul");
    EXPECT_EQ(ResolveLinks(dir / "chain"), dir / "game.mul");
    EXPECT_EQ(ResolveLinks(dir / "dangling"), dir / "nowhere");  // written where the link points
    EXPECT_EQ(ResolveLinks(dir / "loop"), dir / "loop");
    EXPECT_EQ(ResolveLinks(dir / "game.mul"), dir / "game.mul");
    EXPECT_EQ(ResolveLinks(dir / "new"), dir / "new");
}

}  // namespace
}  // namespace tess
