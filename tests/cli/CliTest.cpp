// Runs the built tessarol-cli on the demo data set, made once for the suite.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "datafiles/TileData.h"
#include "platform/Bitmap.h"
#include "platform/BmpFile.h"
#include "sample/SampleData.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/NonRegularFiles.h"
#include "tests/support/TempFiles.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tess {
namespace {

namespace fs = std::filesystem;

// Fixture for the whole suite. A single demo set, made by `sample` once, is shared through set_
// and outlives every test, so a test that changes data files must work on CopyOfSet. Each test
// also gets its own scratch_ TempDir, which holds exported files, copies and the two files that
// capture every run's output.
class CliTest : public ::testing::Test {
protected:
    // Runs before the first test. The set is allocated on the heap because set_ is a static
    // pointer that outlives any single test object. `sample` writes into set_'s own folder, and
    // RunCli's out.txt and err.txt land there as well; CopyOfSet copies files by name, so those
    // two are left out of copies. A failed ASSERT returns from this function at once, so the
    // stderr check is skipped.
    static void SetUpTestSuite() {
        set_ = new TempDir;
        const CliResult r = RunCli(".", {"sample", set_->Folder()}, *set_);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
    }
    // Runs after the last test. Resetting the pointer leaves no dangling value behind for another
    // suite run in the same process.
    static void TearDownTestSuite() {
        delete set_;
        set_ = nullptr;
    }

    // A copy of the demo set for a test that changes it.
    std::string CopyOfSet() {
        // The copy sits inside this test's scratch_, so it disappears with the fixture. copy_file
        // with default options throws when a target already exists, so call this at most once per
        // test, or remove the folder before calling it again.
        const std::string copy = scratch_ / "set";
        fs::create_directory(copy);
        // Folder() is joined to a name with no separator added, so it must end in one. Only these
        // six files are copied, which are fileloc.cfg and the five files it lists.
        for (const char* name : {"fileloc.cfg", "ART.MUL", "ARTIDX.MUL", "TILEDATA.MUL", "VERDATA.MUL", "animdata.mul"})
            fs::copy_file(set_->Folder() + name, copy + "/" + name);
        return copy;
    }
    // Both helpers send streams to the same scratch_/out.txt and err.txt, so each call overwrites
    // the last one's capture. A CliResult must therefore be read into memory, as RunCli does,
    // before the next call.
    CliResult Cli(const std::vector<std::string>& args) { return RunCli(set_->Folder(), args, scratch_); }
    // Same as Cli, but runs with -C pointed at a folder the test names, such as a copy from
    // CopyOfSet or an empty scratch folder.
    CliResult CliIn(const std::string& dir, const std::vector<std::string>& args) { return RunCli(dir, args, scratch_); }

