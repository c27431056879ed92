// tessarol-cli anim on the demo data set, made once for the suite.

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "sample/SampleData.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/ChildHolder.h"
#include "tests/support/TempFiles.h"

namespace tess {
namespace {

// Fixture that makes the demo data set once per suite into the shared set_ and gives each test its
// own scratch_ directory. Subclasses and every test read set_ but must not change it, because
// later tests see the same files.
class AnimCliTest : public ::testing::Test {
protected:
    // Builds the data set by running the CLI's sample command from the current directory into
    // set_'s folder. A nonzero exit fails the suite set-up, and the CLI's stderr is shown with the
    // failure.
    static void SetUpTestSuite() {
        set_ = new TempDir;
        const CliResult r = RunCli(".", {"sample", set_->Folder()}, *set_);
        ASSERT_EQ(r.code, 0) << r.err;
    }
    // Resetting the pointer after the delete leaves no dangling value in the static once the suite
    // ends.
    static void TearDownTestSuite() {
        delete set_;
        set_ = nullptr;
    }
    // Runs the CLI with the shared data set folder as its directory, passing this test's scratch
    // directory along, so relative paths like none.gif resolve in the data set folder.
    CliResult Cli(const std::vector<std::string>& args) { return RunCli(set_->Folder(), args, scratch_); }

    // Shared by every test of the suite and of AnimSetCliTest; it is owned here and freed in
    // TearDownTestSuite.
    static TempDir* set_;
    // Created fresh for each test, so files written by one test are not seen by the next.
    TempDir scratch_;
};

// The static needs one definition outside the class; it stays null until SetUpTestSuite runs.
TempDir* AnimCliTest::set_ = nullptr;

// Joins count values from, from+step, ... with commas and no trailing comma. For example, Ints(7,
// 3, -1) gives "7,6,5" and Ints(0, 3, 0) gives "0,0,0". A count of 0 gives the empty string.
std::string Ints(int from, int count, int step = 1) {
    std::string s;
    for (int k = 0; k < count; ++k) s += (k ? "," : "") + std::to_string(from + k * step);
    return s;
}

// Checks the exact JSON line that anim N prints for tiles animated by animdata.mul, by a
// VERDATA.MUL patch, or not at all.
TEST_F(AnimCliTest, PrintsTheRecordThatLoadingTheTileGives) {
    using namespace sample;
    // firstFrameOffset and step describe the frames list. The frame for k is tile +
    // firstFrameOffset + k * step, which matches the offsets each case lists.
    struct Case {
        std::int32_t tile;
        const char* from;
        int count, delay;
        std::string offsets;  // the first `count`
        int firstFrameOffset, step;
    };
    const Case cases[] = {
        {kTorchTile, "animdata", 8, 1, Ints(0, 8), 0, 1},
        {kSpareTorchTile, "verdata", 8, 1, Ints(-8, 8), -8, 1},  // animated by its VERDATA.MUL block only
        {kFlagTile, "verdata", 8, 1, Ints(7, 8, -1), 7, -1},    // the patch plays it backwards
        {kBallTile, "verdata", 8, 1, Ints(0, 8), 0, 1},         // two patches of the block: the later wins
        {kPendulumTile, "animdata", 6, 2, Ints(-2, 6), -2, 1},
        {kWindmillTile + 1, "verdata", 0, 0, "", 0, 1},         // not animated, in the block patched for the spare torch
        {0, "animdata", 0, 0, "", 0, 1},
    };
    // Each case runs the CLI separately; the trace names the tile so a failure points to its case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        const CliResult r = Cli({"anim", std::to_string(c.tile)});
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.err, "");
        // The offsets array always has 64 entries, so the record's own count values are padded
        // with zeros. For example, count 8 gives 56 zeros, and count 0 gives 64 zeros.
        const std::string zeros = Ints(0, 64 - c.count, 0);
        // A comma joins the two parts only when both are non-empty. For count 0 the list is just
        // the zeros, with no leading comma.
        const std::string offsets = c.offsets + (c.offsets.empty() || zeros.empty() ? "" : ",") + zeros;
        // Block and slot are tile / 8 and tile % 8. For the flag case, offsets run 7 down to 0 and
        // the frames run tile+7 down to tile+0. For the pendulum, the frames run tile-2 up to
        // tile+3.
        EXPECT_EQ(r.out, "{\"tile\":" + std::to_string(c.tile) + ",\"block\":" + std::to_string(c.tile / 8) +
                             ",\"slot\":" + std::to_string(c.tile % 8) + ",\"from\":\"" + c.from + "\",\"count\":" +
                             std::to_string(c.count) + ",\"delay\":" + std::to_string(c.delay) + ",\"offsets\":[" + offsets +
                             "],\"frames\":[" + Ints(c.tile + c.firstFrameOffset, c.count, c.step) + "]}\n");
    }
}

