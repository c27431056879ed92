// Every file tessarol-cli writes, under real faults: a full disk, read-only files,
// FIFOs and folders in the way, symbolic links. The tool runs in its own process
// on a demo data set made once for the suite.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/BmpFile.h"
#include "sample/SampleData.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/FileState.h"
#include "tests/support/TempFiles.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#endif

namespace tess {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class FileSafety : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        set_ = new TempDir;
        std::string error;
        ASSERT_TRUE(WriteSampleDataSet(set_->Folder(), &error)) << error;
    }
    static void TearDownTestSuite() {
        delete set_;
        set_ = nullptr;
    }
    void SetUp() override {
        // A bitmap to encode: 40 x 30, a red block on white.
        Bitmap picture(40, 30, PixelFormat::Bits24);
        for (int y = 5; y < 25; ++y)
            for (int x = 8; x < 30; ++x) picture.SetPixel(x, y, Rgb(200, 30, 30));
        ASSERT_TRUE(WriteBmpFile(picture, scratch_ / "in.bmp"));
    }

    CliResult Cli(const std::vector<std::string>& args) { return RunCli(set_->Folder(), args, scratch_); }

    static TempDir* set_;
    TempDir scratch_;
};

TempDir* FileSafety::set_ = nullptr;

constexpr const char* kTile = "10753";  // a tile with a picture in ART.MUL

// The writers of the tool, each writing to `out`.
struct Writer {
    const char* what;
    std::vector<std::string> (*args)(const std::string& in, const std::string& out);
    std::string cannotCreate;  // the message for a target that may not be replaced
    std::string cannotWrite;   // the message for a write that failed
};

std::vector<Writer> Writers(const std::string& out) {
    return {
        {"bmp export", [](const std::string&, const std::string& o) { return std::vector<std::string>{"art", "export", kTile, o}; },
         "ERROR: Cannot create file " + out + "\n", "ERROR: Cannot write file " + out + "; nothing was saved\n"},
        {"png export",
         [](const std::string&, const std::string& o) { return std::vector<std::string>{"art", "export", kTile, o, "--format", "png"}; },
         "ERROR: Cannot create file " + out + "\n", "ERROR: Cannot write file " + out + "; nothing was saved\n"},
        {"dat encode", [](const std::string& in, const std::string& o) { return std::vector<std::string>{"art", "encode", in, o}; },
         "ERROR: cannot create file\n", "ERROR: cannot write file; nothing was saved\n"},
    };
}

TEST_F(FileSafety, SampleRefusesAFolderHoldingDataFilesUnlessForced) {
    const Bytes mine{'m', 'i', 'n', 'e'};
    for (const char* name : sample::kDataFileNames) {
        SCOPED_TRACE(name);
        const std::string dir = scratch_ / name;  // a folder per case
        fs::create_directory(dir);
        WriteFileBytes(dir + "/" + name, mine);
        const CliResult r = Cli({"sample", dir});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "tessarol-cli: " + dir + " already holds " + name +
                             "; nothing was written (--force replaces the data set)\n");
        EXPECT_EQ(Listing(dir), std::vector<std::string>{name});
        EXPECT_EQ(ReadFileBytes(dir + "/" + name), mine);
    }

    const std::string dir = scratch_ / "fileloc.cfg";
    const CliResult forced = Cli({"sample", dir, "--force"});
    ASSERT_EQ(forced.code, 0) << forced.err;
    for (const char* name : sample::kDataFileNames)
        EXPECT_TRUE(ReadFileBytes(dir + "/" + name) == ReadFileBytes(set_->Folder() + name)) << name;
    EXPECT_EQ(Listing(dir).size(), sample::kDataFileNames.size());
}