    // Owned by SetUpTestSuite and TearDownTestSuite; it is null outside the suite's run.
    static TempDir* set_;
    // Fresh for every test, so files from one test never reach another.
    TempDir scratch_;
};

// Out-of-class definition that a non-inline static data member needs.
TempDir* CliTest::set_ = nullptr;

// Pins the exact sizes of three files and a range for ART.MUL, then shows that a second `sample`
// run writes byte-identical files, so the demo set does not vary from run to run.
TEST_F(CliTest, SampleWritesTheSameFullSizeFilesEveryTime) {
    EXPECT_EQ(ReadText(set_->Folder() + "fileloc.cfg"), "ART.MUL\nARTIDX.MUL\nTILEDATA.MUL\nVERDATA.MUL\nanimdata.mul\n");
    EXPECT_EQ(fs::file_size(set_->Folder() + "TILEDATA.MUL"), 1036288u);
    EXPECT_EQ(fs::file_size(set_->Folder() + "ARTIDX.MUL"), 196608u + 16384u * 12u);
    EXPECT_EQ(fs::file_size(set_->Folder() + "animdata.mul"), 2048u * 548u);
    const auto art = fs::file_size(set_->Folder() + "ART.MUL");
    // 10u << 20 is 10 MiB and 64u << 20 is 64 MiB, the bounds allowed for ART.MUL.
    EXPECT_GT(art, 10u << 20);
    EXPECT_LT(art, 64u << 20);

    // The path printed must come back exactly as scratch_ / "again/" + name, so the tool's JSON
    // path form is pinned too.
    const CliResult again = Cli({"sample", scratch_ / "again"});
    ASSERT_EQ(again.code, 0) << again.err;
    // One JSON line for each file written: its path and its size.
    std::string written;
    // The whole stdout is compared as one string, so the tool must print its lines in
    // kDataFileNames order.
    for (const char* name : sample::kDataFileNames) {
        EXPECT_TRUE(ReadFileBytes(set_->Folder() + name) == ReadFileBytes(scratch_ / "again/" + name)) << name;
        written += "{\"file\":\"" + (scratch_ / "again/") + name + "\",\"bytes\":" +
                   std::to_string(fs::file_size(scratch_ / "again/" + name)) + "}\n";
    }
    EXPECT_EQ(again.out, written);
    EXPECT_EQ(again.err, "");
}

TEST_F(CliTest, InfoSummarisesTheSet) {
    // Builds the expected patchedTiles list: art patches plus the tile-data patch, sorted, with
    // duplicates removed. For example, art patches {7, 2} and a tile-data patch 7 give the text
    // "2,7".
    std::vector<std::int32_t> patched(sample::kArtPatchedTiles.begin(), sample::kArtPatchedTiles.end());
    patched.push_back(sample::kTileDataPatchedTile);
    std::sort(patched.begin(), patched.end());
    patched.erase(std::unique(patched.begin(), patched.end()), patched.end());
    std::string rows;
    for (const std::int32_t t : patched) {
        // The comma goes before every entry except the first, so no trailing comma appears.
        if (!rows.empty()) rows += ',';
        rows += std::to_string(t);
    }

    // Animated: the six of animdata.mul and the one that only a VERDATA.MUL block animates.
    const CliResult r = Cli({"info"});
    EXPECT_EQ(r.code, 0);
    // The three byFileId counts add up to 1 + 10 + 4 = 15, the same as entries.
    EXPECT_EQ(r.out, "{\"tiles\":16384,\"verdata\":{\"entries\":15,\"byFileId\":{\"3\":1,\"4\":10,\"31\":4}},\"patchedTiles\":[" +
                         rows + "],\"animatedTiles\":7}\n");
    EXPECT_EQ(r.err, "");
}

// Corrupts only the entry count of a copied VERDATA.MUL index, so the tool sees more declared
// entries than the file can hold.
TEST_F(CliTest, InfoOnAnIndexThatRunsPastTheFileSaysItIsDamaged) {
    const std::string set = CopyOfSet(), verdata = set + "/VERDATA.MUL";
    auto bytes = ReadFileBytes(verdata);
    // The four bytes are little-endian: 0x000F4240 is 1000000.
    bytes[0] = 0x40;  // 1000000 entries declared
    bytes[1] = 0x42;
    bytes[2] = 0x0F;
    bytes[3] = 0;
    // Overwrites the copy in place; the shared set is untouched.
    WriteFileBytes(verdata, bytes);
    const CliResult r = CliIn(set, {"info"});
    // Exit code 1 means a failed run, but the summary of what could be read is still printed.
    EXPECT_EQ(r.code, 1);
    // The entries that could be read: the 15 real ones, then the data read as entries.
    const std::string read = std::to_string((bytes.size() - 4) / 20);
    // rfind with position 0 only matches at the start, so this is a starts-with check on the JSON
    // prefix.
    EXPECT_EQ(r.out.rfind("{\"tiles\":16384,\"verdata\":{\"entries\":" + read + ",\"declared\":1000000,\"byFileId\":{", 0), 0u)
        << r.out;
    EXPECT_EQ(r.err, "tessarol-cli: VERDATA.MUL is damaged: its index declares 1000000 entries but the file ends after " + read + "\n");
}

// Shows one full record as JSON, checks the code-page conversion of its name, and shows that a
// tile number past the last record fails.
TEST_F(CliTest, TileShowsTheRecord) {
    EXPECT_EQ(Cli({"tile", std::to_string(sample::kTwentyCharacterName)}).out,
              "{\"tile\":11754,\"name\":\"black iron longsword\",\"flags\":4210690,\"weight\":9,\"layer\":2,\"class\":2,"
              "\"gump\":501,\"hue\":0,\"height\":0}\n");
    // Names are read in the Windows-1252 code page and printed as UTF-8: byte 0xE9 is U+00E9.
    EXPECT_NE(Cli({"tile", std::to_string(sample::kEightBitName)}).out.find("\"name\":\"caf\xC3\xA9 table\""), std::string::npos);
    // info reports 16384 tiles, so 16384 is one past the last record.
    const CliResult past = Cli({"tile", "16384"});
    EXPECT_EQ(past.code, 1);
    EXPECT_NE(past.err.find("tile 16384 has no record"), std::string::npos);
}

// Each refused --set runs on its own against tile 5 and must exit 1. The file is then compared
// whole with its earlier bytes, so even a partly valid request, such as a good weight next to a
// bad name, must write nothing.
TEST_F(CliTest, TileSetWritesOnlyThatRecordAndRefusesWhatTheEditorSetsBack) {
    const std::string set = CopyOfSet(), tiledata = set + "/TILEDATA.MUL";
    const auto before = ReadFileBytes(tiledata);
    for (const std::vector<std::string>& refused : {std::vector<std::string>{"weight=300"},
                                                    {"gump=65536"},
                                                    {"height=x"},
                                                    {"name=twenty-one characters"},
                                                    {"name=\u4e00"},  // outside the code page
                                                    {"name=caf\xE9"},  // not UTF-8
                                                    {"weight=1", "name=twenty-one chars\u00e9\u00e9\u00e9\u00e9\u00e9"},
                                                    {"flags=4294967296"},
                                                    {"layer=1", "weight=256"}}) {
        // Built fresh for each case, so the fields of one case never carry over into the next.
        std::vector<std::string> args{"tile", "5", "--set"};
        args.insert(args.end(), refused.begin(), refused.end());
        // refused.back() names the failing case in the gtest message.
        EXPECT_EQ(CliIn(set, args).code, 1) << refused.back();
    }
    // Compares every byte of TILEDATA.MUL, not only tile 5's record.
    EXPECT_TRUE(ReadFileBytes(tiledata) == before);

    // Tile 5 carries bytes the editor never interprets; they stay as they were.
    const CliResult r =
        CliIn(set, {"tile", "5", "--set", "name=twenty characters!", "weight=-1", "gump=$1234", "flags=$80000001", "height=255"});
    // An ASSERT here, because the byte comparisons below mean nothing if the write failed.
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"tile\":5,\"name\":\"twenty characters!\",\"flags\":2147483649,\"weight\":255,\"layer\":0,\"class\":0,"
              "\"gump\":4660,\"hue\":0,\"height\":255}\n");
    const auto after = ReadFileBytes(tiledata);
    ASSERT_EQ(after.size(), before.size());
    // Start of tile 5's record in the file. Every byte that changed must fall inside [at, at +
    // kTileRecordSize).
    const auto at = static_cast<std::size_t>(TileRecordOffset(5));
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i]) changed.push_back(i);
    // An empty diff would make front() and back() undefined, so this must pass first.
    ASSERT_FALSE(changed.empty());
    EXPECT_GE(changed.front(), at);
    EXPECT_LT(changed.back(), at + kTileRecordSize);
    // Offsets inside the record that the command must carry over unchanged.
    for (const std::size_t opaque : {6, 7, 8, 12, 14, 15}) EXPECT_EQ(after[at + opaque], before[at + opaque]) << opaque;
    // The sample gives offset 6 a non-zero value, so the check above cannot pass merely because
    // both copies hold zeros.
    EXPECT_EQ(after[at + 6], 0x11);

    // The flags as printed read back.
    EXPECT_NE(CliIn(set, {"tile", "5", "--set", "flags=4294967295"}).out.find("\"flags\":4294967295,"), std::string::npos);
}

