#include "animation/AnimPatch.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "animation/AnimEdit.h"
#include "animation/AnimSection.h"
#include "datafiles/ProgramState.h"
#include "patching/VerdataRebuild.h"
#include "platform/FileHandle.h"
#include "platform/FileOps.h"
#include "tests/support/ChildHolder.h"
#include "tests/support/FaultyFileOps.h"
#include "tests/support/FileState.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TempFiles.h"
#include "tests/support/VerdataImage.h"

namespace tess {
namespace {

using image::Bytes;
using image::Grown;
using Kind = RecordedMessage::Kind;

const RecordedMessage kCompleted{Kind::Box, "patch completed succesfully", "SUCCES"};
const RecordedMessage kInUseInPlace{
    Kind::Box, "VERDATA.MUL is in use by another application; the animation was not patched", "ERROR"};
const RecordedMessage kInUseRebuild{
    Kind::Box, "VERDATA.MUL is in use by another application. the new verdata is stored as VERDATA.TMP", "ERROR"};
const char* const kWriteFailed = "writing VERDATA.MUL failed; the animation may not have been saved";

constexpr std::size_t kBlocks = 16;

// animdata.mul of kBlocks blocks, every byte set, so a block taken from the wrong
// place or a slot written into the wrong one shows.
Bytes AnimDataBytes() {
    Bytes b(kBlocks * kAnimBlockSize);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 13 + 5);
    return b;
}

// A block copy for VERDATA.MUL, filled with `seed`: unlike animdata.mul's block.
Bytes CopyBytes(std::uint8_t seed) {
    Bytes b(kAnimBlockSize);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 3 + seed);
    return b;
}

// The edited record: three frames, and reserved bytes that a patch must write as 0.
AnimRecord Edited(std::int8_t first) {
    AnimRecord r;
    r.frameOffsets[0] = first;
    r.frameOffsets[1] = 1;
    r.frameOffsets[2] = -1;
    r.frameCount = 3;
    r.frameDelay = 4;
    r.reserved64 = 0xAB;
    r.reserved67 = 0xCD;
    return r;
}

Bytes RecordBytes(AnimRecord r) {
    r.reserved64 = r.reserved67 = 0;
    const auto a = r.ToBytes();
    return {a.begin(), a.end()};
}

std::size_t SlotAt(std::int32_t tile) { return kAnimBlockHeaderSize + kAnimRecordSize * AnimSlotOf(tile); }

// `file` with tile's record written at `copy` (the offset of its block's copy).
Bytes InPlace(Bytes file, std::uint32_t copy, std::int32_t tile, const AnimRecord& r) {
    const Bytes rec = RecordBytes(r);
    std::copy(rec.begin(), rec.end(), file.begin() + static_cast<std::ptrdiff_t>(copy + SlotAt(tile)));
    return file;
}

// `file` grown by the staged block: animdata.mul's block with the tile's slot replaced.
Bytes Appended(const Bytes& file, std::int32_t tile, const AnimRecord& r) {
    const Bytes anim = AnimDataBytes();
    const auto start = anim.begin() + static_cast<std::ptrdiff_t>(kAnimBlockSize * static_cast<std::size_t>(AnimBlockOf(tile)));
    Bytes block(start, start + kAnimBlockSize);
    const Bytes rec = RecordBytes(r);
    std::copy(rec.begin(), rec.end(), block.begin() + static_cast<std::ptrdiff_t>(SlotAt(tile)));
    return Grown(file, kFileIdAnim, static_cast<std::uint32_t>(AnimBlockOf(tile)), block);
}

// The last copy of `block` that the file's index names.
std::uint32_t CopyOffset(const Bytes& file, std::uint32_t block) {
    std::uint32_t offset = 0;
    const std::vector<VerdataEntry> entries = image::EntriesOf(file).value();
    for (const VerdataEntry& e : entries)
        if (e.fileId == kFileIdAnim && e.blockId == block) offset = e.offset;
    return offset;
}

