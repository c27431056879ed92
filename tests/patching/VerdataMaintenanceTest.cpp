#include "patching/VerdataMaintenance.h"
#include "patching/VerdataRebuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "animation/AnimSection.h"
#include "artexchange/ArtEncoder.h"
#include "datafiles/ProgramState.h"
#include "datafiles/Verdata.h"
#include "platform/FileOps.h"
#include "tests/support/FaultyFileOps.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TempFiles.h"
#include "tests/support/VerdataImage.h"

namespace tess {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ArtRecord(int width, int height, std::uint32_t colour) {
    Bitmap picture(width, height, PixelFormat::Bits24);
    for (auto& p : picture.Raw()) p = colour;
    picture.SetPixel(0, 0, Rgb(255, 255, 255));  // a transparent corner: more than one run
    Bytes record;
    EXPECT_EQ(EncodeStaticArtRecord(picture, record), EncodeError::None);
    return record;
}

Bytes Pattern(std::size_t size, std::uint8_t seed) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 13 + seed);
    return b;
}

// A VERDATA.MUL built entry by entry, each entry's data at the end of the data so far.
struct Builder {
    std::vector<VerdataEntry> entries;
    Bytes data;
    // Data that no entry reads.
    void Garbage(std::size_t n) {
        const Bytes g = Pattern(n, 99);
        data.insert(data.end(), g.begin(), g.end());
    }
    void Add(std::uint32_t fileId, std::uint32_t blockId, const Bytes& bytes) {
        entries.push_back({fileId, blockId, static_cast<std::uint32_t>(data.size()), static_cast<std::uint32_t>(bytes.size()), 1});
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    // Another entry reading the data of entry `i`.
    void Share(std::uint32_t fileId, std::uint32_t blockId, std::size_t i) {
        entries.push_back({fileId, blockId, entries[i].offset, entries[i].length, 1});
    }
    Bytes File() const {
        std::vector<VerdataEntry> placed = entries;
        for (VerdataEntry& e : placed) e.offset += static_cast<std::uint32_t>(4 + 20 * entries.size());
        return image::Verdata(placed, data);
    }
};

// What the programs show of a VERDATA.MUL: the marked rows, each patched tile's
// picture, each animation block as read, the data of each tile-data patch.
struct View {
    std::vector<std::int32_t> marks;
    std::map<std::int32_t, std::pair<std::pair<int, int>, std::vector<std::uint32_t>>> pictures;
    std::map<std::uint32_t, Bytes> blocks;
    std::map<std::uint32_t, Bytes> tileData;
    bool operator==(const View&) const = default;
};

// A folder with VERDATA.MUL and an animdata.mul of 8 blocks, open as the load leaves them.
struct Scene {
    explicit Scene(const Bytes& verdata) : state(messages) {
        WriteFileBytes(dir / "VERDATA.MUL", verdata);
        WriteFileBytes(dir / "animdata.mul", Pattern(8 * 548, 5));
        state.Files.VerdataPath = dir / "VERDATA.MUL";
        state.Files.Verdata.Open(state.Files.VerdataPath.c_str(), "rb");
        state.Files.AnimData.Open((dir / "animdata.mul").c_str(), "rb");
    }

    View Look() {
        View v;
        ReadVerdataIndex(state, [&v](std::int32_t row) { v.marks.push_back(row); });
        std::sort(v.marks.begin(), v.marks.end());
        v.marks.erase(std::unique(v.marks.begin(), v.marks.end()), v.marks.end());
        const std::vector<VerdataEntry> entries = ReadVerdataEntries(state.Files.Verdata.get())->entries;
        AnimationState anim;
        for (const VerdataEntry& e : entries)
            if (e.fileId == kFileIdAnim) anim.patchTable.push_back(e);
        for (const VerdataEntry& e : entries) {
            if (e.fileId == kFileIdArt) {
                const auto tile = static_cast<std::int32_t>(e.blockId - kStaticBlockBase);
                ShowVerdataPicture(state, tile);
                v.pictures[tile] = {{state.Picture.Width(), state.Picture.Height()}, state.Picture.Raw()};
            } else if (e.fileId == kFileIdAnim) {
                const auto bytes = ReadEffectiveBlock(state, anim, static_cast<std::int32_t>(e.blockId)).block.ToBytes();
                v.blocks[e.blockId] = Bytes(bytes.begin(), bytes.end());
            }
        }
        for (std::uint32_t block = 0; block < 8; ++block) {  // blocks with no patch left read from animdata.mul
            if (!v.blocks.contains(block)) {
                const auto bytes = ReadEffectiveBlock(state, anim, static_cast<std::int32_t>(block)).block.ToBytes();
                v.blocks[block] = Bytes(bytes.begin(), bytes.end());
            }
        }
        const Bytes file = Verdata();
        for (const VerdataEntry& e : entries)
            if (e.fileId == kFileIdTiles) v.tileData[e.blockId] = Bytes(file.begin() + e.offset, file.begin() + e.offset + e.length);
        return v;
    }