// The record stores the name in Windows-1252 starting at byte 17. The command takes UTF-8,
// converts it, and refuses any character the code page lacks, writing nothing in that case.
TEST_F(CliTest, TileSetStoresNamesInTheCodePage) {
    const std::string set = CopyOfSet(), tiledata = set + "/TILEDATA.MUL";
    // Byte 17 of tile 5's record, where the 20 name bytes start.
    const auto at = static_cast<std::size_t>(TileRecordOffset(5)) + 17;
    // 20 characters, 23 bytes of UTF-8: é and € are one byte each in the record.
    const CliResult r = CliIn(set, {"tile", "5", "--set", "name=caf\u00e9 \u20ac5 twelve chars"});
    ASSERT_EQ(r.code, 0) << r.err;
    // On output the name is converted back to UTF-8.
    EXPECT_NE(r.out.find("\"name\":\"caf\u00e9 \u20ac5 twelve chars\""), std::string::npos) << r.out;
    const auto bytes = ReadFileBytes(tiledata);
    // The literal is split after "\x80" because a hex escape takes every hex digit that follows,
    // so "\x805" would be read as one character.
    EXPECT_EQ(std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + 20)),
              "caf\xE9 \x80" "5 twelve chars");

    // U+4E00 has no Windows-1252 byte, so the whole request is refused.
    const CliResult refused = CliIn(set, {"tile", "5", "--set", "name=\u4e00"});
    EXPECT_EQ(refused.code, 1);
    // Pins the full message, quoting the offending text as given.
    EXPECT_EQ(refused.err,
              "tessarol-cli: name: '\u4e00' holds a character that the Windows-1252 code page of the data files cannot hold; "
              "nothing was written\n");
    // The file must still hold exactly what the successful write above left in it.
    EXPECT_TRUE(ReadFileBytes(tiledata) == bytes);
}

// tile find ARGS...
std::vector<std::string> FindArgs(std::vector<std::string> args) {
    // args is taken by value, so the prefix goes into the caller's copy only.
    args.insert(args.begin(), {"tile", "find"});
    return args;
}

// One parsed line of `tile find` output. name stays in its printed UTF-8 form.
struct Found {
    std::int64_t tile = 0;
    std::string name;
    std::uint32_t flags = 0;
};

// The lines {"tile":N,"name":"...","flags":F}, in the order printed.
std::vector<Found> ParseLines(const std::string& out) {
    std::vector<Found> found;
    std::size_t at = 0;
    // Walks the output line by line. When no '\n' follows, end is npos and substr takes the rest
    // of the text, so a last line without a newline is still parsed. Empty output gives an empty
    // vector.
    while (at < out.size()) {
        const std::size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end - at);
        at = end == std::string::npos ? out.size() : end + 1;
        // rfind finds the last occurrence, so a name whose text contains `","flags":` still splits
        // at the real flags field.
        const std::size_t name = line.find(",\"name\":\""), flags = line.rfind("\",\"flags\":");
        if (!line.starts_with("{\"tile\":") || name == std::string::npos || flags == std::string::npos || !line.ends_with("}")) {
            ADD_FAILURE() << "not a find line: " << line;
            return found;
        }
        // 8, 9 and 10 are the lengths of the three markers. For {"tile":5,"name":"x","flags":1},
        // name is 9, so the tile text is substr(8, 1) = "5". flags is 19, so the name is
        // substr(18, 19 - 9 - 9) = "x". stoull reads "1}" and stops at the '}'.
        found.push_back({std::stoll(line.substr(8, name - 8)), line.substr(name + 9, flags - name - 9),
                         static_cast<std::uint32_t>(std::stoull(line.substr(flags + 10)))});
    }
    return found;
}

// Keeps only the tile numbers, in printed order, so whole lists can be compared.
std::vector<std::int64_t> TilesOf(const std::vector<Found>& found) {
    std::vector<std::int64_t> tiles;
    for (const Found& f : found) tiles.push_back(f.tile);
    return tiles;
}

// Flag masks: Animation is bit 24 and Climb is bit 10. The Stairs mask covers both bit 30 and bit
// 31.
constexpr std::uint32_t kAnimationFlag = 1u << 24, kStairsFlags = 3u << 30, kClimbFlag = 1u << 10;

// Each case gives the exact tiles expected, in the order printed. An empty list means success with
// no lines at all.
TEST_F(CliTest, FindListsTheTilesThatMeetEveryCriterion) {
    using namespace sample;
    // Sorted to match the order the tool prints.
    std::vector<std::int64_t> patched(kArtPatchedTiles.begin(), kArtPatchedTiles.end());
    patched.push_back(kTileDataPatchedTile);
    std::sort(patched.begin(), patched.end());
    const std::vector<std::int64_t> animated{kTorchTile,    kSpareTorchTile,    kWindmillTile, kBallTile,
                                             kFlagTile,     kWaterWheelTile,    kPendulumTile};
    struct Case {
        std::vector<std::string> args;
        std::vector<std::int64_t> tiles;
    };
    // Each case's args follow "tile find". The last case asks for a character no code-page name
    // can hold, which must give no matches and still exit 0.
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
        // Labels failures with the first one or two arguments.
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        const CliResult r = Cli(FindArgs(c.args));
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(TilesOf(ParseLines(r.out)), c.tiles);
    }
    // A query in mixed case must find the tile, and every match must print exactly this lower-case
    // name.
    const std::vector<Found> swords = ParseLines(Cli(FindArgs({"--name", "Black IRON longsword"})).out);
    EXPECT_NE(std::find_if(swords.begin(), swords.end(), [](const Found& f) { return f.tile == kTwentyCharacterName; }),
              swords.end());
    for (const Found& f : swords) EXPECT_EQ(f.name, "black iron longsword") << f.tile;

    // A partial name: at least the café table must be among the matches.
    const CliResult cafe = Cli(FindArgs({"--name", "caf"}));
    const std::vector<Found> found = ParseLines(cafe.out);
    ASSERT_FALSE(found.empty());
    const auto table = std::find_if(found.begin(), found.end(), [](const Found& f) { return f.tile == kEightBitName; });
    ASSERT_NE(table, found.end());
    EXPECT_EQ(table->name, "caf\xC3\xA9 table");
    // The flags are the record's, as `tile N` prints them.
    const CliResult tile = Cli({"tile", std::to_string(kEightBitName)});
    EXPECT_NE(tile.out.find("\"flags\":" + std::to_string(table->flags) + ","), std::string::npos) << tile.out;
}