// VERDATA.MUL with an art patch, block 3 patched twice (the second copy is the one
// in force) and block 9 once; animdata.mul; both open as after the animation load.
// An art DAT saved earlier is pending.
struct Scene {
    Scene() : state(messages) {
        const Bytes art(40, 0x44), old3 = CopyBytes(1), new3 = CopyBytes(2), copy9 = CopyBytes(3);
        Bytes data = art;
        for (const Bytes* b : {&old3, &new3, &copy9}) data.insert(data.end(), b->begin(), b->end());
        const std::uint32_t start = 4 + 20 * 4;
        const std::uint32_t size = kAnimBlockSize;
        old = image::Verdata({{kFileIdArt, kStaticBlockBase + 2, start, 40, 1},
                              {kFileIdAnim, 3, start + 40, size, 1},
                              {kFileIdAnim, 3, start + 40 + size, size, 1},
                              {kFileIdAnim, 9, start + 40 + 2 * size, size, 1}},
                             data);
        WriteFileBytes(dir / "VERDATA.MUL", old);
        WriteFileBytes(dir / "animdata.mul", AnimDataBytes());
        state.Files.VerdataPath = dir / "VERDATA.MUL";
        Reload();
        state.PatchSourcePath = dir / "tile.dat";
        state.PatchPending = true;
    }

    // What the animation load leaves: both files open, the table and the list read.
    void Reload() {
        state.Files.Verdata.Open(state.Files.VerdataPath.c_str(), "rb");
        state.Files.AnimData.Open((dir / "animdata.mul").c_str(), "rb");
        anim.loaded = true;
        RefreshAnimationSection(state, anim);
    }

    AnimPatchOutcome Patch(std::int32_t tile, const AnimRecord& r, FileOps& ops = SystemFileOps()) {
        state.SelectedTile = tile;
        anim.editRecord = r;
        return PatchAnim(state, anim, ops, [](std::int32_t) {});
    }

    Bytes Verdata() const { return ReadFileBytes(dir / "VERDATA.MUL"); }
    std::vector<std::string> Files() const { return Listing(dir.Folder()); }
    // Nothing of the patch is left beside VERDATA.MUL, and the art patch's state is as it was.
    void ExpectCleanAfter(const std::vector<std::string>& extra = {}) const {
        std::vector<std::string> expected{"VERDATA.MUL", "animdata.mul"};
        expected.insert(expected.end(), extra.begin(), extra.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Files(), expected);
        EXPECT_EQ(state.PatchSourcePath, dir / "tile.dat");
        EXPECT_TRUE(state.PatchPending);
    }

    TempDir dir;
    RecordingMessages messages;
    ProgramState state;
    AnimationState anim;
    Bytes old;
};

TEST(AnimPatch, TakesTheWayThatVerdataNamesAndWritesExactlyTheRecord) {
    struct Case {
        const char* name;
        std::int32_t tile;
        AnimPatchWay way;
    };
    for (const Case& c : {Case{"block 3 patched twice: its last copy, in place", 8 * 3 + 5, AnimPatchWay::InPlace},
                          Case{"block 9's copy, last slot", 8 * 9 + 7, AnimPatchWay::InPlace},
                          Case{"block 5 has no copy: rebuilt with one", 8 * 5 + 2, AnimPatchWay::Rebuild},
                          Case{"block 0, slot 0", 0, AnimPatchWay::Rebuild}}) {
        SCOPED_TRACE(c.name);
        Scene scene;
        const AnimRecord r = Edited(2);
        const auto block = static_cast<std::uint32_t>(AnimBlockOf(c.tile));
        const Bytes expected =
            c.way == AnimPatchWay::InPlace ? InPlace(scene.old, CopyOffset(scene.old, block), c.tile, r) : Appended(scene.old, c.tile, r);

        EXPECT_EQ(scene.Patch(c.tile, r), (AnimPatchOutcome{c.way, AnimPatchResult::Patched}));
        const Bytes now = scene.Verdata();
        EXPECT_EQ(now.size(), scene.old.size() + (c.way == AnimPatchWay::Rebuild ? 568 : 0));
        EXPECT_TRUE(now == expected);
        if (c.way == AnimPatchWay::Rebuild) {
            EXPECT_EQ(image::EntriesOf(now)->back(),
                      (VerdataEntry{kFileIdAnim, block, static_cast<std::uint32_t>(scene.old.size() + 20), 548, 1}));
        }
        EXPECT_EQ(scene.anim.editRecord.reserved64, 0);
        EXPECT_EQ(scene.anim.editRecord.reserved67, 0);
        EXPECT_EQ(scene.messages.messages, std::vector<RecordedMessage>{kCompleted});
        EXPECT_TRUE(scene.state.Files.Verdata.IsOpen());
        scene.ExpectCleanAfter();
        // The table follows the file: lAnim reads the record as written, the tile is listed.
        AnimRecord written = r;
        written.reserved64 = written.reserved67 = 0;
        EXPECT_EQ(LoadAnimRecord(scene.state, scene.anim, c.tile), written);
        EXPECT_TRUE(scene.anim.animatedTiles.Contains(std::int64_t{c.tile}));
    }
}

