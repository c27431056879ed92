// The writer of VERDATA.MUL on files it must not touch, and on data sets that share a
// folder: what it refuses, it refuses before writing a byte, and says what is wrong.

#include "datafiles/VerdataWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "datafiles/VerdataFile.h"
#include "platform/FileHandle.h"
#include "tests/support/FaultyFileOps.h"
#include "tests/support/TempFiles.h"
#include "tests/support/VerdataImage.h"

namespace tess {
namespace {

using image::Bytes;

Bytes Filled(std::size_t size, std::uint8_t seed) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 13 + seed);
    return b;
}

constexpr std::uint32_t kBlock = 3;  // the animation block patched

// An art entry of 40 bytes and the animation entry of block 3 (548 bytes), in this order.
Bytes Sound() {
    const std::uint32_t start = 4 + 2 * 20;
    return image::Verdata({{kFileIdArt, kStaticBlockBase + 1, start, 40, 1}, {kFileIdAnim, kBlock, start + 40, 548, 1}},
                          Filled(588, 1));
}

Bytes WithCount(Bytes b, std::int32_t count) {
    for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(count) >> (8 * i));
    return b;
}

struct DamageCase {
    const char* label;
    Bytes file;
    const char* appendRefusal;   // nullptr: an append lands
    const char* inPlaceRefusal;  // for the animation record of block 3
    VerdataProblemKind checked;  // what verdata check reports for the file
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.label; }

std::vector<DamageCase> DamageCases() {
    const std::uint32_t start = 4 + 2 * 20;
    return {
        // Counting the first 20 data bytes as an entry moves the index's end past the data.
        {"CountOneTooHigh", WithCount(Sound(), 3), "entry 0's data start inside the index (run verdata check)",
         "entry 0's data start inside the index (run verdata check)", VerdataProblemKind::DataInIndex},
        {"NegativeCount", WithCount(Sound(), -3), "its entry count is negative (-3)", "its entry count is negative (-3)",
         VerdataProblemKind::NegativeCount},
        {"CountPastTheFile", WithCount(Sound(), 40), "it is shorter than its own index",
         "it is shorter than its own index", VerdataProblemKind::CountBeyondFile},
        // Moved 20 on, such an offset would wrap past 4 GB.
        {"OffsetNear4GB",
         image::Verdata({{kFileIdArt, kStaticBlockBase + 1, 0xFFFFFFF0u, 16, 1}, {kFileIdAnim, kBlock, start, 548, 1}},
                        Filled(548, 2)),
         "entry 0's data start beyond the end of the file (run verdata check)",
         "entry 0's data start beyond the end of the file (run verdata check)", VerdataProblemKind::DataOutsideFile},
        // The art entry's bytes lie inside the animation copy: writing the record there would change the picture.
        {"CopySharesBytes",
         image::Verdata({{kFileIdAnim, kBlock, start, 548, 1}, {kFileIdArt, kStaticBlockBase + 1, start + 100, 40, 1}},
                        Filled(548, 3)),
         nullptr, "the animation entry of block 3 (entry 0) shares its bytes with entry 1",
         VerdataProblemKind::OverlappingData},
        {"AnimationEntryTooShort",
         image::Verdata({{kFileIdAnim, kBlock, start, 547, 1}}, Filled(600, 4)), nullptr,
         "the animation entry of block 3 (entry 0) is 547 bytes long, not a whole block of 548",
         VerdataProblemKind::AnimationLength},
    };
}

class DamagedVerdata : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedVerdata, IsRefusedBeforeAnythingIsWrittenAndCheckNamesIt) {
    const DamageCase& c = GetParam();
    TempDir dir;
    const std::string path = dir / "VERDATA.MUL";
    WriteFileBytes(path, c.file);
    VerdataWriter writer(path);
    const std::array<std::uint8_t, 548> block{};
    const std::pair<const char*, std::function<VerdataOutcome()>> tries[] = {
        {c.appendRefusal,
         [&] { return writer.Append(kFileIdArt, kStaticBlockBase + 9, PatchSource::Staged(Filled(30, 9))); }},
        {c.inPlaceRefusal, [&] { return writer.PatchAnimation(kBlock, 2, block); }},
    };
    for (const auto& [refusal, write] : tries) {
        const VerdataOutcome outcome = write();
        if (refusal == nullptr) {
            EXPECT_EQ(outcome.result, VerdataResult::Written);
            WriteFileBytes(path, c.file);
            continue;
        }
        EXPECT_EQ(outcome.result, VerdataResult::Failed);
        EXPECT_EQ(outcome.notes, (Notes{Note{Said::Damaged, refusal}}));
        EXPECT_EQ(TextOf(outcome.notes.at(0)), std::string("VERDATA.MUL is damaged: ") + refusal + "; VERDATA.MUL is unchanged");
        EXPECT_EQ(ReadFileBytes(path), c.file);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Folder()), {}), 1);  // nothing left beside it

    FileHandle f;
    ASSERT_TRUE(f.Open(path.c_str(), "rb"));
    const auto check = CheckVerdata(f.get());
    ASSERT_TRUE(check);
    bool named = false;
    for (const VerdataProblem& p : check->problems) named = named || p.kind == c.checked;
    EXPECT_TRUE(named) << ProblemName(c.checked);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedVerdata, testing::ValuesIn(DamageCases()),
                         [](const auto& tc) { return std::string(tc.param.label); });