// Flag names are the check boxes' captions, in any case; "Stairs" names two bits, and
// a tile with either is listed. Several flags must all be set.
TEST_F(CliTest, FindMatchesFlagsByTheirCaptions) {
    const std::vector<Found> animation = ParseLines(Cli(FindArgs({"--flag", "animation"})).out);
    ASSERT_FALSE(animation.empty());
    for (const Found& f : animation) EXPECT_NE(f.flags & kAnimationFlag, 0u) << f.tile;
    // Adding --animated to the Animation flag must not drop any tile, so in this set every tile
    // flagged Animation is also reported as animated.
    EXPECT_EQ(TilesOf(animation), TilesOf(ParseLines(Cli(FindArgs({"--flag", "Animation", "--animated"})).out)));

    // Two --flag options must both hold: Climb is required, and Stairs is met by either bit.
    const std::vector<Found> stairs = ParseLines(Cli(FindArgs({"--flag", "Stairs", "--flag", "Climb"})).out);
    bool bit30 = false, bit31 = false;
    for (const Found& f : stairs) {
        EXPECT_NE(f.flags & kStairsFlags, 0u) << f.tile;
        EXPECT_NE(f.flags & kClimbFlag, 0u) << f.tile;
        // Records which Stairs bits occur among the results.
        bit30 |= (f.flags & (1u << 30)) != 0;
        bit31 |= (f.flags & (1u << 31)) != 0;
    }
    // Both bits must occur, so the either-bit rule is really exercised and not passed by tiles
    // with one bit only.
    EXPECT_TRUE(bit30 && bit31);

    // A caption with spaces and parentheses reaches the tool as a single argument, through Quote.
    const CliResult spaced = Cli(FindArgs({"--flag", "No shoot (wall)"}));
    EXPECT_EQ(spaced.code, 0);
    EXPECT_EQ(spaced.err, "");
}

// Usage errors exit with 2 and print nothing on stdout. Only the first stderr line is compared,
// because a later line points to the help.
TEST_F(CliTest, FindUsageErrors) {
    struct Case {
        std::vector<std::string> args;
        std::string err;  // its first line
    };
    const Case cases[] = {
        {{}, "tessarol-cli: tile find needs --name, --flag, --patched or --animated"},
        {{"--flag", "Flor"},
         "tessarol-cli: unknown flag 'Flor'; the flags are: Floor, Equipable, Non-blocking, Liquid, Wall, Damaging, Block, "
         "Block(water), Unknown 1, Surface, Climb, Stackable, Window, No shoot (wall), Article 'A', Article 'AN', Description, "
         "Transp / foliage, Partial hue, Unknown2, Map, Container, Wearable, Lightsource, Animation, No diagonal, Unknown3, "
         "Full body item, Roof, Door, Stairs"},
        {{"--name"}, "tessarol-cli: --name needs TEXT"},
        {{"--patched", "wood"}, "tessarol-cli: unexpected argument 'wood'"},
    };
    for (const Case& c : cases) {
        const CliResult r = Cli(FindArgs(c.args));
        EXPECT_EQ(r.code, 2) << c.err;
        // When stderr has no '\n', find gives npos and substr keeps the whole text.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err);
        EXPECT_EQ(r.out, "");
    }
}

// An exported floor tile is written as a 44 x 44 BMP at 16 bits per pixel, holding 5-5-5 values.
TEST_F(CliTest, ExportSavesTheShownPictureAt15BitsPerPixel) {
    const CliResult r = Cli({"art", "export", "3", scratch_ / "floor.bmp"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "{\"tile\":3,\"file\":\"" + (scratch_ / "floor.bmp") + "\",\"width\":44,\"height\":44}\n");
    const Bmp16 bmp = ReadBmp(scratch_ / "floor.bmp");
    EXPECT_EQ(bmp.bitsPerPixel, 16);
    EXPECT_EQ(bmp.width, 44);
    EXPECT_EQ(bmp.height, 44);
    // front() is the top-left pixel because ReadBmp flips BMP rows so the top row comes first.
    // 0x7FFF has all 15 colour bits set.
    EXPECT_EQ(bmp.pixels.front(), 0x7FFF) << "the corners of a floor diamond are the white background";

    // The ".png" extension alone selects PNG. Byte 1 of the PNG signature is 'P'.
    ASSERT_EQ(Cli({"art", "export", "3", scratch_ / "floor.png"}).code, 0);
    EXPECT_EQ(ReadFileBytes(scratch_ / "floor.png").at(1), 'P');
}

// "-" as the output: the picture file's bytes on standard output and nothing else.
TEST_F(CliTest, ExportToStandardOutputWritesTheFileBytes) {
    struct Case {
        std::vector<std::string> options;
        std::string file;  // the same picture written as a file
    };
    const Case cases[] = {
        {{}, "floor.bmp"},
        {{"--format", "png"}, "floor.png"},
        {{"--from", "verdata", "--format", "bmp"}, "patched.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Only the verdata case needs a patched tile; the others use floor tile 3.
        const std::string tile = c.file == "patched.bmp" ? std::to_string(sample::kTwicePatchedTile) : "3";
        std::vector<std::string> toFile{"art", "export", tile, scratch_ / c.file}, toOut{"art", "export", tile, "-"};
        // The comma operator adds the option to both argument lists.
        for (const std::string& option : c.options) toFile.push_back(option), toOut.push_back(option);
        ASSERT_EQ(Cli(toFile).code, 0);
        const CliResult r = Cli(toOut);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.err, "");
        const auto bytes = ReadFileBytes(scratch_ / c.file);
        // Compared as strings. On failure only the two sizes are printed, not the binary data.
        EXPECT_TRUE(r.out == std::string(bytes.begin(), bytes.end())) << r.out.size() << " bytes against " << bytes.size();
    }
    // A failure while exporting to "-" must write nothing to stdout, so no partial file appears
    // there.
    const CliResult none = Cli({"art", "export", "0", "-"});
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "tessarol-cli: tile 0: no picture\n");
}

