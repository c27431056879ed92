// verdata list, check, extract, compact and revert, run as a user runs them on the
// demo data set, each writer on a data set of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "sample/SampleData.h"
#include "tests/cli/CliRunner.h"
#include "platform/FileHandle.h"
#include "tests/support/ChildHolder.h"
#include "tests/support/TempFiles.h"
#include "tests/support/VerdataImage.h"

namespace tess {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Splits text at each '\n' and drops the newline itself, so a trailing newline adds no empty last
// line: "a\nb\n" gives {"a", "b"}, and empty text gives no lines, which keeps the line count equal
// to the entry count.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        // With no newline left, find returns npos, substr takes the rest of the text, and at jumps
        // to the end so the loop stops.
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Each test gets a fresh set_ holding its own copy of the demo files, so writers such as compact
// and revert never change what another test sees; scratch_ receives exported and extracted files.
class VerdataCli : public testing::Test {
protected:
    // The demo set is drawn once; each test works on a copy of its own.
    static void SetUpTestSuite() {
        // Held through a pointer made here and deleted in TearDownTestSuite, so the demo folder
        // lives for the whole suite.
        demo_ = new TempDir;
        std::string error;
        ASSERT_TRUE(WriteSampleDataSet(demo_->Folder(), &error)) << error;
    }
    static void TearDownTestSuite() {
        delete demo_;
        demo_ = nullptr;
    }
    void SetUp() override {
        // Copies every name in sample::kDataFileNames into this test's folder before any command
        // runs.
        for (const char* name : sample::kDataFileNames) std::filesystem::copy_file(*demo_ / name, set_ / name);
    }
    // Runs the tool on this test's copy of the data set and returns its exit code, stdout and
    // stderr.
    CliResult Cli(const std::vector<std::string>& args) { return RunCli(set_.Folder(), args, scratch_); }
    Bytes Verdata() const { return ReadFileBytes(set_ / "VERDATA.MUL"); }

    // What the tool shows of the patches: each patched tile's picture, the animation
    // records of the patched blocks, the tile-data patch's record, the summary.
    std::vector<std::string> Shown(const std::string& tag) {
        std::vector<std::string> shown;
        const CliResult info = Cli({"info"});
        // Keeps info output only from the "patchedTiles" key onward, so the earlier fields take no
        // part in the before and after comparison.
        shown.push_back(info.out.substr(info.out.find("\"patchedTiles\"")));
        // Each exported BMP is stored as a string of its raw bytes, so the comparison covers every
        // pixel and header byte.
        for (const char* tile : {"2", "2000", "4700", "6000", "9000", "9500", "10500", "11000", "12000"}) {
            const std::string out = scratch_ / (tag + tile + ".bmp");
            EXPECT_EQ(Cli({"art", "export", tile, out, "--from", "verdata"}).code, 0) << tile;
            const Bytes bmp = ReadFileBytes(out);
            shown.emplace_back(bmp.begin(), bmp.end());
        }
        // Takes the anim output for tiles 16200 through 16223, 24 in all.
        for (int tile = 16200; tile < 16224; ++tile) shown.push_back(Cli({"anim", std::to_string(tile)}).out);
        shown.push_back(Cli({"tile", "7000"}).out);
        return shown;
    }