// A picture of width 0 (patched in from a DAT file) has nothing to save.
TEST_F(FileSafety, APictureWithoutPixelsExportsAsNoPicture) {
    const std::string set = scratch_ / "set";
    fs::copy(set_->Folder(), set);
    // header 255, width 0, height 1, lineStart 0, one end-of-line marker
    WriteFileBytes(scratch_ / "zero.dat", {0xFF, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(RunCli(set, {"art", "patch", "5", scratch_ / "zero.dat"}, scratch_).code, 0);
    for (const char* format : {"bmp", "png"}) {
        const std::string out = scratch_ / (std::string("five.") + format);
        const CliResult r = RunCli(set, {"art", "export", "5", out, "--from", "verdata", "--format", format}, scratch_);
        EXPECT_EQ(r.code, 1) << format;
        EXPECT_EQ(r.err, "tessarol-cli: tile 5: no picture\n") << format;
        EXPECT_FALSE(FileExists(out)) << format;
    }
}

#ifndef _WIN32

// A read-only file, a FIFO or a folder where the file would go: refused at once,
// left as it was.
TEST_F(FileSafety, TargetsThatAreNotFilesWeMayWriteAreRefused) {
    const std::string out = scratch_ / "out";
    const Bytes old{'o', 'l', 'd'};
    for (const Writer& w : Writers(out)) {
        for (const char* kind : {"read-only", "fifo", "folder"}) {
            SCOPED_TRACE(testing::Message() << w.what << ", " << kind);
            const std::string k = kind;
            if (k == "read-only") {
                WriteFileBytes(out, old);
                chmod(out.c_str(), 0444);
            } else if (k == "fifo") {
                ASSERT_EQ(mkfifo(out.c_str(), 0644), 0);
            } else {
                fs::create_directory(out);
            }
            const mode_t mode = ModeOf(out);

            const CliResult r = Cli(w.args(scratch_ / "in.bmp", out));
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.err, w.cannotCreate);
            EXPECT_EQ(ModeOf(out), mode);
            if (k == "read-only") {
                EXPECT_EQ(ReadFileBytes(out), old);
            }
            fs::remove(out);
            EXPECT_EQ(Listing(scratch_.Folder()), (std::vector<std::string>{"err.txt", "in.bmp", "out.txt"}));
        }
    }
}

// A VERDATA.MUL that the user made read-only is written by no writer, the superuser
// included: each says so with exit 1 and leaves the file, its mode and the folder as
// they were. Through a link, the read-only file it points to counts.
TEST_F(FileSafety, AReadOnlyVerdataIsWrittenByNoWriter) {
    for (const bool linked : {false, true}) {
        const std::string dir = scratch_ / (linked ? "linked" : "set");
        fs::create_directory(dir);
        for (const char* name : {"fileloc.cfg", "ART.MUL", "ARTIDX.MUL", "TILEDATA.MUL", "VERDATA.MUL", "animdata.mul"})
            fs::copy_file(set_->Folder() + name, dir + "/" + name);
        std::string verdata = dir + "/VERDATA.MUL";
        if (linked) {
            fs::create_directory(dir + "/real");
            fs::rename(verdata, dir + "/real/VERDATA.MUL");
            fs::create_symlink("real/VERDATA.MUL", verdata);
            verdata = dir + "/real/VERDATA.MUL";
        }
        ASSERT_EQ(chmod(verdata.c_str(), 0444), 0);
        const Bytes old = ReadFileBytes(verdata);
        const std::vector<std::string> files = Listing(dir);
        struct Case {
            const char* what;
            std::vector<std::string> args;
            const char* said;
        };
        const Case cases[] = {
            {"art patch", {"art", "patch", "7", scratch_ / "in.bmp"}, "ERROR: VERDATA.MUL is read-only; VERDATA.MUL is unchanged\n"},
            {"anim rebuild", {"anim", "100", "--new"}, "ERROR: VERDATA.MUL is read-only; VERDATA.MUL is unchanged\n"},
            {"anim in place",
             {"anim", std::to_string(sample::kBallTile), "--set", "delay=2"},
             "ERROR: VERDATA.MUL is read-only; VERDATA.MUL is unchanged\n"},
            {"compact", {"verdata", "compact"}, "ERROR: VERDATA.MUL is read-only; VERDATA.MUL is unchanged\n"},
            {"revert", {"verdata", "revert", "2"}, "ERROR: VERDATA.MUL is read-only; VERDATA.MUL is unchanged\n"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (linked ? " through a link" : ""));
            const CliResult r = RunCli(dir, c.args, scratch_);
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.err, c.said);
            EXPECT_EQ(r.out, "");
            EXPECT_TRUE(ReadFileBytes(verdata) == old);
            EXPECT_EQ(ModeOf(verdata) & 0777, 0444u);
            EXPECT_EQ(Listing(dir), files);
        }
    }
}