    VerdataResult Compact(FileOps& ops = SystemFileOps()) {
        RearrangedVerdata content(PlanCompact, "compact completed");
        return ReplaceVerdata(state, content, ops, {}).result;
    }
    VerdataResult Revert(std::uint32_t fileId, std::uint32_t blockId, FileOps& ops = SystemFileOps()) {
        RearrangedVerdata content(
            [&](const VerdataOnDisk& now) { return PlanRevert(now, fileId, blockId, "nothing"); }, "revert completed");
        return ReplaceVerdata(state, content, ops, {}).result;
    }

    Bytes Verdata() const { return ReadFileBytes(dir / "VERDATA.MUL"); }
    std::vector<std::string> Others() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.Folder())) {
            const std::string name = e.path().filename().string();
            if (name != "VERDATA.MUL" && name != "animdata.mul") names.push_back(name);
        }
        return names;
    }

    TempDir dir;
    RecordingMessages messages;
    ProgramState state;
};

constexpr std::uint32_t Tile(std::int32_t n) { return kStaticBlockBase + static_cast<std::uint32_t>(n); }

// Patches of three tiles, two animation blocks and a tile-data record, each block
// patched several times over, in the order a modder would make them.
struct Patch {
    std::uint32_t fileId, blockId;
    Bytes bytes;
};
std::vector<Patch> ManyPatches() {
    std::vector<Patch> patches;
    for (int round = 0; round < 4; ++round) {
        const auto c = static_cast<std::uint8_t>(40 * round + 30);
        patches.push_back({kFileIdArt, Tile(7), ArtRecord(10 + round, 12, Rgb(c, 0, 0))});
        patches.push_back({kFileIdArt, Tile(16384), ArtRecord(5, 9 + round, Rgb(0, c, 0))});
        if (round % 2 == 0) patches.push_back({kFileIdArt, Tile(0), ArtRecord(44, 44, Rgb(0, 0, c))});
        patches.push_back({kFileIdAnim, static_cast<std::uint32_t>(round % 2 + 2), Pattern(548, c)});
        patches.push_back({kFileIdTiles, Tile(7), Pattern(37, c)});
    }
    return patches;
}

TEST(VerdataLive, LaterEntryOfSameFileAndBlockHidesEarlier) {
    const std::vector<VerdataEntry> entries{{4, 10, 0, 0, 0}, {3, 10, 0, 0, 0}, {4, 11, 0, 0, 0}, {4, 10, 0, 0, 0}, {31, 10, 0, 0, 0}};
    EXPECT_EQ(LiveEntries(entries), (std::vector<bool>{false, true, true, true, true}));
}

// One crafted file per problem, and a clean one: check names exactly the problems there are.
struct CheckCase {
    const char* name;
    Bytes (*file)();
    std::vector<std::pair<VerdataProblemKind, std::size_t>> expected;
};
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

Bytes Clean() {
    Builder b;
    b.Add(kFileIdArt, Tile(1), ArtRecord(20, 20, Rgb(9, 9, 9)));
    b.Add(kFileIdAnim, 3, Pattern(548, 1));
    b.Add(kFileIdArt, Tile(1), ArtRecord(3, 4, Rgb(9, 0, 9)));
    b.Add(kFileIdTiles, Tile(1), Pattern(37, 1));
    return b.File();
}

class VerdataCheckTable : public testing::TestWithParam<CheckCase> {};

