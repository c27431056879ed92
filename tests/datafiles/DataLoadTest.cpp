/*
 * Checks LoadDataFiles. It reads up to four paths from fileloc.cfg in the working directory, or
 * takes the usual names when ByUsualNames is set, and opens ART.MUL, ARTIDX.MUL, TILEDATA.MUL and
 * VERDATA.MUL in that order. Each test runs in a scratch folder that the fixture makes current.
 * Each one collects the rows and marks the load hands to its sinks, then compares the LoadResult,
 * the reported errors and which DataFileSet members are left open. Parameterised suites cover the
 * step at which a load stops, lines naming one file twice through links, and paths that are
 * folders, FIFOs, sockets or devices. A stop leaves the files of earlier steps open.
 */
#include "datafiles/DataLoad.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "datafiles/ConfigFile.h"
#include "datafiles/TileEdit.h"
#include "patching/VerdataRebuild.h"
#include "platform/FileOps.h"

#ifndef _WIN32
#include <unistd.h>
#endif
#include "tests/datafiles/DataFixtures.h"
#include "tests/support/NonRegularFiles.h"

namespace tess::test {
namespace {

// Which members of the DataFileSet are open, in FormDestroy's order.
std::string OpenMembers(const DataFileSet& f) {
    // Builds the names in a fixed order, each followed by a space, so an expected value such as
    // "Art Config " is compared as one string and an empty string means nothing is open.
    std::string s;
    if (f.Art.IsOpen()) s += "Art ";
    if (f.ArtIdx.IsOpen()) s += "ArtIdx ";
    if (f.TileData.IsOpen()) s += "TileData ";
    if (f.Config.IsOpen()) s += "Config ";
    if (f.Verdata.IsOpen()) s += "Verdata ";
    return s;
}

// Runs the load in a scratch folder that holds ART.MUL, ARTIDX.MUL, a
// TILEDATA.MUL of 40 records and a VERDATA.MUL marking tiles 5 and 7.
class DataLoadTest : public ::testing::Test {
protected:
    // Relative paths in fileloc.cfg and the usual names resolve against the working directory, so
    // SetUp moves into the scratch folder before writing the files. TearDown restores the previous
    // folder; without that, later tests would still run inside this one.
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(fx.dir.Folder());
        fx.Write("ART.MUL", Bytes(64, 1));
        fx.Write("ARTIDX.MUL", Bytes(64, 2));
        fx.Write("TILEDATA.MUL", TileDataFile(40));
        // The two entries have file ids 4 and 3 and block ids 0x4005 and 0x4007, which the load
        // reports as the marks 5 and 7.
        fx.Write("VERDATA.MUL", VerdataFile({{4, 0x4005, {}}, {3, 0x4007, {}}}));
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    // Writes the text byte for byte with no newline added, so a test decides whether the last line
    // ends in one.
    void Config(const std::string& text) { fx.Write("fileloc.cfg", Bytes(text.begin(), text.end())); }

    // Both collectors are cleared first so a second Load in one test shows only what that load
    // handed over. fillTileRow keeps the raw Name per row number, and markTile appends rows in
    // arrival order.
    LoadResult Load() {
        rows.clear();
        marks.clear();
        LoadSinks sinks;
        sinks.fillTileRow = [this](std::int32_t n, const TileRecord& r) { rows[n] = r.Name(); };
        sinks.markTile = [this](std::int32_t row) { marks.push_back(row); };
        return LoadDataFiles(fx.state, sinks);
    }