// Through a symbolic link the file it points to is replaced; the link stays, and
// the file keeps its permission bits.
TEST_F(FileSafety, LinksAreWrittenThroughAndPermissionsKept) {
    fs::create_directory(scratch_ / "real");
    const std::string real = scratch_ / "real/picture", link = scratch_ / "link";
    fs::create_symlink(real, link);
    for (const Writer& w : Writers(link)) {
        SCOPED_TRACE(w.what);
        WriteFileBytes(real, {'o', 'l', 'd'});
        ASSERT_EQ(chmod(real.c_str(), 0640), 0);

        const CliResult r = Cli(w.args(scratch_ / "in.bmp", link));
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(S_ISLNK(ModeOf(link)));
        EXPECT_GT(ReadFileBytes(real).size(), 3u);
        EXPECT_EQ(ModeOf(real) & 07777, 0640u);
        EXPECT_EQ(Listing(scratch_ / "real"), std::vector<std::string>{"picture"});
    }
}

#endif

#ifdef __linux__

// Mounts need a mount namespace of the test's own, so that nothing is left mounted
// if the test dies: as root that is all it takes; otherwise a user namespace in
// which we are root, as `unshare -rm` makes. Empty when it worked, else why not.
std::string EnterOwnMountNamespace() {
    static const std::string why = []() -> std::string {
        if (unshare(CLONE_NEWNS) != 0) {
            const uid_t uid = geteuid();
            const gid_t gid = getegid();
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                return std::string("no mount namespace of our own: ") + std::strerror(errno);
            const auto put = [](const char* file, const std::string& text) {
                const int fd = open(file, O_WRONLY);
                const bool ok = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
                if (fd >= 0) close(fd);
                return ok;
            };
            if (!put("/proc/self/setgroups", "deny") || !put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
                !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
                return "cannot map our user into a new user namespace";
        }
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("cannot make our mounts private: ") + std::strerror(errno);
        return {};
    }();
    return why;
}

// A tmpfs of `bytes` at a folder of its own: a disk that really fills up.
class SmallDisk {
public:
    explicit SmallDisk(std::size_t bytes) {
        error_ = EnterOwnMountNamespace();
        const std::string options = "size=" + std::to_string(bytes);
        if (error_.empty() && mount("tmpfs", path_.Folder().c_str(), "tmpfs", 0, options.c_str()) != 0)
            error_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        mounted_ = error_.empty();
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    ~SmallDisk() {
        if (mounted_) umount2(path_.Folder().c_str(), MNT_DETACH);
    }

    const std::string& Unavailable() const { return error_; }
    std::string operator/(const std::string& name) const { return path_ / name; }

    // Takes every free byte with a file "filler".
    void Fill() const {
        std::FILE* f = std::fopen((path_ / "filler").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::vector<char> block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
        }
        std::fclose(f);
    }

private:
    TempDir path_;
    std::string error_;
    bool mounted_ = false;
};

// On a full disk every writer fails with exit 1, says so, and leaves what was
// there: the old file whole, or no file at all.
TEST_F(FileSafety, OnAFullDiskEveryWriteFailsAndKeepsTheOldFile) {
    for (const bool existing : {false, true}) {
        SmallDisk disk(256 << 10);
        if (!disk.Unavailable().empty()) GTEST_SKIP() << "no full disk can be made here: " << disk.Unavailable();
        const std::string out = disk / "out";
        for (const Writer& w : Writers(out)) {
            SCOPED_TRACE(testing::Message() << w.what << (existing ? " over a good file" : ""));
            const Bytes old(2000, 0x42);
            if (existing) WriteFileBytes(out, old);
            disk.Fill();

            const CliResult r = Cli(w.args(scratch_ / "in.bmp", out));
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.err, w.cannotWrite);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(Listing(disk / ""), (existing ? std::vector<std::string>{"filler", "out"} : std::vector<std::string>{"filler"}));
            if (existing) {
                EXPECT_TRUE(ReadFileBytes(out) == old);
            }
            fs::remove(disk / "filler");
            fs::remove(out);
        }
    }
}

// A PNG file is whole when it starts with the signature and ends with the IEND chunk.
bool IsWholePng(const Bytes& b) {
    static const Bytes kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static const Bytes kEnd{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    return b.size() > kSignature.size() + kEnd.size() && std::equal(kSignature.begin(), kSignature.end(), b.begin()) &&
           std::equal(kEnd.begin(), kEnd.end(), b.end() - static_cast<std::ptrdiff_t>(kEnd.size()));
}

// On one core and on several: each worker keeps the files it had written whole.
TEST_F(FileSafety, ExportAllStopsAtAFullDiskLeavingOnlyWholeFiles) {
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        SmallDisk disk(1 << 20);
        if (!disk.Unavailable().empty()) GTEST_SKIP() << "no full disk can be made here: " << disk.Unavailable();
        const CliResult r = Cli({"art", "export", "all", disk / "all", "--format", "png", "--jobs", jobs});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        const std::vector<std::string> files = Listing(disk / "all");
        ASSERT_FALSE(files.empty());
        // The message names the file that failed and how many were written before it.
        EXPECT_NE(r.err.find("tessarol-cli: Cannot write file " + (disk / "all/")), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("; nothing was saved (" + std::to_string(files.size()) + " written before it)\n"),
                  std::string::npos)
            << r.err;
        for (const std::string& name : files) {
            EXPECT_EQ(name.size(), 9u) << name;  // NNNNN.png: no temporary left
            EXPECT_TRUE(IsWholePng(ReadFileBytes(disk / ("all/" + name)))) << name;
        }
    }
}

// An export that fails before it has written a picture whole leaves no folder it made.
TEST_F(FileSafety, AFailedExportLeavesNoFolderItMade) {
    SmallDisk disk(256 << 10);
    if (!disk.Unavailable().empty()) GTEST_SKIP() << "no full disk can be made here: " << disk.Unavailable();
    disk.Fill();
    const CliResult r = Cli({"art", "export", "all", disk / "fresh"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(Listing(disk / ""), std::vector<std::string>{"filler"});
}

// The demo set is written whole or not at all: a full disk while --force writes a
// new set over an old one leaves the old set as it was.
TEST_F(FileSafety, AFailedSampleLeavesTheOldSetWhole) {
    SmallDisk disk(64 << 20);
    if (!disk.Unavailable().empty()) GTEST_SKIP() << "no full disk can be made here: " << disk.Unavailable();
    const std::string dir = disk / "set";
    fs::copy(set_->Folder(), dir);
    WriteFileBytes(dir + "/TILEDATA.MUL", Bytes(1000, 0x17));  // an old set that differs from the new

    const CliResult r = Cli({"sample", dir, "--force"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "tessarol-cli: cannot write " + dir + "/ART.MUL; no file of the set was written\n");
    EXPECT_EQ(Listing(dir).size(), sample::kDataFileNames.size());
    EXPECT_EQ(ReadFileBytes(dir + "/TILEDATA.MUL"), Bytes(1000, 0x17));
    for (const char* name : {"ART.MUL", "ARTIDX.MUL", "VERDATA.MUL", "animdata.mul", "fileloc.cfg"})
        EXPECT_TRUE(ReadFileBytes(dir + "/" + name) == ReadFileBytes(set_->Folder() + name)) << name;
}

// The writers of VERDATA.MUL on a full disk: animation patches the rebuild way and the
// in-place way (whose staging file needs room too), compact and revert fail with exit
// 1, and VERDATA.MUL stays as it was.
TEST_F(FileSafety, VerdataWritersOnAFullDiskKeepVerdata) {
    SmallDisk disk(4 << 20);
    if (!disk.Unavailable().empty()) GTEST_SKIP() << "no full disk can be made here: " << disk.Unavailable();
    const std::string dir = disk / "set";
    fs::create_directory(dir);
    for (const char* name : {"VERDATA.MUL", "animdata.mul"}) fs::copy_file(set_->Folder() + name, dir + "/" + name);
    const std::string config = set_->Folder() + "ART.MUL\n" + set_->Folder() + "ARTIDX.MUL\n" + set_->Folder() +
                               "TILEDATA.MUL\nVERDATA.MUL\nanimdata.mul\n";
    WriteFileBytes(dir + "/fileloc.cfg", Bytes(config.begin(), config.end()));
    const Bytes verdata = ReadFileBytes(dir + "/VERDATA.MUL");
    const std::vector<std::string> files = Listing(dir);
    disk.Fill();
    struct Case {
        const char* way;
        std::vector<std::string> args;
    };
    for (const Case& c : {Case{"rebuild", {"anim", "100", "--new"}},
                          Case{"in place", {"anim", std::to_string(sample::kBallTile), "--set", "delay=2"}},
                          Case{"compact", {"verdata", "compact"}}, Case{"revert", {"verdata", "revert", "2"}}}) {
        SCOPED_TRACE(c.way);
        const CliResult r = RunCli(dir, c.args, scratch_);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with("ERROR: ") && r.err.ends_with("VERDATA.MUL is unchanged\n")) << r.err;
        EXPECT_TRUE(ReadFileBytes(dir + "/VERDATA.MUL") == verdata);
        EXPECT_EQ(Listing(dir), files);
    }
}

#endif

}  // namespace
}  // namespace tess