// Paths are printed as UTF-8; a byte that is no part of a UTF-8 character becomes U+FFFD.
TEST_F(CliTest, JsonKeepsUtf8AndReplacesStrayBytes) {
    // The first name is valid UTF-8 and prints unchanged. The lone byte 0xE9 becomes EF BF BD, the
    // UTF-8 form of U+FFFD. A quote and a backslash are escaped as JSON requires.
    for (const auto& [name, shown] : {std::pair<std::string, std::string>{"caf\xC3\xA9.bmp", "caf\xC3\xA9.bmp"},
                                      std::pair<std::string, std::string>{"caf\xE9.bmp", "caf\xEF\xBF\xBD.bmp"},
                                      std::pair<std::string, std::string>{"a\"b\\c.bmp", "a\\\"b\\\\c.bmp"}}) {
        // The name is quoted for the shell, so the odd characters reach the tool as they are.
        const CliResult r = Cli({"art", "export", "3", scratch_ / name});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "{\"tile\":3,\"file\":\"" + (scratch_ / shown) + "\",\"width\":44,\"height\":44}\n");
    }
}

// With no --from, or with --from verdata, the export must show the patch; --from art shows the
// unpatched picture.
TEST_F(CliTest, ExportOfAPatchedTileShowsTheLastPatch) {
    const std::string tile = std::to_string(sample::kTwicePatchedTile);
    ASSERT_EQ(Cli({"art", "export", tile, scratch_ / "auto.bmp"}).code, 0);
    ASSERT_EQ(Cli({"art", "export", tile, scratch_ / "art.bmp", "--from", "art"}).code, 0);
    ASSERT_EQ(Cli({"art", "export", tile, scratch_ / "verdata.bmp", "--from", "verdata"}).code, 0);
    // ReadBmp returns empty pixels on an unreadable file, so the size ASSERT below also catches a
    // bad export.
    const Bmp16 shown = ReadBmp(scratch_ / "auto.bmp"), original = ReadBmp(scratch_ / "art.bmp");
    EXPECT_EQ(shown.pixels, ReadBmp(scratch_ / "verdata.bmp").pixels);
    ASSERT_EQ(shown.pixels.size(), original.pixels.size());
    // The second patch has the original's channels turned twice: red from green, green from blue, blue from red.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < shown.pixels.size(); ++i) {
        const std::uint16_t p = original.pixels[i];
        // With p = r << 10 | g << 5 | b, the new red is g, the new green is b and the new blue is
        // r. For example, 0x7C00 (r = 31) becomes 0x001F (b = 31). 0x7FFF stays as it is.
        const auto twice = p == 0x7FFF ? p : static_cast<std::uint16_t>(((p >> 5) & 31) << 10 | (p & 31) << 5 | ((p >> 10) & 31));
        EXPECT_EQ(shown.pixels[i], twice) << i;
        differing += shown.pixels[i] != p;
    }
    // Shows that most pixels are not white, so the channel check above had real colours to test.
    EXPECT_GT(differing, 100u);
}

