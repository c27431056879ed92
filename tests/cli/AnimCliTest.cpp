// tessarol-cli anim on the demo data set, made once for the suite.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sample/SampleData.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TempFiles.h"

namespace tess {
namespace {

class AnimCliTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        set_ = new TempDir;
        const CliResult r = RunCli(".", {"sample", set_->Folder()}, *set_);
        ASSERT_EQ(r.code, 0) << r.err;
    }
    static void TearDownTestSuite() {
        delete set_;
        set_ = nullptr;
    }
    CliResult Cli(const std::vector<std::string>& args) { return RunCli(set_->Folder(), args, scratch_); }

    static TempDir* set_;
    TempDir scratch_;
};

TempDir* AnimCliTest::set_ = nullptr;

std::string Ints(int from, int count, int step = 1) {
    std::string s;
    for (int k = 0; k < count; ++k) s += (k ? "," : "") + std::to_string(from + k * step);
    return s;
}

TEST_F(AnimCliTest, PrintsTheRecordThatLoadingTheTileGives) {
    using namespace sample;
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        const CliResult r = Cli({"anim", std::to_string(c.tile)});
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.err, "");
        const std::string zeros = Ints(0, 64 - c.count, 0);
        const std::string offsets = c.offsets + (c.offsets.empty() || zeros.empty() ? "" : ",") + zeros;
        EXPECT_EQ(r.out, "{\"tile\":" + std::to_string(c.tile) + ",\"block\":" + std::to_string(c.tile / 8) +
                             ",\"slot\":" + std::to_string(c.tile % 8) + ",\"from\":\"" + c.from + "\",\"count\":" +
                             std::to_string(c.count) + ",\"delay\":" + std::to_string(c.delay) + ",\"offsets\":[" + offsets +
                             "],\"frames\":[" + Ints(c.tile + c.firstFrameOffset, c.count, c.step) + "]}\n");
    }
}

TEST_F(AnimCliTest, RefusesTilesWithoutARecordAndAnUnloadableSection) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;  // its start
    };
    const Case cases[] = {
        {{"anim", "16384"}, 1, "tessarol-cli: tile 16384 has no animation record"},
        {{"anim", "-1"}, 1, "tessarol-cli: tile -1 has no animation record"},
        {{"anim", "x"}, 2, "tessarol-cli: 'x' is not a tile number"},
        {{"anim", "5", "strip"}, 2, "tessarol-cli: anim N strip takes"},
        {{"anim", "5", "strip", "o.bmp", "--first", "-1"}, 2, "tessarol-cli: --first takes"},
        {{"anim", "5", "--set", "count=2"}, 2, "tessarol-cli: unknown anim form"},
    };
    for (const Case& c : cases) {
        const CliResult r = Cli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args[1];
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args[1];
        EXPECT_EQ(r.out, "") << c.args[1];
    }

    // A fileloc.cfg of four lines: the main load works, the animation section does not.
    const std::string dir = scratch_ / "four";
    std::filesystem::create_directory(dir);
    std::string config;
    for (const char* name : {"ART.MUL", "ARTIDX.MUL", "TILEDATA.MUL", "VERDATA.MUL"}) config += set_->Folder() + name + "\n";
    WriteFileBytes(dir + "/fileloc.cfg", std::vector<std::uint8_t>(config.begin(), config.end()));
    for (const std::vector<std::string>& args : {std::vector<std::string>{"anim", "16192"},
                                                 std::vector<std::string>{"anim", "16192", "strip", scratch_ / "s.bmp"}}) {
        const CliResult r = RunCli(dir, args, scratch_);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "tessarol-cli: failed to load animdata.mul. Config file incorrect or main application not started\n");
        EXPECT_FALSE(FileExists(scratch_ / "s.bmp"));
    }
    const CliResult info = RunCli(dir, {"info"}, scratch_);
    EXPECT_EQ(info.code, 0);
    EXPECT_NE(info.out.find("\"animatedTiles\":null"), std::string::npos);
    EXPECT_EQ(info.err, "");
}

// The windmill's twelve frames are tiles kWindmillTile + k; each cell of the strip holds
// the top-left 60 x 100 pixels of its frame's picture on white.
TEST_F(AnimCliTest, StripShowsEightFramesFromTheScrolledPosition) {
    const std::int32_t windmill = sample::kWindmillTile;
    std::vector<Bmp16> frames;
    for (int k = 0; k < 12; ++k) {
        const std::string out = scratch_ / ("f" + std::to_string(k) + ".bmp");
        ASSERT_EQ(Cli({"art", "export", std::to_string(windmill + k), out, "--from", "art"}).code, 0);
        frames.push_back(ReadBmp(out));
        ASSERT_EQ(frames.back().bitsPerPixel, 16);
    }
    constexpr std::uint16_t kWhite16 = 0x7FFF;
    struct Case {
        std::vector<std::string> extra;
        int first;  // the frame in cell 0
    };
    for (const Case& c : {Case{{}, 0}, Case{{"--first", "3"}, 3}, Case{{"--first", "40"}, 4}}) {
        SCOPED_TRACE(c.first);
        std::vector<std::string> args{"anim", std::to_string(windmill), "strip", scratch_ / "strip.bmp"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliResult r = Cli(args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "{\"tile\":" + std::to_string(windmill) + ",\"file\":\"" + scratch_ / "strip.bmp" +
                             "\",\"frames\":12,\"first\":" + std::to_string(c.first) + "}\n");
        const Bmp16 strip = ReadBmp(scratch_ / "strip.bmp");
        ASSERT_EQ(strip.width, 600);
        ASSERT_EQ(strip.height, 150);
        int mismatches = 0;
        for (int y = 0; y < 150; ++y) {
            for (int x = 0; x < 600; ++x) {
                const int cell = (x - 5) / 70, cx = (x - 5) % 70, cy = y - 3;
                std::uint16_t expected = kWhite16;
                if (x >= 5 && cx < 60 && cy >= 0 && cy < 100 && cell < 8) {
                    const Bmp16& f = frames[static_cast<std::size_t>(c.first + cell)];
                    if (cx < f.width && cy < f.height) expected = f.pixels[static_cast<std::size_t>(cy * f.width + cx)];
                }
                mismatches += strip.pixels[static_cast<std::size_t>(y * 600 + x)] != expected;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

}  // namespace
}  // namespace tess
