#include "datafiles/ConfigFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempFiles.h"

namespace tess {
namespace {

struct LineCase {
    const char* label;
    std::string content;
    std::vector<std::string> lines;  // what successive reads give
};

class ReadConfigLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadConfigLineTest, ReadsLinesByTheBufferRules) {
    const LineCase& c = GetParam();
    TempDir dir;
    const std::string path = dir / "fileloc.cfg";
    WriteFileBytes(path, std::vector<std::uint8_t>(c.content.begin(), c.content.end()));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<std::string> got;
    for (std::size_t i = 0; i < c.lines.size(); ++i) got.push_back(ReadConfigLine(f));
    std::fclose(f);
    EXPECT_EQ(got, c.lines);
}

const std::string k250 = std::string(199, 'a') + std::string(51, 'b');

INSTANTIATE_TEST_SUITE_P(
    Lines, ReadConfigLineTest,
    ::testing::Values(
        LineCase{"CrLfAndSpaces", "  art.mul \r\n\tidx dir/idx.mul\t\r\ntile.mul\n", {"art.mul", "idx dir/idx.mul", "tile.mul", ""}},
        LineCase{"LongLineSplitAt199", k250 + "\nnext\n", {std::string(199, 'a'), std::string(51, 'b'), "next"}},
        // 198 characters and CR fill the 199 bytes: the LF then reads as an empty line.
        LineCase{"CrLfAfter198", std::string(198, 'c') + "\r\nnext\n", {std::string(198, 'c'), "", "next"}},
        LineCase{"LfAfter198", std::string(198, 'c') + "\nnext\n", {std::string(198, 'c'), "next"}},
        LineCase{"BlankFirstLine", "\nART.MUL\n", {"", "ART.MUL", ""}},
        LineCase{"LastLineWithoutEnd", "a\nb", {"a", "b", "", ""}},
        LineCase{"EmptyFile", "", {"", ""}},
        LineCase{"ControlBytesTrimmedHighBytesKept", "\x01\x1f caf\xe9\x7f \x1a\n", {"caf\xe9\x7f"}},
        LineCase{"ZeroByteEndsTheText", std::string("ab\0cd\nef\n", 9), {"ab", "ef"}}),
    [](const auto& tc) { return std::string(tc.param.label); });

TEST(TrimControlTest, TrimsEveryByteUpToSpaceAtBothEnds) {
    EXPECT_EQ(TrimControl(" \t\r\n a b \x01\x20"), "a b");
    EXPECT_EQ(TrimControl("\x20\x20"), "");
    EXPECT_EQ(TrimControl("\xa0x\xa0"), "\xa0x\xa0");
}

// FindDataFile in a folder holding `files` (a name with '/' is made in a subfolder).
struct FindCase {
    const char* label;
    std::vector<std::string> files;
    std::string asked;
    std::string found;
};

class FindDataFileTest : public ::testing::TestWithParam<FindCase> {};

// Each case is asked by a path relative to the working directory and by an absolute one.
TEST_P(FindDataFileTest, FindsTheFileWhoseNameDiffersOnlyInCase) {
    const FindCase& c = GetParam();
    TempDir dir;
    for (const std::string& file : c.files) {
        std::filesystem::create_directories(std::filesystem::path(dir / file).parent_path());
        WriteFileBytes(dir / file, {1});
    }
    EXPECT_EQ(FindDataFile(dir / c.asked), dir / c.found);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Folder());
    EXPECT_EQ(FindDataFile(c.asked), c.found);
    std::filesystem::current_path(previous);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FindDataFileTest,
    ::testing::Values(
        FindCase{"Exact", {"ART.MUL"}, "ART.MUL", "ART.MUL"},
        // The exact name wins over any other case of it.
        FindCase{"ExactBesideOtherCase", {"art.mul", "ART.MUL"}, "ART.MUL", "ART.MUL"},
        FindCase{"OtherCase", {"art.mul"}, "ART.MUL", "art.mul"},
        FindCase{"MixedCase", {"Verdata.Mul"}, "VERDATA.MUL", "Verdata.Mul"},
        // Several candidates: the first in byte order, capitals before small letters.
        FindCase{"TwoCandidates", {"art.mul", "Art.mul"}, "ART.MUL", "Art.mul"},
        FindCase{"ThreeCandidates", {"art.MUL", "aRT.mul", "ART.mul"}, "Art.Mul", "ART.mul"},
        FindCase{"FolderInOtherCase", {"Data/art.mul"}, "DATA/ART.MUL", "Data/art.mul"},
        // Missing: the path as asked, so the message names what was tried.
        FindCase{"Missing", {"ARTIDX.MUL"}, "ART.MUL", "ART.MUL"},
        FindCase{"LongerNameIsNoMatch", {"ART.MUL.bak", "xART.MUL"}, "ART.MUL", "ART.MUL"},
        FindCase{"MissingFolder", {"data/ART.MUL"}, "other/ART.MUL", "other/ART.MUL"},
        // Only the letters A-Z have another case.
        FindCase{"AccentedLetterIsNoMatch", {"\xc3\xa9t\xc3\xa9.mul"}, "\xc3\x89T\xc3\x89.MUL", "\xc3\x89T\xc3\x89.MUL"}),
    [](const auto& tc) { return std::string(tc.param.label); });

TEST(FindDataFileTest, EmptyPathStaysEmpty) { EXPECT_EQ(FindDataFile(""), ""); }

}  // namespace
}  // namespace tess