// Each tile must exit 1 with its reason on stderr and leave no file behind. The same x.bmp path is
// reused, so a file left by an earlier case would also fail every later one.
TEST_F(CliTest, TilesThatShowNoPictureWriteNoFile) {
    struct Case {
        std::int32_t tile;
        std::vector<std::string> options;
        std::string report;
    };
    const std::vector<Case> cases{
        {sample::kBrokenTile, {}, "tile 4100: No picture defined"},
        {sample::kHeaderZeroTiles[1], {}, "tile 1000: no picture"},
        {sample::kFirstUnusedTile, {}, "no picture"},
        {16384, {}, "no picture"},
        {sample::kTileDataPatchedTile, {}, "no picture"},  // marked, but no art patch to show
        {3, {"--from", "verdata"}, "tile 3 has no patched picture"},
    };
    for (const Case& c : cases) {
        // The --from option, where a case has one, goes after the output path.
        std::vector<std::string> args{"art", "export", std::to_string(c.tile), scratch_ / "x.bmp"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliResult r = Cli(args);
        EXPECT_EQ(r.code, 1) << c.tile;
        EXPECT_NE(r.err.find(c.report), std::string::npos) << c.tile << ": " << r.err;
        EXPECT_FALSE(FileExists(scratch_ / "x.bmp")) << c.tile;
    }
}

// "all" exports tiles 0 to 16384, that is 16385 numbers, into a folder. The count summary goes to
// stderr.
TEST_F(CliTest, ExportAllWritesEveryTileWithAPicture) {
    const CliResult r = Cli({"art", "export", "all", scratch_ / "all"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Without a picture: tiles 0 and 1000 (header 0), the broken one, the tile with only
    // a tile-data patch, the unused tail from 16243 and row 16384.
    const int without = 2 + 1 + 1 + (16384 - sample::kFirstUnusedTile) + 1;
    EXPECT_EQ(r.err, std::to_string(16385 - without) + " written, " + std::to_string(without) + " without a picture\n");
    // The folder must hold one file per tile written and nothing else.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch_ / "all"), fs::directory_iterator()), 16385 - without);
    // File names are five-digit, zero-padded tile numbers.
    EXPECT_TRUE(FileExists(scratch_ / "all/09000.bmp")) << "a tile without art shows its patch";
    EXPECT_FALSE(FileExists(scratch_ / "all/04100.bmp"));
}

// Spread over several workers, the export writes the same files, byte for byte, and
// says the same as on one core.
TEST_F(CliTest, ExportAllOnSeveralCoresWritesWhatOneCoreWrites) {
    const CliResult one = Cli({"art", "export", "all", scratch_ / "one", "--format", "png", "--jobs", "1"});
    const CliResult three = Cli({"art", "export", "all", scratch_ / "three", "--format", "png", "--jobs", "3"});
    ASSERT_EQ(one.code, 0) << one.err;
    ASSERT_EQ(three.code, 0) << three.err;
    EXPECT_EQ(three.out, one.out);
    EXPECT_EQ(three.err, one.err);
    std::vector<std::string> names;
    // Directory order is not fixed, so both name lists are sorted before being compared.
    for (const auto& entry : fs::directory_iterator(scratch_ / "one")) names.push_back(entry.path().filename().string());
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(scratch_ / "three")) others.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::sort(others.begin(), others.end());
    ASSERT_EQ(others, names);
    int differing = 0;
    for (const std::string& name : names)
        differing += ReadFileBytes(scratch_ / ("one/" + name)) != ReadFileBytes(scratch_ / ("three/" + name));
    EXPECT_EQ(differing, 0);

    // --jobs 0 is outside 1 to 256, so this is a usage error with exit 2.
    const CliResult zero = Cli({"art", "export", "all", scratch_ / "none", "--jobs", "0"});
    EXPECT_EQ(zero.code, 2);
    EXPECT_EQ(zero.err.substr(0, zero.err.find('\n')), "tessarol-cli: --jobs takes a number of cores from 1 to 256");
    // --jobs with a single tile is a usage error too.
    EXPECT_EQ(Cli({"art", "export", "5", scratch_ / "x.bmp", "--jobs", "2"}).code, 2);
}

// Works on a copy, because it patches VERDATA.MUL. Tile 10753's art is first exported, then put
// into tile 3 straight from the BMP and into tile 16384 through a DAT made by `art encode`. Both
// tiles must then show the same pixels.
TEST_F(CliTest, PatchedBitmapIsWhatVerdataThenShows) {
    const std::string set = CopyOfSet();
    ASSERT_EQ(CliIn(set, {"art", "export", "10753", scratch_ / "potion.bmp", "--from", "art"}).code, 0);

    const CliResult patched = CliIn(set, {"art", "patch", "3", scratch_ / "potion.bmp"});
    ASSERT_EQ(patched.code, 0) << patched.err;
    // The exact text, spelling included, is what the tool prints.
    EXPECT_EQ(patched.err, "SUCCES: patch completed succesfully\n");
    // No mirtoc.dat may be left in the data folder after a patch.
    EXPECT_FALSE(FileExists(set + "/mirtoc.dat"));

    ASSERT_EQ(CliIn(set, {"art", "encode", scratch_ / "potion.bmp", scratch_ / "potion.dat"}).code, 0);
    ASSERT_EQ(CliIn(set, {"art", "patch", "16384", scratch_ / "potion.dat"}).code, 0);
    EXPECT_TRUE(FileExists(scratch_ / "potion.dat")) << "a DAT file is kept";

    const auto potion = ReadBmp(scratch_ / "potion.bmp").pixels;
    for (const char* tile : {"3", "16384"}) {
        ASSERT_EQ(CliIn(set, {"art", "export", tile, scratch_ / "shown.bmp", "--from", "verdata"}).code, 0) << tile;
        EXPECT_EQ(ReadBmp(scratch_ / "shown.bmp").pixels, potion) << tile;
    }
    // The patched list must now begin with 2 and then 3.
    EXPECT_NE(CliIn(set, {"info"}).out.find("\"patchedTiles\":[2,3,"), std::string::npos);
}

// Each bad source must exit 1 with its own message, and VERDATA.MUL must end up byte for byte as
// it began.
TEST_F(CliTest, PatchRefusalsLeaveVerdataAsItWas) {
    const std::string set = CopyOfSet(), verdata = set + "/VERDATA.MUL";
    const auto before = ReadFileBytes(verdata);
    WriteFileBytes(scratch_ / "junk.dat", {0xFF, 0, 0, 0, 4, 0, 2, 0, 0, 0, 200, 0});  // lineStart past the end
    // 401 pixels wide must be refused as too big.
    WriteBmpFile(Bitmap(401, 10, PixelFormat::Bits24), scratch_ / "wide.bmp");
    WriteBmpFile(Bitmap(300, 300, PixelFormat::Bits24), scratch_ / "blank.bmp");
    WriteFileBytes(scratch_ / "text.bmp", {'n', 'o', 't'});
    WriteBmpFile(Bitmap(100, 100, PixelFormat::Bits24), scratch_ / "cut.bmp");
    // The full file is 54 header bytes plus 100 rows of 300 bytes (100 pixels times 3, already a
    // multiple of 4), which is 30054. Cutting it to 2000 bytes leaves most rows missing.
    std::filesystem::resize_file(scratch_ / "cut.bmp", 2000);  // of 30054: most of the pixels missing
    struct Case {
        std::string source;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{{"junk.dat", "does not hold an art record"},
                                           {"missing.dat", "cannot open"},
                                           {"wide.bmp", "ERROR: Bitmap is too big to convert"},
                                           {"blank.bmp", "300 x 300"},
                                           {"text.bmp", "ERROR: Bitmap image is not valid"},
                                           {"cut.bmp", "ERROR: Bitmap image is not valid"},
                                           {"missing.bmp", "ERROR: Cannot open file"}}) {
        // Every case targets tile 7. Any write by an earlier case would show up in the comparison
        // at the end.
        const CliResult r = CliIn(set, {"art", "patch", "7", scratch_ / c.source});
        EXPECT_EQ(r.code, 1) << c.source;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.source << ": " << r.err;
    }
    EXPECT_TRUE(ReadFileBytes(verdata) == before);
    EXPECT_FALSE(FileExists(set + "/mirtoc.dat"));
}

#ifndef _WIN32
// This process holding VERDATA.MUL open is "another application" to the tool: the
// patch lands all the same, and this process goes on reading the version it opened.
TEST_F(CliTest, PatchWhileVerdataIsReadLandsAndTheReaderKeepsItsVersion) {
    // Works on a copy, since the patch changes VERDATA.MUL.
    const std::string set = CopyOfSet(), verdata = set + "/VERDATA.MUL";
    const auto before = ReadFileBytes(verdata);
    ASSERT_EQ(CliIn(set, {"art", "export", "10753", scratch_ / "potion.bmp"}).code, 0);
    // Opened before the patch, so this handle refers to the file as it was.
    std::FILE* held = std::fopen(verdata.c_str(), "rb");
    ASSERT_NE(held, nullptr);
    const CliResult r = CliIn(set, {"art", "patch", "3", scratch_ / "potion.bmp"});
    // One byte larger than the old file, so a handle that saw the grown file would read more than
    // before.size() bytes. resize then keeps only what fread returned.
    std::vector<std::uint8_t> seen(before.size() + 1);
    seen.resize(std::fread(seen.data(), 1, seen.size(), held));
    std::fclose(held);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "SUCCES: patch completed succesfully\n");
    // The held handle still reads the old bytes, while the path now names a file more than 20
    // bytes larger.
    EXPECT_TRUE(seen == before);
    EXPECT_GT(ReadFileBytes(verdata).size(), before.size() + 20);
    // No verdata.tmp may remain after the patch.
    EXPECT_FALSE(FileExists(set + "/verdata.tmp"));
}

// Files that are not regular files are named as such at once, in every command:
// nothing blocks at an open, reads a device without end, or replaces a FIFO.
TEST_F(CliTest, FilesThatAreNotRegularFilesAreRefusedAsSuch) {
    // kind is "fifo" for a named pipe; otherwise it is a device path that the data file is made a
    // symlink to. code is the expected exit status.
    struct Case {
        const char* name;     // the data file replaced
        const char* kind;  // "fifo", or a device to name in fileloc.cfg
        std::vector<std::string> args;
        int code;
        const char* error;
    };
    // Made from the shared set first, so the VERDATA case has a source picture.
    ASSERT_EQ(Cli({"art", "export", "10753", scratch_ / "potion.bmp"}).code, 0);
    // `tile 5` exits 0 even though VERDATA.MUL is a device: it still prints the error, and the
    // command itself succeeds.
    const std::vector<Case> cases{
        {"TILEDATA.MUL", "/dev/zero", {"info"}, 1, "ERROR: TILEDATA.MUL is not a regular file (it is a folder, a FIFO or a device)"},
        {"ART.MUL", "fifo", {"art", "export", "3", scratch_ / "x.bmp"}, 1, "ERROR: ART.MUL is not a regular file (it is a folder, a FIFO or a device)"},
        {"VERDATA.MUL", "fifo", {"art", "patch", "3", scratch_ / "potion.bmp"}, 1, "ERROR: VERDATA.MUL is not a regular file (it is a folder, a FIFO or a device)"},
        {"VERDATA.MUL", "/dev/null", {"tile", "5"}, 0, "ERROR: VERDATA.MUL is not a regular file (it is a folder, a FIFO or a device)"},
    };
    const Watchdog watchdog(60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own copy. remove_all at the end of the loop lets CopyOfSet create
        // scratch_/set again.
        const std::string set = CopyOfSet();
        const std::string file = set + "/" + c.name;
        // The regular file is removed first, so the FIFO or symlink can take its name.
        fs::remove(file);
        if (std::string(c.kind) == "fifo") {
            ASSERT_TRUE(MakeFifo(file));
        } else {
            fs::create_symlink(c.kind, file);
        }
        const CliResult r = CliIn(set, c.args);
        EXPECT_EQ(r.code, c.code);
        // The message names the path it tried on a line of its own.
        EXPECT_EQ(r.err, std::string(c.error) + "\n" + fs::path(file).lexically_normal().string() + "\n");
        // The special file must still be in place, not replaced by a regular file.
        EXPECT_TRUE(fs::is_fifo(file) || fs::is_symlink(file));
        EXPECT_FALSE(FileExists(scratch_ / "x.bmp"));
        // Without this, the next CopyOfSet would throw on the existing files.
        fs::remove_all(set);
    }
}

// Runs tessarol-cli -C dir args... with its output discarded; the exit code and the
// peak resident memory of that one process, in kilobytes.
std::pair<int, long> RunMeasured(const std::string& dir, const std::vector<std::string>& args) {
    std::vector<std::string> all{TESSAROL_CLI, "-C", dir};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers point into the strings in `all`, which must outlive execv. execv needs a
    // null-terminated argv.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Both streams go to /dev/null, so no output is captured.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execv(argv[0], argv.data());
        // Reached only if execv fails. _exit skips the atexit handlers and buffer flushes copied
        // from the parent test process.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // A failed fork or wait gives {-1, 0}. ru_maxrss is the child's peak resident size, in
    // kilobytes on Linux.
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return {-1, 0};
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

// Encodes a real 20 x 20 BMP and one that claims 5000 x 5000. The second must be refused without
// using much more memory than the first.
TEST_F(CliTest, AHugeDeclaredBitmapIsRefusedWithoutTakingItsMemory) {
    WriteBmpFile(Bitmap(20, 20, PixelFormat::Bits24), scratch_ / "small.bmp");
    // 1 KB declaring 5000 x 5000 at 24 bits: 75 MB of pixels, 100 MB as an image.
    auto huge = ReadFileBytes(scratch_ / "small.bmp");
    // Pads the file to 1 KB with zeros. The real pixels stay in place.
    huge.resize(1024, 0);
    // Width sits at byte 18 and height at byte 22, little-endian: 0x1388 is 5000. That is 5000 x
    // 5000 x 3 = 75,000,000 bytes of pixels.
    huge[18] = huge[22] = 0x88;
    huge[19] = huge[23] = 0x13;
    WriteFileBytes(scratch_ / "huge.bmp", huge);

    const auto [smallCode, smallPeak] = RunMeasured(scratch_.Folder(), {"art", "encode", scratch_ / "small.bmp", scratch_ / "small.dat"});
    const auto [hugeCode, hugePeak] = RunMeasured(scratch_.Folder(), {"art", "encode", scratch_ / "huge.bmp", scratch_ / "huge.dat"});
    EXPECT_EQ(smallCode, 0);
    EXPECT_EQ(hugeCode, 1);
    EXPECT_FALSE(FileExists(scratch_ / "huge.dat"));
    // 32 * 1024 kilobytes is 32 MB, well below what the claimed size would take.
    EXPECT_LT(hugePeak, smallPeak + 32 * 1024) << "kilobytes at the peak: " << hugePeak << " against " << smallPeak;
    // Run again through CliIn, because RunMeasured throws the message away.
    EXPECT_NE(CliIn(scratch_.Folder(), {"art", "encode", scratch_ / "huge.bmp", scratch_ / "huge.dat"}).err.find(
                  "ERROR: Bitmap is too big to convert"),
              std::string::npos);
}
#endif

// A mistake prints its reason and the one line that names the help to read, nothing
// on standard output, and exits with 2; the help itself is not printed.
TEST_F(CliTest, UsageErrorsGiveTheReasonAndWhereTheHelpIs) {
    // help is the text placed between "tessarol-cli" and " --help"; it is empty for the top level.
    struct Case {
        std::vector<std::string> args;
        std::string reason;
        std::string help;  // the command whose --help is named
    };
    const Case cases[] = {
        {{}, "no command given", ""},
        {{"-C"}, "-C needs DIR", ""},
        {{"bogus"}, "unknown command 'bogus'", ""},
        {{"--bogus"}, "unknown option --bogus", ""},
        {{"sample"}, "sample needs DIR", " sample"},
        {{"sample", "a", "b"}, "unexpected argument 'b'", " sample"},
        {{"info", "extra"}, "unexpected argument 'extra'", " info"},
        {{"tile"}, "tile needs a tile number", " tile"},
        {{"tile", "abc"}, "'abc' is not a tile number", " tile"},
        {{"tile", "5", "--set"}, "--set needs FIELD=VALUE ...", " tile"},
        {{"tile", "5", "--set", "colour=1"}, "unknown field 'colour' (name, flags, weight, layer, gump, height)", " tile"},
        {{"tile", "5", "--set", "weight"}, "--set takes FIELD=VALUE, not 'weight'", " tile"},
        {{"tile", "5", "find", "--patched"}, "tile find takes no tile number and no --set", " tile find"},
        {{"art"}, "art needs export, encode or patch", " art"},
        {{"art", "draw"}, "unknown art command 'draw'", " art"},
        {{"art", "export", "5"}, "art export needs OUT", " art export"},
        {{"art", "export", "16385", "x.bmp"}, "'16385' is not a tile number from 0 to 16384", " art export"},
        {{"art", "export", "-1", "x.bmp"}, "'-1' is not a tile number from 0 to 16384", " art export"},
        {{"art", "export", "5", "x.bmp", "--from", "disk"}, "--from takes art, verdata or auto", " art export"},
        {{"art", "export", "5", "x.bmp", "--format", "gif"}, "--format takes bmp or png", " art export"},
        {{"art", "export", "5", "x.bmp", "--from"}, "--from needs art|verdata|auto", " art export"},
        {{"art", "export", "all", "-"}, "art export all writes into a folder, not to standard output", " art export"},
        {{"art", "encode", "in.bmp"}, "art encode needs OUT.dat", " art encode"},
        {{"art", "patch", "16385", "x.bmp"}, "'16385' is not a tile number from 0 to 16384", " art patch"},
        {{"anim"}, "anim needs N", " anim"},
        // A form after anim's tile number names anim's help, which shows every form.
        {{"anim", "5", "strip"}, "anim N strip needs OUT", " anim"},
        {{"anim", "5", "--set", "count=1", "strip", "s.bmp"}, "--set and --new go with anim N alone", " anim"},
        {{"verdata"}, "verdata needs list, check, extract, compact or revert", " verdata"},
        {{"verdata", "list", "x"}, "unexpected argument 'x'", " verdata list"},
        {{"verdata", "revert"}, "verdata revert needs TILE", " verdata revert"},
    };
    for (const Case& c : cases) {
        const CliResult r = Cli(c.args);
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(r.code, 2);
        // Exactly two stderr lines: the reason, then the pointer to the most specific help.
        EXPECT_EQ(r.err, "tessarol-cli: " + c.reason + "\nTry 'tessarol-cli" + c.help + " --help' for more.\n");
        EXPECT_EQ(r.out, "");
    }
}

// --help, after the tool or any command, prints that command's usage lines first and
// its commands, on standard output, and nothing else runs.
TEST_F(CliTest, EveryCommandHasItsHelp) {
    // Help goes to stdout and exits 0. The first line and one line inside the help are checked.
    struct Case {
        std::vector<std::string> args;
        std::string usage;     // the first line
        std::string mentions;  // a line the help holds
    };
    const Case cases[] = {
        {{"--help"}, "usage: tessarol-cli [-C DIR] COMMAND ...", "  verdata                 list, check, extract, compact and revert VERDATA.MUL"},
        {{"-h"}, "usage: tessarol-cli [-C DIR] COMMAND ...", "Exit status: 0 done, 1 failed (a message says why), 2 usage error,"},
        {{"sample", "--help"}, "usage: tessarol-cli sample DIR [--force]", "  --force"},
        {{"art", "--help"}, "usage: tessarol-cli art export N OUT [--from art|verdata|auto] [--format bmp|png]", "  encode"},
        {{"art", "export", "--help"}, "usage: tessarol-cli art export N OUT [--from art|verdata|auto] [--format bmp|png]", "  --jobs N"},
        {{"anim", "--help"}, "usage: tessarol-cli anim N", "       tessarol-cli anim N strip OUT [--first K]"},
        {{"anim", "5", "export", "--help"}, "usage: tessarol-cli anim N export OUT [--full]", "  --full"},
        {{"tile", "find", "--help"}, "usage: tessarol-cli tile find [--name TEXT] [--flag NAME ...] [--patched] [--animated]", "  --flag NAME"},
        {{"verdata", "--help"}, "usage: tessarol-cli verdata list", "       tessarol-cli verdata revert [--anim] TILE"},
        {{"verdata", "revert", "--help"}, "usage: tessarol-cli verdata revert [--anim] TILE", "  --anim"},
        // --help wins over a mistake elsewhere on the line.
        {{"art", "export", "5", "--from", "disk", "--help"}, "usage: tessarol-cli art export N OUT [--from art|verdata|auto] [--format bmp|png]", "  N"},
    };
    for (const Case& c : cases) {
        const CliResult r = Cli(c.args);
        SCOPED_TRACE(c.usage);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.usage);
        // A leading "\n" makes mentions match only at the start of a line, including the first
        // line.
        EXPECT_NE(("\n" + r.out).find("\n" + c.mentions), std::string::npos) << r.out;
    }
    // --version prints a single line on stdout.
    const CliResult version = Cli({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "tessarol-cli 1.0.0.0\n");
}

// scratch_ has no fileloc.cfg, so loading fails. The message is followed by the path it looked
// for.
TEST_F(CliTest, WithoutAConfigFileTheLoadSaysSo) {
    const CliResult r = CliIn(scratch_.Folder(), {"info"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "ERROR: config file not found\n" + scratch_ / "fileloc.cfg" + "\n");
}

}  // namespace
}  // namespace tess