TEST(AnimPatch, NothingHappensForACountOfZero) {
    Scene scene;
    AnimRecord r = Edited(1);
    r.frameCount = 0;
    EXPECT_EQ(scene.Patch(8 * 3, r), AnimPatchOutcome{});
    EXPECT_TRUE(scene.Verdata() == scene.old);
    EXPECT_TRUE(scene.messages.messages.empty());
    scene.ExpectCleanAfter();
}

// The sequences in which a table read earlier would go wrong: every patch lands at
// the offset VERDATA.MUL names at that moment, and none hides another.
TEST(AnimPatchSequences, EveryPatchLandsAndStays) {
    Scene scene;
    const std::int32_t t0 = 8 * 5, t1 = 8 * 5 + 1;  // block 5 has no copy yet

    // The first patch of block 5 rebuilds; the second, of its neighbour, goes in place
    // into that copy and keeps the first record.
    EXPECT_EQ(scene.Patch(t0, Edited(3)).way, AnimPatchWay::Rebuild);
    const Bytes afterFirst = scene.Verdata();
    EXPECT_EQ(scene.Patch(t1, Edited(4)).way, AnimPatchWay::InPlace);
    Bytes expected = InPlace(afterFirst, CopyOffset(afterFirst, 5), t1, Edited(4));
    EXPECT_TRUE(scene.Verdata() == expected);
    EXPECT_EQ(LoadAnimRecord(scene.state, scene.anim, t0).frameOffsets[0], 3);
    EXPECT_EQ(LoadAnimRecord(scene.state, scene.anim, t1).frameOffsets[0], 4);

    // An art rebuild moves every copy 20 bytes on; the next animation patch follows.
    WriteFileBytes(scene.dir / "mirtoc.dat", Bytes(30, 0x77));
    scene.state.PatchSourcePath = scene.dir / "mirtoc.dat";
    ASSERT_EQ(RebuildVerdata(scene.state, {kFileIdArt, kStaticBlockBase + 8}, scene.state.PatchSourcePath, SystemFileOps(), [](std::int32_t) {}),
              RebuildOutcome::Replaced);
    std::filesystem::remove(scene.dir / "mirtoc.dat");
    scene.state.PatchSourcePath = scene.dir / "tile.dat";
    scene.state.PatchPending = true;
    const Bytes afterArt = scene.Verdata();
    EXPECT_EQ(scene.Patch(t0, Edited(6)).way, AnimPatchWay::InPlace);
    EXPECT_TRUE(scene.Verdata() == InPlace(afterArt, CopyOffset(afterArt, 5), t0, Edited(6)));
    EXPECT_EQ(LoadAnimRecord(scene.state, scene.anim, t1).frameOffsets[0], 4);

#ifndef _WIN32
    // Another process patches block 7 and block 5 after this one loaded: this one's
    // patch of block 7 goes in place into the other's copy, and its table shows both.
    // This one keeps its read handle open meanwhile: a reader blocks no writer.
    const Bytes beforeOther = scene.Verdata();
    const pid_t other = fork();
    if (other == 0) {
        bool ok = false;
        {
            Scene s;  // a program of its own, on this scene's VERDATA.MUL
            s.state.Files.VerdataPath = scene.state.Files.VerdataPath;
            s.Reload();
            ok = s.Patch(8 * 7 + 2, Edited(9)).result == AnimPatchResult::Patched &&
                 s.Patch(t1, Edited(10)).result == AnimPatchResult::Patched;
        }
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const Bytes byOther = InPlace(Appended(beforeOther, 8 * 7 + 2, Edited(9)), CopyOffset(beforeOther, 5) + 20, t1, Edited(10));
    ASSERT_TRUE(scene.Verdata() == byOther);
    EXPECT_EQ(scene.Patch(8 * 7 + 3, Edited(11)).way, AnimPatchWay::InPlace);
    EXPECT_TRUE(scene.Verdata() == InPlace(byOther, CopyOffset(byOther, 7), 8 * 7 + 3, Edited(11)));
    EXPECT_EQ(LoadAnimRecord(scene.state, scene.anim, 8 * 7 + 2).frameOffsets[0], 9);
    EXPECT_EQ(LoadAnimRecord(scene.state, scene.anim, t1).frameOffsets[0], 10);
#endif
    scene.ExpectCleanAfter();
}

// Every file operation of either way fails in turn, once or for good: VERDATA.MUL is
// then its old or its new version, the outcome and the message say which, nothing of
// the patch stays behind and the read handle is open again.
TEST(AnimPatchFaults, EveryFailureLeavesOldOrNew) {
    for (const std::int32_t tile : {8 * 3 + 5, 8 * 5 + 2}) {
        FaultyFileOps counter;
        Scene clean;
        const AnimPatchOutcome done = clean.Patch(tile, Edited(7), counter);
        ASSERT_EQ(done.result, AnimPatchResult::Patched);
        const Bytes expected = clean.Verdata();
        for (int o = 0; o < static_cast<int>(FileOp::Count); ++o) {
            const auto op = static_cast<FileOp>(o);
            for (int call = 1; call <= counter.Calls(op); ++call) {
                for (const bool forGood : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "tile " << tile << ": " << FileOpName(op) << " call " << call
                                                    << (forGood ? " for good" : ""));
                    Scene scene;
                    FaultyFileOps ops;
                    ops.FailAt(op, call, forGood);
                    const AnimPatchOutcome outcome = scene.Patch(tile, Edited(7), ops);
                    const Bytes now = scene.Verdata();
                    const auto& said = scene.messages.messages;
                    EXPECT_TRUE(now == scene.old || now == expected);
                    EXPECT_TRUE(outcome.way == done.way || outcome.way == AnimPatchWay::None);
                    EXPECT_TRUE(scene.state.Files.Verdata.IsOpen());
                    scene.ExpectCleanAfter();
                    ASSERT_FALSE(said.empty());
                    // Whatever is written, flushed or synced must have been, or the patch did not land.
                    if (op == FileOp::Write || op == FileOp::Flush || op == FileOp::Sync) {
                        EXPECT_NE(outcome.result, AnimPatchResult::Patched);
                    }
                    if (outcome.result == AnimPatchResult::Patched) {
                        EXPECT_TRUE(now == expected);
                        EXPECT_EQ(said, std::vector<RecordedMessage>{kCompleted});
                    } else {
                        ASSERT_EQ(outcome.result, AnimPatchResult::Failed);
                        ASSERT_EQ(said.size(), 1u);
                        EXPECT_EQ(said[0].caption, "ERROR");
                        // Only a failed write may have left the new version; it says it may have.
                        if (said[0].text != kWriteFailed) {
                            EXPECT_TRUE(now == scene.old) << said[0].text;
                        }
                        EXPECT_TRUE(said[0].text == kWriteFailed || said[0].text == "cannot create file" ||
                                    said[0].text.ends_with("VERDATA.MUL is unchanged") ||
                                    said[0].text.ends_with("the animation was not patched"))
                            << said[0].text;
                    }
                }
            }
        }
    }
}

