// The editors' command lines: each program accepts its own options only, and a
// refusal says why.

#include "editor/EditorOptions.h"

#include <gtest/gtest.h>

#include <string>

namespace tess {
namespace {

// One command line to parse. label names the gtest instance, animationEditor says whether the
// program is the animation editor, and error is the exact refusal text, empty when the line is
// accepted.
struct OptionsCase {
    const char* label;
    QStringList arguments;  // after the program's name
    bool animationEditor;
    std::string error;  // empty: accepted
};

class EditorOptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(EditorOptionsTest, AcceptsOnlyTheProgramsOwnOptions) {
    const OptionsCase& c = GetParam();
    // The program name is added in front because ParseEditorOptions takes the whole argument list.
    // options must be present exactly when no error is given.
    const ParsedOptions parsed = ParseEditorOptions(QStringList{"editor"} + c.arguments, c.animationEditor);
    EXPECT_EQ(parsed.error.toStdString(), c.error);
    EXPECT_EQ(parsed.options.has_value(), c.error.empty());
}

// Tile numbers run from 0 to 16384, so 16385 and -1 are refused. "$10" is accepted as hexadecimal,
// and a folder may come after the options.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, EditorOptionsTest,
    ::testing::Values(
        OptionsCase{"AnimWithAnimationEditor", {"--anim", "16201", "--preview"}, true, ""},
        OptionsCase{"AnimWithoutAnimationEditor", {"--anim", "16201"}, false, "Unknown option 'anim'."},
        OptionsCase{"PreviewWithoutAnimationEditor", {"--preview"}, false, "Unknown option 'preview'."},
        OptionsCase{"SelectNotANumber", {"--select", "abc"}, true, "--select: 'abc' is not a tile number (0 to 16384)"},
        OptionsCase{"SelectPastTheLastRow", {"--select", "16385"}, false,
                    "--select: '16385' is not a tile number (0 to 16384)"},
        OptionsCase{"SelectHexadecimal", {"--select", "$10"}, false, ""},
        OptionsCase{"AnimNegative", {"--anim", "-1"}, true, "--anim: '-1' is not a tile number (0 to 16384)"},
        OptionsCase{"SelectWithoutValue", {"--select"}, true, "Missing value after '--select'."},
        OptionsCase{"TwoFolders", {"a", "b"}, true, "one data folder at most, not 2: a b"},
        OptionsCase{"FolderAfterOptions", {"--screenshot", "out.png", "game"}, false, ""}),
    [](const auto& tc) { return std::string(tc.param.label); });

TEST(EditorOptionsValues, CarryTheFolderAndTheScreenshotRequest) {
    const ParsedOptions parsed =
        ParseEditorOptions({"tessarol", "/data/game", "--select", "$1F", "--popup"}, true);
    ASSERT_TRUE(parsed.options);
    EXPECT_EQ(parsed.options->folder, QString("/data/game"));
    ASSERT_TRUE(parsed.options->screenshot);
    EXPECT_EQ(parsed.options->screenshot->select, 31);
    EXPECT_TRUE(parsed.options->screenshot->popup);
    EXPECT_TRUE(parsed.options->screenshot->path.isEmpty());
    // Without any of its options there is no screenshot mode.
    EXPECT_FALSE(ParseEditorOptions({"tessarol", "game"}, true).options->screenshot);
}

TEST(EditorUsageTest, ListsTheProgramsOwnOptionsOnly) {
    // Each usage text begins with the program name it was given, and only the animation editor's
    // text mentions --anim and --preview.
    const QString full = EditorUsage("tessarol", true);
    const QString staticOnly = EditorUsage("quelmont", false);
    EXPECT_TRUE(full.startsWith("usage: tessarol [DIR]"));
    EXPECT_TRUE(staticOnly.startsWith("usage: quelmont [DIR]"));
    for (const char* option : {"--anim", "--preview"}) {
        EXPECT_TRUE(full.contains(option)) << option;
        EXPECT_FALSE(staticOnly.contains(option)) << option;
    }
}

}  // namespace
}  // namespace tess