TEST_P(VerdataCheckTable, ReportsEachProblemOnce) {
    Scene scene(GetParam().file());
    const auto check = CheckVerdata(scene.state.Files.Verdata.get());
    ASSERT_TRUE(check);
    std::vector<std::pair<VerdataProblemKind, std::size_t>> found;
    for (const VerdataProblem& p : check->problems) found.emplace_back(p.kind, p.index);
    EXPECT_EQ(found, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, VerdataCheckTable,
    testing::Values(
        CheckCase{"Clean", Clean, {}},
        CheckCase{"CountBeyondFile",
                  [] {
                      Bytes f = Clean();
                      f[0] = 200;  // 200 entries named, 4 and a part there: every offset now lies in the index
                      f.resize(4 + 20 * 4 + 3);
                      return f;
                  },
                  {{VerdataProblemKind::DataInIndex, 0}, {VerdataProblemKind::DataInIndex, 1},
                   {VerdataProblemKind::DataInIndex, 2}, {VerdataProblemKind::DataInIndex, 3},
                   {VerdataProblemKind::CountBeyondFile, 4}}},
        CheckCase{"DataOutsideFile",
                  [] {
                      Bytes f = Clean();
                      f.resize(f.size() - 1);  // the tile-data patch ends one byte beyond the end
                      return f;
                  },
                  {{VerdataProblemKind::DataOutsideFile, 3}}},
        CheckCase{"OverlappingAndSharedData",
                  [] {
                      Builder b;
                      b.Add(kFileIdTiles, Tile(1), Pattern(100, 1));
                      b.Add(kFileIdTiles, Tile(2), Pattern(100, 2));
                      b.Share(kFileIdTiles, Tile(3), 0);                            // the same bytes as entry 0
                      b.entries.push_back({kFileIdTiles, Tile(4), 150, 10, 1});     // inside entry 1's
                      b.entries.push_back({kFileIdTiles, Tile(5), 200, 0, 1});      // empty: overlaps nothing
                      return b.File();
                  },
                  {{VerdataProblemKind::OverlappingData, 2}, {VerdataProblemKind::OverlappingData, 3}}},
        CheckCase{"ArtThatDoesNotDecode",
                  [] {
                      Builder b;
                      Bytes wide = ArtRecord(4, 4, Rgb(1, 2, 3));
                      wide[4] = 0x01, wide[5] = 0x08;  // width 2049
                      b.Add(kFileIdArt, Tile(1), wide);
                      Bytes cut = ArtRecord(30, 30, Rgb(1, 2, 3));
                      b.Add(kFileIdArt, Tile(2), Bytes(cut.begin(), cut.begin() + 40));  // read on into the next
                      b.Add(kFileIdArt, Tile(3), ArtRecord(6, 6, Rgb(7, 7, 7)));
                      Bytes longRun = ArtRecord(4, 1, Rgb(1, 2, 3));
                      longRun[10] = 0xE9, longRun[11] = 0x03;  // the first run's skip: 1001
                      b.Add(kFileIdArt, Tile(4), longRun);
                      return b.File();
                  },
                  {{VerdataProblemKind::ArtDoesNotDecode, 0}, {VerdataProblemKind::ArtDoesNotDecode, 1},
                   {VerdataProblemKind::ArtDoesNotDecode, 3}}},
        CheckCase{"AnimationEntryNotOneBlock",
                  [] {
                      Builder b;
                      b.Add(kFileIdAnim, 1, Pattern(548, 1));
                      b.Add(kFileIdAnim, 2, Pattern(600, 1));
                      b.Add(kFileIdAnim, 3, Pattern(547, 1));  // its reader takes 548: one beyond the file
                      return b.File();
                  },
                  {{VerdataProblemKind::AnimationLength, 1}, {VerdataProblemKind::DataOutsideFile, 2},
                   {VerdataProblemKind::AnimationLength, 2}}}),
    [](const testing::TestParamInfo<CheckCase>& p) { return std::string(p.param.name); });

TEST(VerdataCheck, ArtReasonIsTheDecoders) {
    Builder b;
    Bytes wide = ArtRecord(4, 4, Rgb(1, 2, 3));
    wide[4] = 0x01, wide[5] = 0x08;
    b.Add(kFileIdArt, Tile(1), wide);
    Scene scene(b.File());
    const auto check = CheckVerdata(scene.state.Files.Verdata.get());
    ASSERT_EQ(check->problems.size(), 1u);
    EXPECT_EQ(check->problems[0].reason, "width 2049 or height 4 above 1024");
}

// Compacting a file of many superseded patches, unread bytes and shared data changes
// nothing that the programs show, and leaves only live entries and the bytes they read.
TEST(VerdataCompact, KeepsWhatTheProgramsShow) {
    Builder b;
    b.Garbage(33);
    for (const Patch& p : ManyPatches()) {
        b.Add(p.fileId, p.blockId, p.bytes);
        b.Garbage(p.fileId == kFileIdArt ? 7 : 0);
    }
    b.Share(kFileIdArt, Tile(9), 0);  // reads the same bytes as the first (hidden) patch of tile 7
    Scene scene(b.File());
    const View before = scene.Look();
    const std::size_t liveCount = 3 + 2 + 1 + 1;  // tiles 7, 16384, 0, blocks 2 and 3, tile data, tile 9

    ASSERT_EQ(scene.Compact(), VerdataResult::Written);
    EXPECT_EQ(scene.Look(), before);
    const Bytes after = scene.Verdata();
    const auto entries = image::EntriesOf(after).value();
    EXPECT_EQ(entries.size(), liveCount);
    EXPECT_TRUE(std::all_of(entries.begin(), entries.end(), [](const VerdataEntry& e) { return e.extra == 1; }));
    std::int64_t read = 0;  // every byte after the index is read by exactly one entry
    for (const VerdataEntry& e : entries) read += e.length;
    EXPECT_EQ(static_cast<std::int64_t>(after.size()), 4 + 20 * static_cast<std::int64_t>(entries.size()) + read);
    EXPECT_TRUE(CheckVerdata(scene.state.Files.Verdata.get())->problems.empty());

    // A second compact finds nothing to do and writes nothing.
    scene.messages.messages.clear();
    EXPECT_EQ(scene.Compact(), VerdataResult::Unchanged);
    EXPECT_EQ(scene.Verdata(), after);
    EXPECT_TRUE(scene.messages.messages.empty());
}

TEST(VerdataCompact, RefusesWhenLiveDataLieOutsideTheFile) {
    Bytes f = Clean();
    f.resize(f.size() - 1);
    Scene scene(f);
    EXPECT_EQ(scene.Compact(), VerdataResult::Failed);
    EXPECT_EQ(scene.Verdata(), f);
    EXPECT_TRUE(scene.Others().empty());
}

// Taking out the last patch again and again walks back through every version the
// file had, as the programs show it.
TEST(VerdataRevert, WalksBackThroughEveryPatch) {
    Builder b;
    std::vector<View> views;
    std::vector<Patch> patches = ManyPatches();
    std::erase_if(patches, [](const Patch& p) { return p.fileId == kFileIdTiles; });  // revert takes art and animation
    for (const Patch& p : patches) {
        views.push_back(Scene(b.File()).Look());
        b.Add(p.fileId, p.blockId, p.bytes);
    }
    Scene scene(b.File());
    for (std::size_t i = patches.size(); i-- > 0;) {
        SCOPED_TRACE(i);
        ASSERT_EQ(scene.Revert(patches[i].fileId, patches[i].blockId), VerdataResult::Written);
        EXPECT_EQ(scene.Look(), views[i]);
    }
    EXPECT_EQ(scene.Verdata(), image::Verdata({}, {}));
}

TEST(VerdataRevert, KeepsDataAnotherEntryReadsAndRefusesWhenNothingIsThere) {
    Builder b;
    b.Add(kFileIdArt, Tile(5), ArtRecord(8, 8, Rgb(50, 0, 0)));
    b.Add(kFileIdArt, Tile(6), ArtRecord(8, 8, Rgb(0, 50, 0)));
    b.Share(kFileIdArt, Tile(7), 1);
    b.Add(kFileIdAnim, 1, Pattern(548, 3));
    Scene scene(b.File());
    View expected = scene.Look();
    expected.pictures.erase(6);
    expected.marks.erase(std::find(expected.marks.begin(), expected.marks.end(), 6));

    ASSERT_EQ(scene.Revert(kFileIdArt, Tile(6)), VerdataResult::Written);
    EXPECT_EQ(scene.Look(), expected);  // tile 7 still shows the shared picture
    EXPECT_EQ(scene.Verdata().size(), b.File().size() - 20);

    const Bytes now = scene.Verdata();
    scene.messages.messages.clear();
    EXPECT_EQ(scene.Revert(kFileIdArt, Tile(6)), VerdataResult::Failed);
    EXPECT_EQ(scene.Revert(kFileIdAnim, 2), VerdataResult::Failed);
    EXPECT_EQ(scene.Verdata(), now);
    EXPECT_EQ(scene.messages.messages.size(), 2u);
    EXPECT_TRUE(scene.Others().empty());
}

// Every file operation of a compact and of a revert fails in turn, once or for good:
// VERDATA.MUL then holds the old or the new version whole, and the outcome says which.
// Run once with the old file mapped and once on a system that maps nothing, where its
// bytes are read (and each of those reads fails in turn too).
TEST(VerdataRewriteFaults, EveryFailureLeavesOldOrNewVersion) {
    Builder b;
    for (const Patch& p : ManyPatches()) b.Add(p.fileId, p.blockId, p.bytes);
    b.Add(kFileIdTiles, Tile(3), Pattern(200003, 1));  // a copy of several blocks
    const Bytes old = b.File();
    using Rewrite = VerdataResult (*)(Scene&, FileOps&);
    const std::pair<const char*, Rewrite> runs[] = {
        {"compact", [](Scene& s, FileOps& ops) { return s.Compact(ops); }},
        {"revert", [](Scene& s, FileOps& ops) { return s.Revert(kFileIdArt, Tile(7), ops); }},
    };
    std::map<std::string, Bytes> mappedResult;
    for (const bool mapping : {true, false}) {
        for (const auto& [name, run] : runs) {
            FaultyFileOps counter;
            counter.mapFails = !mapping;
            Scene clean(old);
            ASSERT_EQ(run(clean, counter), VerdataResult::Written);
            const Bytes expected = clean.Verdata();
            // Mapped or read, the new version is the same.
            if (mapping) {
                mappedResult[name] = expected;
            } else {
                EXPECT_TRUE(expected == mappedResult[name]) << name;
                EXPECT_GT(counter.Calls(FileOp::Read), 2) << name << ": the data were not read";
            }
            for (int o = 0; o < static_cast<int>(FileOp::Count); ++o) {
                const auto op = static_cast<FileOp>(o);
                for (int call = 1; call <= counter.Calls(op); ++call) {
                    for (bool forGood : {false, true}) {
                        for (bool likeWindows : {false, true}) {
                            SCOPED_TRACE(testing::Message() << name << " " << FileOpName(op) << " call " << call
                                                            << (forGood ? " for good" : "") << (likeWindows ? " windows" : "")
                                                            << (mapping ? "" : " unmapped"));
                            Scene scene(old);
                            FaultyFileOps ops;
                            ops.mapFails = !mapping;
                            ops.FailAt(op, call, forGood);
                            ops.replaceFailsWhileInUse = likeWindows;
                            const VerdataResult outcome = run(scene, ops);
                            EXPECT_TRUE(scene.state.Files.Verdata.IsOpen());
                            const bool tmp = FileExists(scene.dir / "verdata.tmp");
                            EXPECT_EQ(scene.Others(), tmp ? std::vector<std::string>{"verdata.tmp"} : std::vector<std::string>{});
                            switch (outcome) {
                                case VerdataResult::Written: EXPECT_TRUE(scene.Verdata() == expected); break;
                                case VerdataResult::LeftInTmp:
                                    EXPECT_TRUE(scene.Verdata() == old);
                                    EXPECT_TRUE(ReadFileBytes(scene.dir / "verdata.tmp") == expected);
                                    break;
                                case VerdataResult::Failed:
                                    EXPECT_TRUE(scene.Verdata() == old);
                                    EXPECT_FALSE(tmp);
                                    break;
                                case VerdataResult::Unchanged: ADD_FAILURE(); break;
                            }
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace tess