    DataFixture fx;
    std::map<std::int32_t, std::string> rows;
    std::vector<std::int32_t> marks;

private:
    std::filesystem::path previous_;
};

// With no fileloc.cfg and ByUsualNames left as the fixture sets it, the load ends before any data
// file is tried, so nothing is open and StaticFilesOpen is false.
TEST_F(DataLoadTest, WithoutConfigFileNothingOpens) {
    EXPECT_EQ(Load(), LoadResult::NoConfig);
    EXPECT_EQ(fx.Errors(), std::vector<std::string>{InFolder("config file not found\n{dir}/fileloc.cfg", fx.dir.Folder())});
    EXPECT_EQ(OpenMembers(fx.state.Files), "");
    EXPECT_FALSE(fx.state.Files.StaticFilesOpen());
}

// One stop of the load: the fileloc.cfg text, the expected result, the single error message as a
// template passed through InFolder with the scratch folder, and the OpenMembers string left
// behind.
struct StopCase {
    const char* label;
    std::string config;
    LoadResult result;
    const char* message;
    const char* open;
};

class DataLoadStopTest : public DataLoadTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(DataLoadStopTest, StopsWithTheFilesOfEarlierStepsOpen) {
    Config(GetParam().config);
    EXPECT_EQ(Load(), GetParam().result);
    EXPECT_EQ(fx.Errors(), std::vector<std::string>{InFolder(GetParam().message, fx.dir.Folder())});
    EXPECT_EQ(OpenMembers(fx.state.Files), GetParam().open);
    // Every stop here comes before TILEDATA.MUL is scanned, so no row may have reached the sink.
    EXPECT_TRUE(rows.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, DataLoadStopTest,
    ::testing::Values(StopCase{"EmptyConfig", "", LoadResult::NoArt,
                               "ART.MUL not found\n({dir}/fileloc.cfg names no path for it)", "Config "},
                      // ART.MUL lies in the working directory, but an empty path opens nothing.
                      StopCase{"BlankFirstLine", "\nART.MUL\nARTIDX.MUL\nTILEDATA.MUL\n", LoadResult::NoArt,
                               "ART.MUL not found\n({dir}/fileloc.cfg names no path for it)", "Config "},
                      StopCase{"MissingArtIdx", "ART.MUL\nnone.mul\n", LoadResult::NoArtIdx, "ARTIDX.MUL not found\n{dir}/none.mul",
                               "Art Config "},
                      StopCase{"TwoLines", "ART.MUL\nARTIDX.MUL", LoadResult::NoTileData, "TILEDATA.MUL not found\n({dir}/fileloc.cfg names no path for it)",
                               "Art ArtIdx Config "},
                      // A folder is no data file, though some systems open one for reading.
                      StopCase{"FolderAsTileData", "ART.MUL\nARTIDX.MUL\n.\n", LoadResult::NoTileData,
                               "TILEDATA.MUL is not a regular file (it is a folder, a FIFO or a device)\n{dir}",
                               "Art ArtIdx Config "}),
    [](const auto& tc) { return std::string(tc.param.label); });

// Spaces, tabs and the carriage return of CRLF line ends must be stripped from each path, since
// the files exist only under the bare names.
TEST_F(DataLoadTest, CompleteLoadFillsRowsMarksTilesAndKeepsPaths) {
    Config("  ART.MUL \r\n ARTIDX.MUL\r\nTILEDATA.MUL  \r\n\tVERDATA.MUL\r\nanimdata.mul\r\n");
    EXPECT_EQ(Load(), LoadResult::Complete);
    EXPECT_TRUE(fx.messages.messages.empty());
    EXPECT_EQ(OpenMembers(fx.state.Files), "Art ArtIdx TileData Config Verdata ");
    // The paths are kept as written in fileloc.cfg, relative to the working directory, because
    // writers such as WriteTileRecord open the file again by this path.
    EXPECT_EQ(fx.state.Files.TileDataPath, "TILEDATA.MUL");
    EXPECT_EQ(fx.state.Files.VerdataPath, "VERDATA.MUL");
    ASSERT_EQ(rows.size(), 40u);
    EXPECT_EQ(rows[0], "tile 0");
    EXPECT_EQ(rows[39], "tile 39");
    // Marks arrive in the order of VERDATA.MUL's entries, 5 before 7.
    EXPECT_EQ(marks, (std::vector<std::int32_t>{5, 7}));
    // fileloc.cfg stays open, positioned after line 4.
    EXPECT_EQ(ReadConfigLine(fx.state.Files.Config.get()), "animdata.mul");
}

// Files named in another case than fileloc.cfg names them (a folder copied from a
// system whose names ignore case) are found, and the writers keep the paths found.
// A set that goes by its usual names needs no fileloc.cfg.
TEST_F(DataLoadTest, FindsFilesWhoseNamesDifferInCase) {
    // After the renames these two files exist only under other cases, while fileloc.cfg and the
    // usual names still spell them in capitals.
    std::filesystem::rename("TILEDATA.MUL", "tiledata.mul");
    std::filesystem::rename("VERDATA.MUL", "Verdata.Mul");
    // Both rounds share one fixture. fileloc.cfg is removed at the start of each round so the
    // usual-names round really has none, which is why Config is then missing from OpenMembers.
    for (const bool byUsualNames : {false, true}) {
        SCOPED_TRACE(byUsualNames ? "by usual names" : "by fileloc.cfg");
        std::filesystem::remove("fileloc.cfg");
        if (!byUsualNames) Config("ART.MUL\nARTIDX.MUL\nTILEDATA.MUL\nVERDATA.MUL\n");
        fx.state.Files.ByUsualNames = byUsualNames;
        EXPECT_EQ(Load(), LoadResult::Complete);
        EXPECT_TRUE(fx.messages.messages.empty());
        EXPECT_EQ(OpenMembers(fx.state.Files), byUsualNames ? "Art ArtIdx TileData Verdata " : "Art ArtIdx TileData Config Verdata ");
        // The stored path is the name found on disk, not the spelling that was asked for.
        EXPECT_EQ(fx.state.Files.TileDataPath, "tiledata.mul");
        EXPECT_EQ(fx.state.Files.VerdataPath, "Verdata.Mul");
        EXPECT_EQ(rows.size(), 40u);
        EXPECT_EQ(marks, (std::vector<std::int32_t>{5, 7}));
    }
}

// Three lines are enough for the rows: all 40 are filled, but the missing fourth path gives
// NoVerdata with an empty VerdataPath, so no tile is marked.
TEST_F(DataLoadTest, ThreeLinesLoadWithoutMarks) {
    Config("ART.MUL\nARTIDX.MUL\nTILEDATA.MUL\n");
    EXPECT_EQ(Load(), LoadResult::NoVerdata);
    EXPECT_EQ(fx.Errors(), std::vector<std::string>{
                               InFolder("VERDATA.MUL not found\n({dir}/fileloc.cfg names no path for it)", fx.dir.Folder())});
    EXPECT_EQ(OpenMembers(fx.state.Files), "Art ArtIdx TileData Config ");
    EXPECT_EQ(fx.state.Files.VerdataPath, "");
    EXPECT_EQ(rows.size(), 40u);
    EXPECT_TRUE(marks.empty());
}

// The load must split the 250-character line after its first 199 characters and take the remaining
// 51 as the next path. Both halves exist as files, so the load completes only if the split falls
// exactly there, leaving TILEDATA.MUL and VERDATA.MUL as paths 3 and 4.
TEST_F(DataLoadTest, LineOf250CharactersGivesTwoPaths) {
    const std::string first(199, 'a');
    const std::string second(51, 'b');
    fx.Write(first, Bytes(8, 1));
    fx.Write(second, Bytes(8, 2));
    Config(first + second + "\nTILEDATA.MUL\nVERDATA.MUL\n");
    EXPECT_EQ(Load(), LoadResult::Complete);
    EXPECT_EQ(rows.size(), 40u);
}

// A second load in the same state must close the earlier files and use the new ones. Record 2
// reads and record 3 does not, because SMALL.MUL holds only three records.
TEST_F(DataLoadTest, RepeatedLoadUsesTheNewFiles) {
    Config("ART.MUL\nARTIDX.MUL\nTILEDATA.MUL\nVERDATA.MUL\n");
    ASSERT_EQ(Load(), LoadResult::Complete);
    fx.Write("SMALL.MUL", TileDataFile(3));
    Config("ART.MUL\nARTIDX.MUL\nSMALL.MUL\nVERDATA.MUL\n");
    EXPECT_EQ(Load(), LoadResult::Complete);
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_EQ(fx.state.Files.TileDataPath, "SMALL.MUL");
    EXPECT_TRUE(ReadCurrentTile(fx.state, 2));
    EXPECT_FALSE(ReadCurrentTile(fx.state, 3));

    // A reload that stops at line 2 leaves only the new fileloc.cfg and ART.MUL open.
    Config("ART.MUL\n");
    EXPECT_EQ(Load(), LoadResult::NoArtIdx);
    EXPECT_EQ(OpenMembers(fx.state.Files), "Art Config ");
}

#ifndef _WIN32
// A later line names, through a symbolic link, a hard link or another spelling of the path, a file
// an earlier line already opened. rows is the number of tile rows filled before the stop.
struct SameFileCase {
    const char* label;
    std::string config;
    const char* message;
    const char* open;
    std::size_t rows;
};

class DataLoadSameFileTest : public DataLoadTest, public ::testing::WithParamInterface<SameFileCase> {
protected:
    // The links are made after the base SetUp has moved into the scratch folder, so link names and
    // targets are relative to it. symlink and link are POSIX calls, hence the _WIN32 guard.
    void SetUp() override {
        DataLoadTest::SetUp();
        ASSERT_EQ(symlink("TILEDATA.MUL", "tiles-link.mul"), 0);
        ASSERT_EQ(link("ART.MUL", "art-hardlink.mul"), 0);
    }
};

// A line naming, by a link or another path, the file of an earlier line stops the load
// before that file is opened as the second one; a patch then has no VERDATA.MUL to
// write and leaves TILEDATA.MUL alone.
TEST_P(DataLoadSameFileTest, StopsBeforeOpeningOneFileAsTwo) {
    const SameFileCase& c = GetParam();
    Config(c.config);
    // The bytes of TILEDATA.MUL are captured before the load so the end of the test can show the
    // failed rebuild left them unchanged.
    const Bytes tiledata = ReadFileBytes("TILEDATA.MUL");
    EXPECT_EQ(Load(), LoadResult::SameFile);
    EXPECT_EQ(fx.Errors(), std::vector<std::string>{InFolder(c.message, fx.dir.Folder())});
    EXPECT_EQ(OpenMembers(fx.state.Files), c.open);
    EXPECT_EQ(rows.size(), c.rows);
    // A SameFile stop keeps no VERDATA.MUL path, which leaves the rebuild below nothing to write.
    EXPECT_EQ(fx.state.Files.VerdataPath, "");

    fx.Write("mirtoc.dat", SolidArtRecord(2, 2, 0x7C00));
    fx.state.PatchSourcePath = "mirtoc.dat";
    EXPECT_EQ(RebuildVerdata(fx.state, {kFileIdArt, kStaticBlockBase + 1}, fx.state.PatchSourcePath, SystemFileOps(), nullptr),
              RebuildOutcome::Failed);
    EXPECT_EQ(ReadFileBytes("TILEDATA.MUL"), tiledata);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DataLoadSameFileTest,
    ::testing::Values(
        SameFileCase{"VerdataLinksToTileData", "ART.MUL\nARTIDX.MUL\nTILEDATA.MUL\ntiles-link.mul\n",
                     "VERDATA.MUL is the same file as TILEDATA.MUL (lines 3 and 4 of fileloc.cfg name one file); the "
                     "load stops so that no data file is written as another",
                     "Art ArtIdx TileData Config ", 40},
        SameFileCase{"ArtIdxIsAHardLinkOfArt", "ART.MUL\nart-hardlink.mul\nTILEDATA.MUL\nVERDATA.MUL\n",
                     "ARTIDX.MUL is the same file as ART.MUL (lines 1 and 2 of fileloc.cfg name one file); the load "
                     "stops so that no data file is written as another",
                     "Art Config ", 0},
        SameFileCase{"TileDataByAnotherPath", "./TILEDATA.MUL\nARTIDX.MUL\nTILEDATA.MUL\nVERDATA.MUL\n",
                     "TILEDATA.MUL is the same file as ART.MUL (lines 1 and 3 of fileloc.cfg name one file); the load "
                     "stops so that no data file is written as another",
                     "Art ArtIdx Config ", 0}),
    [](const auto& tc) { return std::string(tc.param.label); });

// Only regular files are data files. Each of these would block the load at its open
// (a FIFO without a writer) or read without end (a device); every one of them must
// get its own line's "not found" at once.
struct NonRegularCase {
    const char* label;
    const char* kind;  // "fifo", "socket", or the device path to name
    int line;          // 0: fileloc.cfg itself; 1 to 4: that line names it
    LoadResult result;
    const char* message;
    const char* open;
};

class DataLoadNonRegularFileTest : public DataLoadTest, public ::testing::WithParamInterface<NonRegularCase> {};

TEST_P(DataLoadNonRegularFileTest, SaysAtOnceThatTheFileIsNoRegularFile) {
    const NonRegularCase& c = GetParam();
    std::vector<std::string> lines{"ART.MUL", "ARTIDX.MUL", "TILEDATA.MUL", "VERDATA.MUL"};
    // A FIFO or socket is created in the scratch folder under the name odd and named by its full
    // path; any other kind is used as an existing device path.
    std::string odd = c.kind;
    if (odd == "fifo" || odd == "socket") {
        const std::string path = fx.dir / "odd";
        ASSERT_TRUE(odd == "fifo" ? MakeFifo(path) : MakeSocketFile(path));
        odd = path;
    }
    if (c.line > 0) lines[static_cast<std::size_t>(c.line - 1)] = odd;
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    if (c.line == 0) {
        ASSERT_TRUE(MakeFifo(fx.dir / "fileloc.cfg"));
    } else {
        Config(text);
    }

    const Watchdog watchdog;
    EXPECT_EQ(Load(), c.result);
    EXPECT_EQ(fx.Errors(), std::vector<std::string>{InFolder(c.message, fx.dir.Folder())});
    EXPECT_EQ(OpenMembers(fx.state.Files), c.open);
    // Only VERDATA.MUL is opened after the TILEDATA.MUL scan, so only a NoVerdata stop has filled
    // the 40 rows.
    EXPECT_EQ(rows.size(), c.result == LoadResult::NoVerdata ? 40u : 0u);
    EXPECT_TRUE(marks.empty());
}

// DevZeroAsTileData and DevNullAsArt name system devices directly, so their messages show the
// device path instead of the scratch folder.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DataLoadNonRegularFileTest,
    ::testing::Values(NonRegularCase{"FifoAsConfig", "fifo", 0, LoadResult::NoConfig, "config file not found\n{dir}/fileloc.cfg", ""},
                      NonRegularCase{"FifoAsArt", "fifo", 1, LoadResult::NoArt, "ART.MUL is not a regular file (it is a folder, a FIFO or a device)\n{dir}/odd", "Config "},
                      NonRegularCase{"SocketAsArtIdx", "socket", 2, LoadResult::NoArtIdx, "ARTIDX.MUL is not a regular file (it is a folder, a FIFO or a device)\n{dir}/odd", "Art Config "},
                      NonRegularCase{"DevZeroAsTileData", "/dev/zero", 3, LoadResult::NoTileData, "TILEDATA.MUL is not a regular file (it is a folder, a FIFO or a device)\n/dev/zero",
                                  "Art ArtIdx Config "},
                      NonRegularCase{"DevNullAsArt", "/dev/null", 1, LoadResult::NoArt, "ART.MUL is not a regular file (it is a folder, a FIFO or a device)\n/dev/null", "Config "},
                      // The load is complete without VERDATA.MUL, as when the file is missing.
                      NonRegularCase{"FifoAsVerdata", "fifo", 4, LoadResult::NoVerdata, "VERDATA.MUL is not a regular file (it is a folder, a FIFO or a device)\n{dir}/odd",
                                  "Art ArtIdx TileData Config "}),
    [](const auto& tc) { return std::string(tc.param.label); });
#endif

}  // namespace
}  // namespace tess::test
