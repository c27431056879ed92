#include "datafiles/ConfigFile.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tess