TEST(AnimPatchFaults, ACopyOutsideTheFileIsNotWritten) {
    Scene scene;
    Bytes broken = scene.old;
    broken.resize(broken.size() - 100);  // block 9's copy now runs past the end
    WriteFileBytes(scene.dir / "VERDATA.MUL", broken);
    const AnimPatchOutcome outcome = scene.Patch(8 * 9 + 1, Edited(1));
    EXPECT_EQ(outcome, (AnimPatchOutcome{AnimPatchWay::InPlace, AnimPatchResult::Failed}));
    EXPECT_TRUE(scene.Verdata() == broken);
    EXPECT_EQ(scene.messages.messages,
              (std::vector<RecordedMessage>{{Kind::Box,
                                             "VERDATA.MUL is damaged: the animation entry of block 9 (entry 3) runs "
                                             "past the end of the file; VERDATA.MUL is unchanged",
                                             "ERROR"}}));
    scene.ExpectCleanAfter();
}

// Where the system refuses to write or replace a file held open (reached through the
// file seam acting as Windows does): the in-place way writes nothing and says so, the
// rebuild way leaves its new version in verdata.tmp, and no success follows either.
TEST(AnimPatchInUse, WhereTheSystemRefusesBothWaysWriteNothingInPlace) {
    {
        Scene scene;
        FaultyFileOps windows;
        windows.inUse = true;
        EXPECT_EQ(scene.Patch(8 * 3 + 1, Edited(1), windows),
                  (AnimPatchOutcome{AnimPatchWay::InPlace, AnimPatchResult::Failed}));
        EXPECT_EQ(scene.messages.messages, std::vector<RecordedMessage>{kInUseInPlace});
        EXPECT_TRUE(scene.Verdata() == scene.old);
        EXPECT_TRUE(scene.state.Files.Verdata.IsOpen());
        scene.ExpectCleanAfter();
    }
    Scene scene;
    FaultyFileOps windows;
    windows.inUse = true;
    EXPECT_EQ(scene.Patch(8 * 5 + 1, Edited(1), windows),
              (AnimPatchOutcome{AnimPatchWay::Rebuild, AnimPatchResult::LeftInTmp}));
    EXPECT_EQ(scene.messages.messages, std::vector<RecordedMessage>{kInUseRebuild});
    EXPECT_TRUE(scene.Verdata() == scene.old);
    EXPECT_TRUE(ReadFileBytes(scene.dir / "verdata.tmp") == Appended(scene.old, 8 * 5 + 1, Edited(1)));
    scene.ExpectCleanAfter({"verdata.tmp"});
}