// Covers refusals. Exit code 1 is for data problems (no record, zero frame count, unloadable
// section) and 2 for usage errors (bad number, missing OUT, unknown option, wrong export
// extension).
TEST_F(AnimCliTest, RefusesTilesWithoutARecordAndAnUnloadableSection) {
    // err holds only the expected start of stderr, so long messages can be checked by their
    // prefix.
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;  // its start
    };
    const Case cases[] = {
        {{"anim", "16384"}, 1, "tessarol-cli: tile 16384 has no animation record"},
        {{"anim", "-1"}, 1, "tessarol-cli: tile -1 has no animation record"},
        {{"anim", "x"}, 2, "tessarol-cli: 'x' is not a tile number"},
        {{"anim", "5", "strip"}, 2, "tessarol-cli: anim N strip needs OUT"},
        {{"anim", "5", "strip", "o.bmp", "--first", "-1"}, 2, "tessarol-cli: --first takes"},
        {{"anim", "5", "--unset", "count=2"}, 2, "tessarol-cli: unknown option --unset"},
        {{"anim", "0", "export", "none.gif"}, 1, "tessarol-cli: tile 0 has no animation: its record's frame count is 0"},
        {{"anim", "16201", "export", "w.bmp"}, 2, "tessarol-cli: anim N export writes OUT.gif, OUT.png or a folder"},
        {{"anim", "16201", "export", "w.gif", "--all"}, 2, "tessarol-cli: unknown option --all"},
    };
    // Every refusal must print nothing on stdout; the second argument tags each failure.
    for (const Case& c : cases) {
        const CliResult r = Cli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args[1];
        // If stderr is shorter than the expected prefix, substr returns all of it and the
        // comparison fails as it should.
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args[1];
        EXPECT_EQ(r.out, "") << c.args[1];
    }
    // The refused GIF export of tile 0 must leave no file behind in the data set folder, where the
    // relative name points.
    EXPECT_FALSE(FileExists(set_->Folder() + "none.gif"));

    // A fileloc.cfg of four lines: the main load works, the animation section does not.
    const std::string dir = scratch_ / "four";
    // This folder gets only a fileloc.cfg; the files it names stay in the shared data set.
    std::filesystem::create_directory(dir);
    std::string config;
    // The four lines name every file except animdata.mul, one full path per line, so only the
    // animation section fails to load.
    for (const char* name : {"ART.MUL", "ARTIDX.MUL", "TILEDATA.MUL", "VERDATA.MUL"}) config += set_->Folder() + name + "\n";
    // The config is written as raw bytes through a vector, built from the string's characters.
    WriteFileBytes(dir + "/fileloc.cfg", std::vector<std::uint8_t>(config.begin(), config.end()));
    // Both the print form and the strip form must fail the same way, with exit code 1 and the
    // loader's exact message.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"anim", "16192"},
                                                 std::vector<std::string>{"anim", "16192", "strip", scratch_ / "s.bmp"}}) {
        const CliResult r = RunCli(dir, args, scratch_);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "tessarol-cli: failed to load animdata.mul. Config file incorrect or main application not started\n");
        // The strip run must fail before writing its output file.
        EXPECT_FALSE(FileExists(scratch_ / "s.bmp"));
    }
    // Commands other than anim still work on this configuration; info reports the missing section
    // as a null animatedTiles.
    const CliResult info = RunCli(dir, {"info"}, scratch_);
    EXPECT_EQ(info.code, 0);
    EXPECT_NE(info.out.find("\"animatedTiles\":null"), std::string::npos);
    EXPECT_EQ(info.err, "");
}

