// tessarol-cli tile find on the demo data set, made once for the suite.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "sample/SampleData.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TempFiles.h"

namespace tess {
namespace {

// Each test reads one demo set, made once for the suite by the tool's own `sample` command, and
// writes only into its own fresh `scratch_` folder.
class FindCliTest : public ::testing::Test {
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
    // `args` is taken by value, so prepending "tile find" leaves the caller's vector as it was.
    CliResult Find(std::vector<std::string> args) {
        args.insert(args.begin(), {"tile", "find"});
        return RunCli(set_->Folder(), args, scratch_);
    }

    static TempDir* set_;
    TempDir scratch_;
};

TempDir* FindCliTest::set_ = nullptr;

struct Found {
    std::int64_t tile = 0;
    std::string name;
    std::uint32_t flags = 0;
};

// The lines {"tile":N,"name":"...","flags":F}, in the order printed.
std::vector<Found> ParseLines(const std::string& out) {
    // A last line without a newline is still parsed, because `end` is npos and `at` jumps to the
    // end; a trailing newline ends the loop without parsing an empty line.
    std::vector<Found> found;
    std::size_t at = 0;
    while (at < out.size()) {
        const std::size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end - at);
        at = end == std::string::npos ? out.size() : end + 1;
        // The flags marker is searched from the back, so a name holding `","flags":` cannot cut
        // the name short. For `{"tile":5,"name":"ab","flags":3}` the tile digits start at 8, the
        // length of `{"tile":`. The name starts 9 past its marker and the flags 10 past theirs.
        // stoull stops at the closing brace.
        const std::size_t name = line.find(",\"name\":\""), flags = line.rfind("\",\"flags\":");
        // A malformed line records a failure and returns the lines parsed so far, so the test's
        // comparison still runs.
        if (!line.starts_with("{\"tile\":") || name == std::string::npos || flags == std::string::npos || !line.ends_with("}")) {
            ADD_FAILURE() << "not a find line: " << line;
            return found;
        }
        found.push_back({std::stoll(line.substr(8, name - 8)), line.substr(name + 9, flags - name - 9),
                         static_cast<std::uint32_t>(std::stoull(line.substr(flags + 10)))});
    }
    return found;
}

// The print order is kept, so comparing lists checks both which tiles were found and their order.
std::vector<std::int64_t> TilesOf(const std::vector<Found>& found) {
    std::vector<std::int64_t> tiles;
    for (const Found& f : found) tiles.push_back(f.tile);
    return tiles;
}

// The bits follow the caption list in UsageErrors, counted from 0: Climb is the eleventh caption
// (bit 10) and Animation the twenty-fifth (bit 24). Stairs covers both bits 30 and 31.
constexpr std::uint32_t kAnimationFlag = 1u << 24, kStairsFlags = 3u << 30, kClimbFlag = 1u << 10;

TEST_F(FindCliTest, ListsTheTilesThatMeetEveryCriterion) {
    using namespace sample;
    // `--patched` must list the art-patched tiles and the TILEDATA-patched tile together, in
    // ascending tile order, hence the sort.
    std::vector<std::int64_t> patched(kArtPatchedTiles.begin(), kArtPatchedTiles.end());
    patched.push_back(kTileDataPatchedTile);
    std::sort(patched.begin(), patched.end());
    const std::vector<std::int64_t> animated{kTorchTile,    kSpareTorchTile,    kWindmillTile, kBallTile,
                                             kFlagTile,     kWaterWheelTile,    kPendulumTile};
    struct Case {
        std::vector<std::string> args;
        std::vector<std::int64_t> tiles;
    };
    // Each case expects exit 0 and nothing on stderr. An empty tile list means the search printed
    // no lines at all.
    const Case cases[] = {
        // Case is folded in the code page: "É" finds "é", and the name comes out as UTF-8.
        {{"--name", "CAF\xC3\x89"}, {kEightBitName}},
        {{"--patched"}, patched},
        {{"--animated"}, animated},
        {{"--animated", "--name", "torch"}, {kTorchTile, kSpareTorchTile}},
        {{"--patched", "--flag", "Animation"}, {}},
        {{"--name", "\xE2\x98\x83"}, {}},  // a character no name in the code page can hold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        const CliResult r = Find(c.args);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(TilesOf(ParseLines(r.out)), c.tiles);
    }
    // The query's case does not carry into the output; every hit prints its name as stored, in
    // lower case.
    const std::vector<Found> swords = ParseLines(Find({"--name", "Black IRON longsword"}).out);
    EXPECT_NE(std::find_if(swords.begin(), swords.end(), [](const Found& f) { return f.tile == kTwentyCharacterName; }),
              swords.end());
    for (const Found& f : swords) EXPECT_EQ(f.name, "black iron longsword") << f.tile;

    // Searching "caf" matches the code-page name, and the é comes out as the two UTF-8 bytes C3
    // A9.
    const CliResult cafe = Find({"--name", "caf"});
    const std::vector<Found> found = ParseLines(cafe.out);
    ASSERT_FALSE(found.empty());
    const auto table = std::find_if(found.begin(), found.end(), [](const Found& f) { return f.tile == kEightBitName; });
    ASSERT_NE(table, found.end());
    EXPECT_EQ(table->name, "caf\xC3\xA9 table");
    // The flags are the record's, as `tile N` prints them.
    const CliResult tile = RunCli(set_->Folder(), {"tile", std::to_string(kEightBitName)}, scratch_);
    EXPECT_NE(tile.out.find("\"flags\":" + std::to_string(table->flags) + ","), std::string::npos) << tile.out;
}

// Flag names are the check boxes' captions, in any case; "Stairs" names two bits, and
// a tile with either is listed. Several flags must all be set.
TEST_F(FindCliTest, FlagsAreMatchedByTheirCaptions) {
    // Equal lists with and without `--animated` show the criteria are combined, and that every
    // tile with the Animation flag in the demo set is also animated.
    const std::vector<Found> animation = ParseLines(Find({"--flag", "animation"}).out);
    ASSERT_FALSE(animation.empty());
    for (const Found& f : animation) EXPECT_NE(f.flags & kAnimationFlag, 0u) << f.tile;
    EXPECT_EQ(TilesOf(animation), TilesOf(ParseLines(Find({"--flag", "Animation", "--animated"}).out)));

    const std::vector<Found> stairs = ParseLines(Find({"--flag", "Stairs", "--flag", "Climb"}).out);
    // Each bit needs at least one hit, which shows that a tile carrying either Stairs bit alone is
    // listed.
    bool bit30 = false, bit31 = false;
    for (const Found& f : stairs) {
        EXPECT_NE(f.flags & kStairsFlags, 0u) << f.tile;
        EXPECT_NE(f.flags & kClimbFlag, 0u) << f.tile;
        bit30 |= (f.flags & (1u << 30)) != 0;
        bit31 |= (f.flags & (1u << 31)) != 0;
    }
    EXPECT_TRUE(bit30 && bit31);

    // A caption with spaces and parentheses is accepted as one argument.
    const CliResult spaced = Find({"--flag", "No shoot (wall)"});
    EXPECT_EQ(spaced.code, 0);
    EXPECT_EQ(spaced.err, "");
}

TEST_F(FindCliTest, UsageErrors) {
    struct Case {
        std::vector<std::string> args;
        std::string err;  // its first line
    };
    // Usage errors exit with 2, and only the first line of stderr is compared.
    const Case cases[] = {
        {{}, "tessarol-cli: tile find needs --name, --flag, --patched or --animated"},
        {{"--flag", "Flor"},
         "tessarol-cli: unknown flag 'Flor'; the flags are: Floor, Equipable, Non-blocking, Liquid, Wall, Damaging, Block, "
         "Block(water), Unknown 1, Surface, Climb, Stackable, Window, No shoot (wall), Article 'A', Article 'AN', Description, "
         "Transp / foliage, Partial hue, Unknown2, Map, Container, Wearable, Lightsource, Animation, No diagonal, Unknown3, "
         "Full body item, Roof, Door, Stairs"},
        {{"--name"}, "tessarol-cli: --name needs a value"},
        {{"--patched", "wood"}, "tessarol-cli: tile find takes --name TEXT, --flag NAME, --patched and --animated, not 'wood'"},
    };
    for (const Case& c : cases) {
        const CliResult r = Find(c.args);
        EXPECT_EQ(r.code, 2) << c.err;
        // When stderr has no newline, `find` gives npos and substr takes the whole text.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err);
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
}  // namespace tess
