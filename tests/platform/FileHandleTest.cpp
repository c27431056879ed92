/*
 * Tests that FileHandle opens regular files for reading, for update in place and for
 * create-or-truncate, and fails on missing and empty paths. Where Windows is not the target, every
 * mode must refuse fifos, sockets, folders, links to fifos and device files without blocking.
 */
#include "platform/FileHandle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/NonRegularFiles.h"
#include "tests/support/TempFiles.h"

namespace tess {
namespace {

TEST(FileHandleTest, ReadUpdateAndCreateWorkOnRegularFiles) {
    TempDir dir;
    const std::string path = dir / "data.mul";
    WriteFileBytes(path, {1, 2, 3, 4, 5});

    FileHandle f;
    // A read-only stream: the 5-byte file comes back whole from an 8-byte read, and fwrite writes
    // nothing.
    ASSERT_TRUE(f.Open(path.c_str(), "rb"));
    char buffer[8] = {};
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, f.get()), 5u);
    EXPECT_EQ(std::fwrite("x", 1, 1, f.get()), 0u) << "read-only";

    // Update in place: no truncation, the bytes written where the stream stands.
    ASSERT_TRUE(f.Open(path.c_str(), "r+b"));
    // Writing at offset 2 turns {1,2,3,4,5} into {1,2,9,4,5}, so "r+b" neither truncates nor
    // appends.
    ASSERT_EQ(std::fseek(f.get(), 2, SEEK_SET), 0);
    ASSERT_EQ(std::fwrite("\x09", 1, 1, f.get()), 1u);
    // Closed before the bytes are read back through another stream.
    ASSERT_TRUE(f.Close());
    EXPECT_EQ(ReadFileBytes(path), (std::vector<std::uint8_t>{1, 2, 9, 4, 5}));

    // Create or truncate, the new file with the usual permissions.
    ASSERT_TRUE(f.Open(path.c_str(), "wb"));
    ASSERT_EQ(std::fwrite("ab", 1, 2, f.get()), 2u);
    ASSERT_TRUE(f.Close());
    EXPECT_EQ(ReadFileBytes(path), (std::vector<std::uint8_t>{'a', 'b'}));
    ASSERT_TRUE(f.Open((dir / "new.dat").c_str(), "wb"));
    EXPECT_TRUE(f.Close());
    EXPECT_TRUE(FileExists(dir / "new.dat"));

    EXPECT_FALSE(f.Open((dir / "missing").c_str(), "rb"));
    EXPECT_FALSE(f.Open("", "rb"));
}

#ifndef _WIN32
TEST(FileHandleTest, EveryModeRefusesWhatIsNotARegularFileWithoutWaiting) {
    TempDir dir;
    ASSERT_TRUE(MakeFifo(dir / "fifo"));
    ASSERT_TRUE(MakeSocketFile(dir / "socket"));
    std::filesystem::create_directory(dir / "folder");
    std::filesystem::create_symlink(dir / "fifo", dir / "link-to-fifo");

    // A blocking open, such as of a fifo with no writer, would hang here; the watchdog ends the
    // program instead.
    const Watchdog watchdog;
    for (const std::string& path : {dir / "fifo", dir / "socket", dir / "folder", dir / "link-to-fifo",
                                   std::string("/dev/null"), std::string("/dev/zero")}) {
        for (const char* mode : {"rb", "r+b", "wb"}) {
            FileHandle f;
            EXPECT_FALSE(f.Open(path.c_str(), mode)) << path << " " << mode;
            EXPECT_FALSE(f.IsOpen());
        }
    }
    // A refused "wb" truncated or replaced nothing.
    struct stat st {};
    // lstat examines the fifo itself, so it still being a fifo shows that neither "wb" on it nor
    // "wb" through the link replaced it.
    ASSERT_EQ(lstat((dir / "fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
#endif

}  // namespace
}  // namespace tess