    static TempDir* demo_;
    TempDir set_, scratch_;
};

TempDir* VerdataCli::demo_ = nullptr;

TEST_F(VerdataCli, ListShowsEveryEntryAndWhichAreHidden) {
    const CliResult r = Cli({"verdata", "list"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto lines = Lines(r.out);
    const auto entries = image::EntriesOf(Verdata()).value();
    ASSERT_EQ(lines.size(), entries.size());
    // Entry 0 is checked field by field: it is tile 2's 44 by 44 picture, 2472 bytes long at
    // offset 304.
    EXPECT_EQ(lines[0], "{\"index\":0,\"fileId\":4,\"blockId\":16386,\"tile\":2,\"offset\":304,\"length\":2472,"
                        "\"extra\":1,\"live\":true,\"width\":44,\"height\":44}");
    std::vector<std::size_t> hidden;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (Has(lines[i], "\"live\":false")) hidden.push_back(i);
    EXPECT_EQ(hidden, (std::vector<std::size_t>{5, 12}));  // tile 9500's first picture, block 2026's first patch
    EXPECT_FALSE(Has(lines[10], "\"tile\""));  // an animation entry has no tile
    EXPECT_TRUE(Has(lines[9], "\"tile\":7000"));

    // On the unchanged demo set, check exits 0 and prints nothing.
    const CliResult check = Cli({"verdata", "check"});
    EXPECT_EQ(check.code, 0) << check.out;
    EXPECT_EQ(check.out, "");
}

TEST_F(VerdataCli, ExtractWritesTheEntryAsDatBinOrThePictureShown) {
    const Bytes file = Verdata();
    const auto entries = image::EntriesOf(file).value();
    // Slices entry i from the file by its offset and length: entry 0 yields bytes 304 through
    // 2775.
    const auto bytesOf = [&](std::size_t i) {
        return Bytes(file.begin() + entries[i].offset, file.begin() + entries[i].offset + entries[i].length);
    };
    ASSERT_EQ(Cli({"verdata", "extract", "0", scratch_ / "a.dat"}).code, 0);
    EXPECT_EQ(ReadFileBytes(scratch_ / "a.dat"), bytesOf(0));
    ASSERT_EQ(Cli({"verdata", "extract", "10", scratch_ / "anim.bin"}).code, 0);
    EXPECT_EQ(ReadFileBytes(scratch_ / "anim.bin"), bytesOf(10));
    // The picture as the tool's export shows tile 2's patched picture.
    ASSERT_EQ(Cli({"verdata", "extract", "0", scratch_ / "a.bmp"}).code, 0);
    ASSERT_EQ(Cli({"art", "export", "2", scratch_ / "b.bmp", "--from", "verdata"}).code, 0);
    EXPECT_EQ(ReadFileBytes(scratch_ / "a.bmp"), ReadFileBytes(scratch_ / "b.bmp"));
    // For PNG output only success is checked.
    ASSERT_EQ(Cli({"verdata", "extract", "0", scratch_ / "a.png"}).code, 0);

    struct Refusal {
        std::vector<std::string> args;
        int code;
    };
    // Code 1 marks an entry index that does not exist or an entry that cannot be written in the
    // requested form. Code 2 marks an unknown extension or a negative index. No case may leave an
    // output file behind.
    for (const Refusal& r : std::vector<Refusal>{{{"15", scratch_ / "x.bin"}, 1},   // one beyond the last entry
                                                 {{"10", scratch_ / "x.dat"}, 1},   // an animation entry is no picture
                                                 {{"10", scratch_ / "x.png"}, 1},
                                                 {{"0", scratch_ / "x.txt"}, 2},
                                                 {{"-1", scratch_ / "x.bin"}, 2}}) {
        std::vector<std::string> args{"verdata", "extract"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        // Streams the index and path so a failure names its case.
        EXPECT_EQ(Cli(args).code, r.code) << r.args[0] << " " << r.args[1];
        EXPECT_FALSE(FileExists(r.args[1]));
    }
}

TEST_F(VerdataCli, CompactKeepsWhatTheToolShows) {
    const std::vector<std::string> before = Shown("before");
    const std::size_t oldSize = Verdata().size();

    const CliResult compact = Cli({"verdata", "compact"});
    ASSERT_EQ(compact.code, 0) << compact.err;
    // The two removed entries are the hidden ones at 5 and 12. With 15 entries at the start, 13
    // remain, and the file shrinks by exactly bytesSaved.
    EXPECT_EQ(compact.out, "{\"verdata\":\"replaced\",\"removedEntries\":2,\"bytesSaved\":2048,\"entries\":13,\"size\":" +
                               std::to_string(oldSize - 2048) + "}\n");
    // Pictures, animation records, the tile record and the summary must match byte for byte after
    // compaction.
    EXPECT_EQ(Shown("after"), before);
    EXPECT_EQ(Cli({"verdata", "check"}).code, 0);

    const Bytes compacted = Verdata();
    // A second compact still exits 0. It reports on stderr and leaves the file byte-identical.
    const CliResult again = Cli({"verdata", "compact"});
    EXPECT_EQ(again.code, 0);
    EXPECT_TRUE(Has(again.err, "nothing to remove"));
    EXPECT_EQ(Verdata(), compacted);
}

TEST_F(VerdataCli, RevertShowsTheEarlierPatchThenTheOriginal) {
    // Tile 9500 has two pictures and block 2026 two patches: the first ones show again.
    ASSERT_EQ(Cli({"verdata", "extract", "5", scratch_ / "hidden9500.bmp"}).code, 0);
    ASSERT_EQ(Cli({"verdata", "revert", "9500"}).code, 0);
    ASSERT_EQ(Cli({"art", "export", "9500", scratch_ / "reverted.bmp", "--from", "verdata"}).code, 0);
    EXPECT_EQ(ReadFileBytes(scratch_ / "reverted.bmp"), ReadFileBytes(scratch_ / "hidden9500.bmp"));
    // A second revert drops tile 9500's last patch. Info no longer names 9500, and the default
    // export then matches the art source.
    ASSERT_EQ(Cli({"verdata", "revert", "9500"}).code, 0);
    EXPECT_FALSE(Has(Cli({"info"}).out, "9500"));
    ASSERT_EQ(Cli({"art", "export", "9500", scratch_ / "shown.bmp"}).code, 0);
    ASSERT_EQ(Cli({"art", "export", "9500", scratch_ / "art.bmp", "--from", "art"}).code, 0);
    EXPECT_EQ(ReadFileBytes(scratch_ / "shown.bmp"), ReadFileBytes(scratch_ / "art.bmp"));

    // With --anim, the first revert brings back block 2026's earlier patch, so the record still
    // comes from verdata. The second revert falls back to animdata.
    ASSERT_EQ(Cli({"verdata", "revert", "--anim", "16210"}).code, 0);
    EXPECT_TRUE(Has(Cli({"anim", "16210"}).out, "\"from\":\"verdata\""));
    ASSERT_EQ(Cli({"verdata", "revert", "--anim", "16210"}).code, 0);
    EXPECT_TRUE(Has(Cli({"anim", "16210"}).out, "\"from\":\"animdata\""));

    const Bytes reverted = Verdata();
    // Once nothing is left, each revert fails with code 1 and "nothing to revert". The same goes
    // for tile 3, and the file stays unchanged.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"verdata", "revert", "9500"},
                                                 std::vector<std::string>{"verdata", "revert", "--anim", "16210"},
                                                 std::vector<std::string>{"verdata", "revert", "3"}}) {
        const CliResult r = Cli(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(Has(r.err, "nothing to revert")) << r.err;
    }
    EXPECT_EQ(Verdata(), reverted);
    // Tile 16385 is refused with code 2.
    EXPECT_EQ(Cli({"verdata", "revert", "16385"}).code, 2);
}

#ifndef _WIN32
// Another program reading VERDATA.MUL does not stop a compact: it lands, and the
// reader keeps the version it opened.
TEST_F(VerdataCli, CompactWhileAnotherProgramReadsVerdataLands) {
    TempDir copy;
    // Compacting a separate copy of the same set gives the bytes a successful compact should
    // produce.
    std::filesystem::copy(set_.Folder(), copy.Folder(), std::filesystem::copy_options::recursive |
                                                            std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(RunCli(copy.Folder(), {"verdata", "compact"}, scratch_).code, 0);
    const Bytes compacted = ReadFileBytes(copy / "VERDATA.MUL");

    const Bytes old = Verdata();
    // Holder is built on the same file and must report holding it. A reader handle in this process
    // also stays open across the compact.
    Holder holder(set_ / "VERDATA.MUL");
    ASSERT_TRUE(holder.holding());
    FileHandle reader;
    ASSERT_TRUE(reader.Open((set_ / "VERDATA.MUL").c_str(), "rb"));
    // The compact must still replace the file and print "replaced" while both are open.
    const CliResult r = Cli({"verdata", "compact"});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(Has(r.out, "\"verdata\":\"replaced\"")) << r.out;
    EXPECT_EQ(Verdata(), compacted);
    // No verdata.tmp may remain beside the replaced file.
    EXPECT_FALSE(FileExists(set_ / "verdata.tmp"));
    Bytes seen(old.size());
    // The reader still gets the old file's full length and contents through its handle, so the
    // compact did not rewrite the opened file in place.
    ASSERT_EQ(std::fread(seen.data(), 1, seen.size(), reader.get()), old.size());
    EXPECT_EQ(seen, old);
}
#endif

}  // namespace
}  // namespace tess