// The windmill's twelve frames are tiles kWindmillTile + k; each cell of the strip holds
// the top-left 60 x 100 pixels of its frame's picture on white.
TEST_F(AnimCliTest, StripShowsEightFramesFromTheScrolledPosition) {
    // Reference pictures come from art export of each of the twelve frame tiles; the strip's cells
    // are compared with them pixel by pixel.
    const std::int32_t windmill = sample::kWindmillTile;
    std::vector<Bmp16> frames;
    for (int k = 0; k < 12; ++k) {
        const std::string out = scratch_ / ("f" + std::to_string(k) + ".bmp");
        ASSERT_EQ(Cli({"art", "export", std::to_string(windmill + k), out, "--from", "art"}).code, 0);
        frames.push_back(ReadBmp(out));
        // The comparison works on raw 5-5-5 values, so each reference must be a 16-bit BMP.
        ASSERT_EQ(frames.back().bitsPerPixel, 16);
    }
    // All fifteen colour bits set: white in the 5-5-5 format, used for every pixel outside a
    // frame's picture.
    constexpr std::uint16_t kWhite16 = 0x7FFF;
    struct Case {
        std::vector<std::string> extra;
        int first;  // the frame in cell 0
    };
    // --first is taken modulo the frame count: 40 with 12 frames gives 4, and the JSON reports 4.
    // Eight cells from first 4 reach frame 11, so no case wraps past the last frame.
    for (const Case& c : {Case{{}, 0}, Case{{"--first", "3"}, 3}, Case{{"--first", "40"}, 4}}) {
        SCOPED_TRACE(c.first);
        std::vector<std::string> args{"anim", std::to_string(windmill), "strip", scratch_ / "strip.bmp"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliResult r = Cli(args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "{\"tile\":" + std::to_string(windmill) + ",\"file\":\"" + scratch_ / "strip.bmp" +
                             "\",\"frames\":12,\"first\":" + std::to_string(c.first) + "}\n");
        const Bmp16 strip = ReadBmp(scratch_ / "strip.bmp");
        // 600 x 150 is the strip's fixed size, whatever the frames' picture sizes.
        ASSERT_EQ(strip.width, 600);
        ASSERT_EQ(strip.height, 150);
        int mismatches = 0;
        for (int y = 0; y < 150; ++y) {
            for (int x = 0; x < 600; ++x) {
                // Cells are laid out with a 5-pixel left margin, a 70-pixel pitch (60 of picture,
                // then 10 of gap) and a 3-pixel top margin. For example, x = 75 gives cell 1 at
                // column 0. For x < 5, truncating division gives cell 0 with a negative cx, which
                // the next test excludes.
                const int cell = (x - 5) / 70, cx = (x - 5) % 70, cy = y - 3;
                std::uint16_t expected = kWhite16;
                // Only the first eight cells hold frames. From x = 565 the cell index reaches 8
                // and the pixel is expected white.
                if (x >= 5 && cx < 60 && cy >= 0 && cy < 100 && cell < 8) {
                    const Bmp16& f = frames[static_cast<std::size_t>(c.first + cell)];
                    // A picture narrower or shorter than the 60 x 100 cell leaves the rest of the
                    // cell white.
                    if (cx < f.width && cy < f.height) expected = f.pixels[static_cast<std::size_t>(cy * f.width + cx)];
                }
                // Mismatches are counted rather than asserted per pixel, so a wrong strip reports
                // one number instead of up to 90000 failures.
                mismatches += strip.pixels[static_cast<std::size_t>(y * 600 + x)] != expected;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

// anim N --set on a data set of its own for each test: VERDATA.MUL, animdata.mul and
// fileloc.cfg copied from the demo set, the rest linked.
class AnimSetCliTest : public AnimCliTest {
protected:
    // The three files a patch may rewrite are real copies, so changes stay in this test's set. The
    // large read-only files are symlinked to the shared set.
    void SetUp() override {
        set = scratch_ / "set";
        std::filesystem::create_directory(set);
        for (const char* name : {"fileloc.cfg", "VERDATA.MUL", "animdata.mul"})
            std::filesystem::copy_file(set_->Folder() + name, set + "/" + name);
        for (const char* name : {"ART.MUL", "ARTIDX.MUL", "TILEDATA.MUL"})
            std::filesystem::create_symlink(set_->Folder() + name, set + "/" + name);
    }
    // Runs the CLI with this test's private set as its directory.
    CliResult Run(const std::vector<std::string>& args) { return RunCli(set, args, scratch_); }
    // Reads the whole file, so tests can compare both its size and its bytes before and after a
    // run.
    std::vector<std::uint8_t> Verdata() const { return ReadFileBytes(set + "/VERDATA.MUL"); }

    // The path of the private set inside scratch_, filled in by SetUp.
    std::string set;
};

// The record as written, and as `anim N` reads it back.
std::string SetJson(std::int32_t tile, const char* way, int count, int delay, const std::string& offsets) {
    // way is "rebuild" or "in place", as the patch printed it. The rest has the same layout as the
    // count, delay and offsets part of anim N's output.
    return "{\"tile\":" + std::to_string(tile) + ",\"way\":\"" + way + "\",\"count\":" + std::to_string(count) +
           ",\"delay\":" + std::to_string(delay) + ",\"offsets\":[" + offsets + "]}\n";
}

// The steps run in order on one set, each relying on the state left by the one before.
TEST_F(AnimSetCliTest, PatchesByARebuildThenInPlaceAndReadsBack) {
    using sample::kTorchTile;
    // growth is the expected increase of VERDATA.MUL in bytes: 568 for the rebuild, as in the
    // rebuild of AReaderHoldingVerdataBlocksNeitherWay, and 0 for in-place writes.
    struct Step {
        std::int32_t tile;
        std::vector<std::string> change;
        const char* way;
        std::size_t growth;
        int count, delay;
        std::string offsets;
    };
    // The torch's block has no patch yet: the first change rebuilds, the next go in place;
    // --new starts from one frame of offset 0 and delay 1.
    const Step steps[] = {
        {kTorchTile, {"--set", "count=3", "delay=4", "offset.2=-5"}, "rebuild", 568, 3, 4, "0,1,-5,3,4,5,6,7," + Ints(0, 56, 0)},
        {kTorchTile + 1, {"--new"}, "in place", 0, 1, 1, Ints(0, 64, 0)},
        {kTorchTile, {"--set", "offset.63=127", "count=64"}, "in place", 0, 64, 4, "0,1,-5,3,4,5,6,7," + Ints(0, 55, 0) + ",127"},
        {kTorchTile + 2, {"--set", "delay=0", "--new"}, "in place", 0, 1, 0, Ints(0, 64, 0)},
    };
    // The trace names the step by its last change argument.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change.back());
        // Measured before each step, so growth is checked step by step rather than in total.
        const std::size_t before = Verdata().size();
        std::vector<std::string> args{"anim", std::to_string(step.tile)};
        args.insert(args.end(), step.change.begin(), step.change.end());
        const CliResult r = Run(args);
        EXPECT_EQ(r.code, 0);
        // The success text is matched exactly as the CLI prints it.
        EXPECT_EQ(r.err, "SUCCES: patch completed succesfully\n");
        EXPECT_EQ(r.out, SetJson(step.tile, step.way, step.count, step.delay, step.offsets));
        EXPECT_EQ(Verdata().size(), before + step.growth);
        // Reading the tile back must report the patch as its source, with the written values.
        const CliResult back = Run({"anim", std::to_string(step.tile)});
        EXPECT_NE(back.out.find("\"from\":\"verdata\",\"count\":" + std::to_string(step.count) + ",\"delay\":" +
                                std::to_string(step.delay) + ",\"offsets\":[" + step.offsets + "]"),
                  std::string::npos)
            << back.out;
    }
    // No patch step may create mirtoc.dat in the set.
    EXPECT_FALSE(FileExists(set + "/mirtoc.dat"));
}

// Each refused value must leave VERDATA.MUL byte for byte unchanged. The cases show the ranges:
// count 0 to 64, delay 0 to 20, offset -127 to 127, and offset slots 0 to 63.
TEST_F(AnimSetCliTest, RefusedValuesWriteNothing) {
    struct Case {
        std::vector<std::string> change;
        int code;
        std::string err;  // its start
    };
    const Case cases[] = {
        {{"--set", "count=65"}, 1, "tessarol-cli: count: '65' is not a frame count from 0 to 64; nothing was written"},
        {{"--set", "delay=21"}, 1, "tessarol-cli: delay: '21' is not a delay from 0 to 20"},
        {{"--set", "delay=-1"}, 1, "tessarol-cli: delay: '-1' is not"},
        {{"--set", "offset.0=-128"}, 1, "tessarol-cli: offset.0: '-128' is not an offset from -127 to 127"},
        {{"--set", "offset.0=x"}, 1, "tessarol-cli: offset.0: 'x' is not"},
        {{"--set", "count=0"}, 1, "tessarol-cli: nothing patched"},
        {{"--new", "--set", "count=3", "count=0"}, 1, "tessarol-cli: nothing patched"},
        {{"--set", "offset.64=1"}, 2, "tessarol-cli: unknown field 'offset.64'"},
        {{"--set", "speed=1"}, 2, "tessarol-cli: unknown field 'speed'"},
        {{"--set", "count"}, 2, "tessarol-cli: --set takes FIELD=VALUE"},
        {{"--set"}, 2, "tessarol-cli: --set needs FIELD=VALUE"},
        {{"--new", "count=2"}, 2, "tessarol-cli: unexpected argument 'count=2'"},
    };
    // One snapshot is taken before all the refusals and compared once after them.
    const auto before = Verdata();
    for (const Case& c : cases) {
        std::vector<std::string> args{"anim", std::to_string(sample::kTorchTile)};
        args.insert(args.end(), c.change.begin(), c.change.end());
        SCOPED_TRACE(args.back());
        const CliResult r = Run(args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
        EXPECT_EQ(r.out, "");
    }
    // Offsets below tile 0 are refused for tile 3 only from -4 on.
    EXPECT_EQ(Run({"anim", "3", "--new", "--set", "offset.0=-4"}).code, 1);
    // Checked after the -4 refusal but before the accepted -3 patch, which does change the file.
    EXPECT_TRUE(Verdata() == before);
    // An offset of -3 reaches tile 0 exactly, the lowest frame allowed.
    EXPECT_EQ(Run({"anim", "3", "--new", "--set", "offset.0=-3"}).code, 0);
}

#ifndef _WIN32
// Another program reading VERDATA.MUL blocks neither way: both patches land.
TEST_F(AnimSetCliTest, AReaderHoldingVerdataBlocksNeitherWay) {
    // The baseline size is taken before the holder opens the file.
    const auto before = Verdata();
    // The holder keeps VERDATA.MUL open in another process for the rest of the test.
    Holder holder(set + "/VERDATA.MUL");
    ASSERT_TRUE(holder.holding());
    const CliResult inPlace = Run({"anim", std::to_string(sample::kBallTile), "--set", "delay=2"});
    EXPECT_EQ(inPlace.code, 0);
    EXPECT_EQ(inPlace.err, "SUCCES: patch completed succesfully\n");
    // The ball's block already has a patch, so the delay change goes in place and the size does
    // not change.
    EXPECT_EQ(Verdata().size(), before.size());
    const CliResult rebuilt = Run({"anim", "100", "--new"});
    EXPECT_EQ(rebuilt.code, 0);
    EXPECT_EQ(rebuilt.err, "SUCCES: patch completed succesfully\n");
    // Tile 100's block has no patch, so --new rebuilds and the file grows by 568 bytes, even while
    // it is held.
    EXPECT_EQ(rebuilt.out, SetJson(100, "rebuild", 1, 1, Ints(0, 64, 0)));
    EXPECT_EQ(Verdata().size(), before.size() + 568);
    // After a successful replace, neither a temporary copy nor mirtoc.dat may remain.
    EXPECT_FALSE(FileExists(set + "/verdata.tmp"));
    EXPECT_FALSE(FileExists(set + "/mirtoc.dat"));
}
#endif

// A new version left waiting in verdata.tmp (by a system that refused the replace, or
// an earlier version of ours) is put in place before the next patch chooses its way:
// a patch of the same block then goes in place into the waiting copy, one of another
// block appends after it, and every record stays.
TEST_F(AnimSetCliTest, APendingPatchIsPutInPlaceBeforeTheWayIsChosen) {
    using sample::kTorchTile;
    // Another slot of the torch's block: the next slot, wrapping within the block's eight. For
    // example, a tile in slot 7 gives slot 0 of the same block.
    const std::int32_t neighbour = kTorchTile / 8 * 8 + (kTorchTile % 8 + 1) % 8;
    // Simulates a pending patch. It runs the given command on a full copy of the set in another
    // temporary directory, then stores the resulting VERDATA.MUL as this set's verdata.tmp.
    const auto waiting = [&](const std::vector<std::string>& args) {
        TempDir other;
        // std::filesystem::copy follows the symlinked files here, so the other directory holds
        // real copies and the command cannot touch this set.
        for (const char* name : {"fileloc.cfg", "VERDATA.MUL", "animdata.mul", "ART.MUL", "ARTIDX.MUL", "TILEDATA.MUL"})
            std::filesystem::copy(set + "/" + name, other / name);
        const CliResult r = RunCli(other.Folder(), args, scratch_);
        EXPECT_EQ(r.code, 0) << r.err;
        WriteFileBytes(set + "/verdata.tmp", ReadFileBytes(other / "VERDATA.MUL"));
    };
    const char* const kPutInPlace =
        "tessarol-cli: verdata.tmp, an earlier patch left there while VERDATA.MUL was in use, is now VERDATA.MUL; the "
        "new patch goes on top of it\n";

    // A pending animation patch of the torch's block, then a patch of the same block.
    waiting({"anim", std::to_string(kTorchTile), "--set", "delay=5"});
    // Kept to check that the same-block patch goes into this copy without growing it.
    const auto pending = ReadFileBytes(set + "/verdata.tmp");
    // A new record for the neighbour slot is written with delay 7 while the torch's pending
    // delay-5 patch waits.
    CliResult r = Run({"anim", std::to_string(neighbour), "--new", "--set", "delay=7"});
    EXPECT_EQ(r.code, 0);
    // The notice about verdata.tmp comes first, then the usual success line.
    EXPECT_EQ(r.err, std::string(kPutInPlace) + "SUCCES: patch completed succesfully\n");
    EXPECT_EQ(r.out, SetJson(neighbour, "in place", 1, 7, Ints(0, 64, 0)));
    // The pending file already holds the torch's block, so the neighbour's record goes in place
    // and the size equals the pending file's.
    EXPECT_EQ(Verdata().size(), pending.size());
    // The waiting copy is consumed when it becomes VERDATA.MUL.
    EXPECT_FALSE(FileExists(set + "/verdata.tmp"));

    // A pending art patch, then an animation patch of another block.
    const std::string picture = scratch_ / "picture.bmp";
    // Exports a real picture so the pending art patch has valid input.
    ASSERT_EQ(Run({"art", "export", "10753", picture, "--from", "art"}).code, 0);
    waiting({"art", "patch", "5", picture});
    // Tile 100's block is patched in neither the pending file nor the set, so this patch is a
    // rebuild on top of the pending art patch.
    r = Run({"anim", "100", "--new", "--set", "delay=9"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, std::string(kPutInPlace) + "SUCCES: patch completed succesfully\n");
    EXPECT_EQ(r.out, SetJson(100, "rebuild", 1, 9, Ints(0, 64, 0)));

    // All three animation patches made in the test must still read back with their own delays.
    for (const auto& [tile, delay] : {std::pair{kTorchTile, 5}, std::pair{neighbour, 7}, std::pair{100, 9}}) {
        const CliResult read = Run({"anim", std::to_string(tile)});
        EXPECT_NE(read.out.find("\"delay\":" + std::to_string(delay) + ","), std::string::npos) << tile << read.out;
    }
    // The pending art patch of tile 5 must also survive the later rebuild.
    EXPECT_NE(Run({"verdata", "list"}).out.find("\"tile\":5,"), std::string::npos);
    // verdata check must also accept the final file.
    EXPECT_EQ(Run({"verdata", "check"}).code, 0);
}

// The 5-5-5 pixel of an 8-bit colour whose channels widen 5-bit values.
std::uint16_t Pixel15(int r, int g, int b) { return static_cast<std::uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | b >> 3); }

// A frame's pixels as 5-5-5 values, transparent ones as the blank white.
std::vector<std::uint16_t> GifFramePixels(const GifFileType* gif, int frame, int transparent) {
    // Assumes the frame was decoded by DGifSlurp, so RasterBits holds one index per pixel, row by
    // row.
    const SavedImage& image = gif->SavedImages[frame];
    // A frame's local colour table takes precedence; otherwise the global one is used.
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    std::vector<std::uint16_t> pixels;
    for (int i = 0; i < image.ImageDesc.Width * image.ImageDesc.Height; ++i) {
        // Transparent pixels become 0x7FFF, so the result compares directly with FrameImage's
        // white padding.
        const int index = image.RasterBits[i];
        const GifColorType c = map->Colors[index];
        pixels.push_back(index == transparent ? std::uint16_t{0x7FFF} : Pixel15(c.Red, c.Green, c.Blue));
    }
    return pixels;
}

// Reads a rectangle row by row and reduces each 8-bit channel to 5 bits. PNG frames can then be
// compared with BMP pixels taken from art export.
std::vector<std::uint16_t> PngPixels(const QImage& image, int left, int top, int width, int height) {
    std::vector<std::uint16_t> pixels;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) {
            // QImage::pixel is used here only with coordinates inside the image's checked size.
            const QRgb c = image.pixel(x, y);
            pixels.push_back(Pixel15(qRed(c), qGreen(c), qBlue(c)));
        }
    return pixels;
}

// The top-left 60 x 100 pixels of a tile's picture on white: the strip's image of it.
std::vector<std::uint16_t> FrameImage(const Bmp16& picture) {
    // Row-major, 60 per row, so index y * 60 + x matches the GIF frame and PNG cell layouts.
    std::vector<std::uint16_t> pixels;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 60; ++x)
            pixels.push_back(x < picture.width && y < picture.height
                                 ? picture.pixels[static_cast<std::size_t>(y * picture.width + x)]
                                 : std::uint16_t{0x7FFF});
    return pixels;
}

// Decodes the exported GIF with giflib and checks its size, frame count, per-frame timing and
// disposal, the looping block and the first frame's pixels.
TEST_F(AnimCliTest, ExportedGifPlaysTheFramesForTheRecordsDelayAndLoops) {
    using namespace sample;
    struct Case {
        std::int32_t tile;
        // Matches the records shown earlier: the pendulum's delay of 2 gives 20 hundredths here,
        // and the windmill's 1 gives 10.
        int frames, delay;  // hundredths of a second
        std::int32_t firstFrame;
    };
    for (const Case& c : {Case{kWindmillTile, 12, 10, kWindmillTile}, Case{kPendulumTile, 6, 20, kPendulumFirstFrame}}) {
        SCOPED_TRACE(c.tile);
        const std::string out = scratch_ / "anim.gif";
        const CliResult r = Cli({"anim", std::to_string(c.tile), "export", out});
        ASSERT_EQ(r.code, 0) << r.err;
        int error = 0;
        // Opened from the file the CLI just wrote; error receives giflib's code if opening fails.
        GifFileType* gif = DGifOpenFileName(out.c_str(), &error);
        ASSERT_NE(gif, nullptr);
        // Reads all frames and their extension blocks into memory for the checks below.
        ASSERT_EQ(DGifSlurp(gif), GIF_OK);
        // The logical screen is one 60 x 100 cell, like the strip's frame image.
        EXPECT_EQ(gif->SWidth, 60);
        EXPECT_EQ(gif->SHeight, 100);
        ASSERT_EQ(gif->ImageCount, c.frames);
        // Holds frame 0's control block, whose transparent index is needed for the pixel
        // comparison.
        GraphicsControlBlock first{};
        for (int k = 0; k < gif->ImageCount; ++k) {
            GraphicsControlBlock control{};
            ASSERT_EQ(DGifSavedExtensionToGCB(gif, k, &control), GIF_OK);
            EXPECT_EQ(control.DelayTime, c.delay) << k;
            EXPECT_EQ(control.DisposalMode, DISPOSE_BACKGROUND) << k;
            if (k == 0) first = control;
        }
        // Without a transparent index the white comparison below would be meaningless.
        ASSERT_NE(first.TransparentColor, NO_TRANSPARENT_COLOR);
        // The loop: the application block, then a sub-block of 1 and a loop count of 0 (for ever).
        const SavedImage& image0 = gif->SavedImages[0];
        bool loops = false;
        // The loop block must appear among the first frame's extensions as an application block
        // directly followed by its data sub-block.
        for (int e = 0; e + 1 < image0.ExtensionBlockCount; ++e) {
            const ExtensionBlock& app = image0.ExtensionBlocks[e];
            const ExtensionBlock& sub = image0.ExtensionBlocks[e + 1];
            // The sub-block is 1 then a two-byte loop count of 0. The identifier is compared as 11
            // bytes, without a terminator.
            loops |= app.Function == APPLICATION_EXT_FUNC_CODE && app.ByteCount == 11 &&
                     std::memcmp(app.Bytes, "NETSCAPE2.0", 11) == 0 && sub.ByteCount == 3 && sub.Bytes[0] == 1 &&
                     sub.Bytes[1] == 0 && sub.Bytes[2] == 0;
        }
        EXPECT_TRUE(loops);
        // The first frame is the strip's first image, its white transparent.
        ASSERT_EQ(Cli({"art", "export", std::to_string(c.firstFrame), scratch_ / "first.bmp", "--from", "art"}).code, 0);
        const std::vector<std::uint16_t> expected = FrameImage(ReadBmp(scratch_ / "first.bmp"));
        const std::vector<std::uint16_t> pixels = GifFramePixels(gif, 0, first.TransparentColor);
        // At least one pixel must be transparent, proving the transparent index is actually used.
        EXPECT_NE(std::count(pixels.begin(), pixels.end(), 0x7FFF), 0);
        EXPECT_EQ(pixels, expected);
        // Releases giflib's decoded data; it is skipped when an earlier ASSERT returns from the
        // test.
        DGifCloseFile(gif, &error);
    }
}

// One export command writes three forms: a PNG sheet of 60 x 100 cells, --full with each picture
// at its own size, and a folder of one PNG per frame.
TEST_F(AnimCliTest, ExportedSheetAndFolderHoldTheFramesSideBySideOrOneAFile) {
    const std::int32_t windmill = sample::kWindmillTile;
    std::vector<std::vector<std::uint16_t>> frames;
    // The references are frame images of the twelve windmill tiles, reusing one BMP file name for
    // each.
    for (int k = 0; k < 12; ++k) {
        ASSERT_EQ(Cli({"art", "export", std::to_string(windmill + k), scratch_ / "f.bmp", "--from", "art"}).code, 0);
        frames.push_back(FrameImage(ReadBmp(scratch_ / "f.bmp")));
    }
    // A .png name gives the sheet form: 12 cells of 60 side by side, so 720 x 100.
    const CliResult sheet = Cli({"anim", std::to_string(windmill), "export", scratch_ / "sheet.png"});
    ASSERT_EQ(sheet.code, 0) << sheet.err;
    // The JSON reports the record's delay of 1, not GIF hundredths.
    EXPECT_EQ(sheet.out, "{\"tile\":16201,\"file\":\"" + scratch_ / "sheet.png" +
                             "\",\"form\":\"sheet\",\"frames\":12,\"delay\":1,\"width\":720,\"height\":100}\n");
    const QImage image(QString::fromStdString(scratch_ / "sheet.png"));
    ASSERT_EQ(image.size(), QSize(720, 100));
    // Cell 5 starts at x = 5 * 60 = 300 and must equal frame 5's image.
    EXPECT_EQ(PngPixels(image, 5 * 60, 0, 60, 100), frames[5]);

    // --full: the pictures at their own sizes (the windmill's are 120 x 120), top-aligned.
    ASSERT_EQ(Cli({"anim", std::to_string(windmill), "export", scratch_ / "full.png", "--full"}).code, 0);
    // Frame 1 is the reference for the --full sheet.
    ASSERT_EQ(Cli({"art", "export", std::to_string(windmill + 1), scratch_ / "f1.bmp", "--from", "art"}).code, 0);
    const Bmp16 second = ReadBmp(scratch_ / "f1.bmp");
    const QImage full(QString::fromStdString(scratch_ / "full.png"));
    // The size 12 * width by height assumes all twelve pictures share frame 1's size.
    ASSERT_EQ(full.size(), QSize(12 * second.width, second.height));
    // Frame 1 starts at x = second.width and, unpadded, must equal the BMP's own pixels.
    EXPECT_EQ(PngPixels(full, second.width, 0, second.width, second.height), second.pixels);

    // A name without extension, or an existing folder whatever its name: one PNG a frame.
    const std::string existing = scratch_ / "frames.gif";
    // A directory named frames.gif already exists, so the folder form is chosen despite the .gif
    // extension.
    std::filesystem::create_directory(existing);
    // The first folder does not exist yet and has no extension, so the export creates it.
    for (const std::string& folder : {scratch_ / "frames", existing}) {
        SCOPED_TRACE(folder);
        const CliResult r = Cli({"anim", std::to_string(windmill), "export", folder});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find("\"form\":\"folder\",\"frames\":12"), std::string::npos) << r.out;
        // Exactly twelve entries: one per frame and nothing else.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 12);
        for (const int k : {0, 11}) {
            char name[24];
            // Frame numbers are zero-padded to two digits, from frame-00.png to frame-11.png.
            std::snprintf(name, sizeof name, "/frame-%02d.png", k);
            const QImage frame(QString::fromStdString(folder + name));
            // Each frame file is one 60 x 100 cell, like the sheet's cells.
            ASSERT_EQ(frame.size(), QSize(60, 100)) << name;
            EXPECT_EQ(PngPixels(frame, 0, 0, 60, 100), frames[static_cast<std::size_t>(k)]) << name;
        }
    }
}

}  // namespace
}  // namespace tess