// Two data sets whose VERDATA.MUL are links to two files of one folder: a new version
// left waiting for one of them belongs to it alone; the other set's patch neither takes
// it nor is hidden by it, and the next patch of the first set puts it in place.
TEST(VerdataWriterPending, BelongsToTheOneVerdataItWasMadeFrom) {
    TempDir shared, first, second;
    const Bytes sound = Sound();
    WriteFileBytes(shared / "first.mul", sound);
    WriteFileBytes(shared / "second.mul", sound);
    std::filesystem::create_symlink(shared / "first.mul", first / "VERDATA.MUL");
    std::filesystem::create_symlink(shared / "second.mul", second / "VERDATA.MUL");
    const Bytes a = Filled(30, 5), b = Filled(31, 6), c = Filled(32, 7);

    FaultyFileOps windows;
    windows.inUse = true;  // where the system refuses to replace a file held open
    VerdataWriter held(first / "VERDATA.MUL", windows);
    EXPECT_EQ(held.Append(kFileIdArt, kStaticBlockBase + 1, PatchSource::Staged(a)).result, VerdataResult::LeftInTmp);
    EXPECT_EQ(held.PendingPath(), shared / "first.mul.verdata.tmp");
    const Bytes pending = image::Grown(sound, kFileIdArt, kStaticBlockBase + 1, a);
    EXPECT_EQ(ReadFileBytes(shared / "first.mul.verdata.tmp"), pending);

    VerdataWriter other(second / "VERDATA.MUL");
    const VerdataOutcome landed = other.Append(kFileIdArt, kStaticBlockBase + 2, PatchSource::Staged(b));
    EXPECT_EQ(landed.result, VerdataResult::Written);
    EXPECT_EQ(landed.notes, (Notes{Note{Said::PatchCompleted, {}}}));
    EXPECT_EQ(ReadFileBytes(shared / "second.mul"), image::Grown(sound, kFileIdArt, kStaticBlockBase + 2, b));
    EXPECT_EQ(ReadFileBytes(shared / "first.mul.verdata.tmp"), pending);

    VerdataWriter freed(first / "VERDATA.MUL");
    const VerdataOutcome next = freed.Append(kFileIdArt, kStaticBlockBase + 3, PatchSource::Staged(c));
    EXPECT_EQ(next.result, VerdataResult::Written);
    EXPECT_EQ(next.notes, (Notes{Note{Said::PendingPutInPlace, {}}, Note{Said::PatchCompleted, {}}}));
    EXPECT_EQ(ReadFileBytes(shared / "first.mul"), image::Grown(pending, kFileIdArt, kStaticBlockBase + 3, c));
    EXPECT_FALSE(FileExists(shared / "first.mul.verdata.tmp"));
    EXPECT_TRUE(std::filesystem::is_symlink(first / "VERDATA.MUL"));
}

// A staging file that a killed patch left beside VERDATA.MUL is removed by the next
// writer of any kind.
TEST(VerdataWriterLeftovers, AStagingFileLeftByAKilledPatchGoes) {
    TempDir dir;
    WriteFileBytes(dir / "VERDATA.MUL", Sound());
    WriteFileBytes(dir / "mirtoc.dat", Filled(548, 8));
    WriteFileBytes(dir / "tile.dat", Filled(40, 9));
    VerdataWriter writer(dir / "VERDATA.MUL");
    EXPECT_EQ(writer.Append(kFileIdArt, kStaticBlockBase + 4, PatchSource::File(dir / "tile.dat")).result,
              VerdataResult::Written);
    EXPECT_FALSE(FileExists(dir / "mirtoc.dat"));
    EXPECT_TRUE(FileExists(dir / "tile.dat"));
}

}  // namespace
}  // namespace tess