#ifndef _WIN32
// Another process reading VERDATA.MUL blocks neither way: both land, and the reader
// keeps the version it opened.
TEST(AnimPatchInUse, AReaderHoldingVerdataBlocksNeitherWay) {
    Scene scene;
    Holder holder(scene.state.Files.VerdataPath);
    ASSERT_TRUE(holder.holding());
    EXPECT_EQ(scene.Patch(8 * 3 + 1, Edited(1)), (AnimPatchOutcome{AnimPatchWay::InPlace, AnimPatchResult::Patched}));
    const Bytes inPlace = InPlace(scene.old, CopyOffset(scene.old, 3), 8 * 3 + 1, Edited(1));
    EXPECT_TRUE(scene.Verdata() == inPlace);
    FileHandle reader;
    ASSERT_TRUE(reader.Open(scene.state.Files.VerdataPath.c_str(), "rb"));
    EXPECT_EQ(scene.Patch(8 * 5 + 1, Edited(1)), (AnimPatchOutcome{AnimPatchWay::Rebuild, AnimPatchResult::Patched}));
    EXPECT_TRUE(scene.Verdata() == Appended(inPlace, 8 * 5 + 1, Edited(1)));
    Bytes seen(inPlace.size());
    ASSERT_EQ(std::fread(seen.data(), 1, seen.size() + 0, reader.get()), inPlace.size());
    EXPECT_TRUE(seen == inPlace);
    EXPECT_EQ(scene.messages.messages, (std::vector<RecordedMessage>{kCompleted, kCompleted}));
    scene.ExpectCleanAfter();
}

TEST(AnimPatchLocked, AnotherWriterHoldingTheLockMeansNothingIsWritten) {
    Scene scene;
    LockHolder other({scene.state.Files.VerdataPath});
    ASSERT_TRUE(other.holding());
    FaultyFileOps ops;
    ops.lockWait = std::chrono::milliseconds(50);
    EXPECT_EQ(scene.Patch(8 * 3, Edited(1), ops), AnimPatchOutcome{});
    EXPECT_EQ(scene.messages.messages,
              (std::vector<RecordedMessage>{{Kind::Box,
                                             "VERDATA.MUL was not written: another editor or tessarol-cli is writing "
                                             "to the same data files and did not finish in time",
                                             "ERROR"}}));
    EXPECT_TRUE(scene.Verdata() == scene.old);
    EXPECT_EQ(ops.Calls(FileOp::Open), 0);
    scene.ExpectCleanAfter();
}
#endif

}  // namespace
}  // namespace tess
