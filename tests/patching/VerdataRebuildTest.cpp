/*
 * Tests RebuildVerdata, which adds one patch entry to VERDATA.MUL by writing a grown copy and
 * putting it in place of the file. Each test builds a Scene: a temporary folder holding a
 * VERDATA.MUL made from an index and data, open for reading in a ProgramState, and a patch source
 * beside it. Run calls the rebuild through a file-ops seam and collects the rows it marks. Results
 * are checked against image::Grown, the recorded messages, PatchPending and the names left in the
 * folder. FaultyFileOps injects failures per operation and call, and can refuse a replace as if
 * the file were in use.
 */
#include "patching/VerdataRebuild.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "artexchange/ArtEncoder.h"
#include "datafiles/ProgramState.h"
#include "datafiles/Verdata.h"
#include "platform/FileHandle.h"
#include "platform/FileOps.h"
#include "tests/support/ChildHolder.h"
#include "tests/support/FaultyFileOps.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/TempFiles.h"
#include "tests/support/VerdataImage.h"

namespace tess {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Tests compare recorded messages by value, so the kind, text and caption must match exactly what
// the rebuild produces.
const RecordedMessage kCompleted{RecordedMessage::Kind::Box, "patch completed succesfully", "SUCCES"};
// Shown alone when the replace is refused and the new version stays in verdata.tmp; the LeftInTmp
// outcome pairs with this message and no success box.
const RecordedMessage kInUse{RecordedMessage::Kind::Box,
                             "VERDATA.MUL is in use by another application. the new verdata is stored as VERDATA.TMP",
                             "ERROR"};
// A plain message with an empty caption, shown before kCompleted when a waiting verdata.tmp goes
// in place ahead of the new patch.
const RecordedMessage kPutInPlace{RecordedMessage::Kind::Plain,
                                  "verdata.tmp, an earlier patch left there while VERDATA.MUL was in use, is now "
                                  "VERDATA.MUL; the new patch goes on top of it",
                                  ""};
// The three pending texts below are compared through Error(), so they appear as ERROR boxes.
const char* const kPendingIncomplete =
    "verdata.tmp is incomplete (its index and its length disagree), so it is no usable VERDATA.MUL: delete it or move "
    "it away before patching again; VERDATA.MUL is unchanged";
// Expected when verdata.tmp is a well-formed rebuild, but of some VERDATA.MUL other than the one
// now on disk.
const char* const kPendingStale =
    "verdata.tmp holds a version of VERDATA.MUL left there while VERDATA.MUL was in use, and it is not VERDATA.MUL "
    "as it is now with one patch added (it is an earlier VERDATA.MUL patched, or a compacted or reverted one): "
    "putting it in place could lose changes, so it is left alone; put it in place or move it away by hand before "
    "patching again; VERDATA.MUL is unchanged";
// Expected when verdata.tmp is a valid rebuild of this VERDATA.MUL but the replace is still
// refused.
const char* const kPendingInUse =
    "verdata.tmp holds an earlier patch of this VERDATA.MUL that was left there while VERDATA.MUL was in use, and "
    "another application still holds VERDATA.MUL: close it and patch again, and verdata.tmp is put in place first; "
    "VERDATA.MUL is unchanged";

// Every refusal in these tests takes this form: a box with caption "ERROR".
RecordedMessage Error(const std::string& text) { return {RecordedMessage::Kind::Box, text, "ERROR"}; }

using image::Grown;

// Byte i is (i * 7 + seed) mod 256, so seed 1 gives 1, 8, 15, ... Different seeds make old data
// and source bytes differ, and a mix-up between them shows in the byte comparisons.
Bytes Pattern(std::size_t size, std::uint8_t seed) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + seed);
    return b;
}

// n entries of mixed file ids, each addressing its share of the data.
std::vector<VerdataEntry> Entries(std::size_t n, std::size_t dataSize) {
    std::vector<VerdataEntry> entries;
    // Each entry addresses dataSize / n bytes and any remainder belongs to no entry: 101 bytes
    // over 3 entries gives 33 each, with the last 2 bytes unaddressed. The n == 0 check avoids a
    // division by zero for an empty index.
    const std::size_t share = n == 0 ? 0 : dataSize / n;
    // Offsets are absolute file positions: data starts after the 4-byte count and 20 bytes per
    // entry, so 3 entries put it at 64.
    const std::uint32_t dataStart = static_cast<std::uint32_t>(4 + 20 * n);
    for (std::size_t i = 0; i < n; ++i) {
        // File ids cycle art, tiles, animation. The i % 16385 keeps every block id within
        // kStaticBlockBase to kStaticBlockBase + 16384 for any n.
        const std::uint32_t fileId = i % 3 == 0 ? kFileIdArt : i % 3 == 1 ? kFileIdTiles : kFileIdAnim;
        entries.push_back({fileId, static_cast<std::uint32_t>(kStaticBlockBase + i % 16385),
                           static_cast<std::uint32_t>(dataStart + i * share), static_cast<std::uint32_t>(share), 1});
    }
    return entries;
}

// A folder with VERDATA.MUL open as the load leaves it and a patch source beside it.
struct Scene {
    // Members are built in declaration order, so dir and messages exist before state is
    // constructed from messages.
    Scene(std::vector<VerdataEntry> oldEntries, Bytes oldData, Bytes sourceBytes)
        : state(messages), entries(std::move(oldEntries)), data(std::move(oldData)), source(std::move(sourceBytes)) {
        // old keeps the exact bytes written and is the reference for "VERDATA.MUL is unchanged".
        old = image::Verdata(entries, data);
        WriteFileBytes(dir / "VERDATA.MUL", old);
        WriteFileBytes(dir / "mirtoc.dat", source);
        state.Files.VerdataPath = dir / "VERDATA.MUL";
        // The rebuild must cope with VERDATA.MUL being held open by the program; the tests then
        // check that the handle is open again afterwards.
        state.Files.Verdata.Open(state.Files.VerdataPath.c_str(), "rb");
        state.PatchSourcePath = dir / "mirtoc.dat";
        // Set so each test can check that the rebuild clears it, whatever its outcome.
        state.PatchPending = true;
    }

    // The file the rebuild must write: every old entry 20 bytes on, the new one last.
    Bytes Expected(const RebuildRequest& request) const { return Grown(old, request.fileId, request.blockId, source); }

    // The names in the folder other than VERDATA.MUL and the patch source.
    std::vector<std::string> Others() const {
        // Anything listed here is a leftover of the rebuild, apart from files a test put there
        // itself.
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.Folder())) {
            const std::string name = e.path().filename().string();
            if (name != "VERDATA.MUL" && name != "mirtoc.dat") names.push_back(name);
        }
        // Directory iteration order is unspecified; sorting lets tests compare against a fixed
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // The callback records every row the rebuild marks, for tests that check an art row was
    // marked.
    RebuildOutcome Run(const RebuildRequest& request, FileOps& ops) {
        return RebuildVerdata(state, request, state.PatchSourcePath, ops, [this](std::int32_t row) { marked.push_back(row); });
    }

    Bytes Verdata() const { return ReadFileBytes(dir / "VERDATA.MUL"); }
    // symlink_status does not follow links, so a dangling link at verdata.tmp still counts as
    // present.
    bool TmpExists() const { return std::filesystem::exists(std::filesystem::symlink_status(dir / "verdata.tmp")); }

    // Declared first so the folder exists before the constructor writes into it.
    TempDir dir;
    RecordingMessages messages;
    ProgramState state;
    std::vector<VerdataEntry> entries;
    Bytes data;
    Bytes source;
    Bytes old;
    std::vector<std::int32_t> marked;
};

// gtest appends this to the test name, so each case name must be a unique identifier.
template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& p) {
    return p.param.name;
}

// Sizes of the old index and data and of the patch source, plus the block the patch targets.
struct LayoutCase {
    const char* name;
    std::size_t entries;
    std::size_t dataSize;
    std::size_t sourceSize;
    RebuildRequest request;
};

// Lets gtest print the case name in failure output instead of the raw struct bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class RebuildLayout : public testing::TestWithParam<LayoutCase> {};

// Whatever the layout, the result must be the old file grown by one entry, with the new data
// appended last.
TEST_P(RebuildLayout, WritesTheGrownFileAndRereadsTheIndex) {
    const LayoutCase& c = GetParam();
    Scene scene(Entries(c.entries, c.dataSize), Pattern(c.dataSize, 1), Pattern(c.sourceSize, 9));
    const RebuildOutcome outcome = scene.Run(c.request, SystemFileOps());

    EXPECT_EQ(outcome, RebuildOutcome::Replaced);
    const Bytes written = scene.Verdata();
    // One 20-byte index entry plus the source bytes are added. For EmptyIndex the old file is the
    // 4-byte count, so 4 + 20 + 28 = 52.
    EXPECT_EQ(written.size(), 20 + scene.old.size() + c.sourceSize);
    EXPECT_TRUE(written == scene.Expected(c.request));
    EXPECT_FALSE(scene.TmpExists());
    EXPECT_EQ(scene.messages.messages, std::vector<RecordedMessage>{kCompleted});
    EXPECT_FALSE(scene.state.PatchPending);
    EXPECT_TRUE(scene.state.Files.Verdata.IsOpen());
    // Rows are only checked for art requests: row = blockId - kStaticBlockBase, so
    // kStaticBlockBase + 5 must have marked row 5.
    if (c.request.fileId == kFileIdArt) {
        const auto row = static_cast<std::int32_t>(c.request.blockId - kStaticBlockBase);
        EXPECT_NE(std::find(scene.marked.begin(), scene.marked.end(), row), scene.marked.end());
    }
}


// The cases cover an empty index, a remainder left by Entries, the two end block ids, an index
// larger than 999 entries, data and source large enough for several copy blocks, and an animation
// block with no art row. With the base at 0x4000, as a later comment gives it, 16384 is row 0 and
// 32768 is row 16384.
INSTANTIATE_TEST_SUITE_P(
    Cases, RebuildLayout,
    testing::Values(LayoutCase{"EmptyIndex", 0, 0, 28, {kFileIdArt, kStaticBlockBase + 5}},
                    LayoutCase{"DataNotAMultipleOf16", 3, 101, 50, {kFileIdArt, kStaticBlockBase + 7}},
                    LayoutCase{"DestinationZero", 2, 40, 20, {kFileIdArt, 16384}},
                    LayoutCase{"DestinationLastTile", 2, 40, 20, {kFileIdArt, 32768}},
                    LayoutCase{"MoreThan999Entries", 1500, 1500 * 9, 300, {kFileIdArt, kStaticBlockBase + 1}},
                    LayoutCase{"DataOfSeveralCopyBlocks", 5, 200003, 70001, {kFileIdArt, kStaticBlockBase + 2}},
                    LayoutCase{"AnimationBlock", 4, 64, 548, {kFileIdAnim, 12}}),
    CaseName<LayoutCase>);

// Two patches to the same block must both be kept, and showing that row must give the later
// picture.
TEST(Rebuild, SameTileTwiceKeepsBothAndShowsTheSecond) {
    // A solid 2x2 picture encoded as a static art record; the EXPECT inside the lambda flags an
    // encode failure.
    const auto encode = [](std::uint32_t colour) {
        Bitmap picture(2, 2, PixelFormat::Bits24);
        for (auto& p : picture.Raw()) p = colour;
        Bytes record;
        EXPECT_EQ(EncodeStaticArtRecord(picture, record), EncodeError::None);
        return record;
    };
    const Bytes red = encode(Rgb(255, 0, 0));
    const Bytes blue = encode(Rgb(0, 0, 255));
    // Empty index and data: after the first run the red data starts at 4 + 20 = 24.
    Scene scene({}, {}, red);
    const RebuildRequest request{kFileIdArt, kStaticBlockBase + 42};
    ASSERT_EQ(scene.Run(request, SystemFileOps()), RebuildOutcome::Replaced);
    // Run reads the source from PatchSourcePath each time, so overwriting it makes the second
    // patch blue.
    WriteFileBytes(scene.state.PatchSourcePath, blue);
    ASSERT_EQ(scene.Run(request, SystemFileOps()), RebuildOutcome::Replaced);

    // count 2, both entries for block 0x4000 + 42, red then blue after the index.
    const Bytes expected = image::Verdata({{kFileIdArt, kStaticBlockBase + 42, 44, static_cast<std::uint32_t>(red.size()), 1},
                                         {kFileIdArt, kStaticBlockBase + 42, static_cast<std::uint32_t>(44 + red.size()),
                                          static_cast<std::uint32_t>(blue.size()), 1}},
                                        [&] {
                                            Bytes all = red;
                                            all.insert(all.end(), blue.begin(), blue.end());
                                            return all;
                                        }());
    EXPECT_EQ(scene.Verdata(), expected);

    // Row 42 must show blue, the later of the two entries.
    ShowVerdataPicture(scene.state, 42);
    EXPECT_EQ(scene.state.Picture.Width(), 2);
    EXPECT_EQ(scene.state.Picture.Pixel(1, 1), Rgb(0, 0, 255));
}

// A refused rebuild writes nothing: VERDATA.MUL byte for byte as before, no
// verdata.tmp, one message, and the patch no longer pending.
struct RefusalCase {
    // arrange changes the scene or arms faults before the run; message is the expected error text.
    const char* name;
    void (*arrange)(Scene&, FaultyFileOps&);
    const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RebuildRefusal : public testing::TestWithParam<RefusalCase> {};

// Each refusal must leave both files as they were and report exactly one error.
TEST_P(RebuildRefusal, LeavesVerdataUntouched) {
    Scene scene(Entries(2, 30), Pattern(30, 3), Pattern(40, 5));
    FaultyFileOps ops;
    GetParam().arrange(scene, ops);
    const Bytes before = scene.Verdata();
    // An empty vector stands for "no verdata.tmp", so a verdata.tmp made by the arrange step is
    // compared by content.
    const Bytes tmpBefore = scene.TmpExists() ? ReadFileBytes(scene.dir / "verdata.tmp") : Bytes{};

    // kStaticBlockBase is row 0; the request is the same in every case, so only the arrange step
    // differs.
    EXPECT_EQ(scene.Run({kFileIdArt, kStaticBlockBase}, ops), RebuildOutcome::Failed);
    EXPECT_EQ(scene.Verdata(), before);
    EXPECT_EQ(scene.messages.messages, std::vector<RecordedMessage>{Error(GetParam().message)});
    EXPECT_FALSE(scene.state.PatchPending);
    // The replace is never reached, so no refusal can depend on how the replace behaves.
    EXPECT_EQ(ops.Calls(FileOp::Replace), 0);
    // A verdata.tmp that was there before (here: the source itself) is not ours to remove.
    EXPECT_EQ(scene.TmpExists() ? ReadFileBytes(scene.dir / "verdata.tmp") : Bytes{}, tmpBefore);
    // verdata.tmp may be the only extra name, and only when the arrange step created it.
    EXPECT_EQ(scene.Others(), scene.TmpExists() ? std::vector<std::string>{"verdata.tmp"} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RebuildRefusal,
    testing::Values(
        RefusalCase{"VerdataNotOpen", [](Scene& s, FaultyFileOps&) { s.state.Files.Verdata.Close(); },
                    "VERDATA.MUL not found"},
        RefusalCase{"FewerEntriesThanCount",
                    [](Scene& s, FaultyFileOps&) {
                        // The index holds 2 entries (4 + 40 = 44 bytes), but setting the count's
                        // low byte to 3 claims 4 + 60 = 64 bytes.
                        Bytes b = image::Verdata(Entries(2, 0), {});
                        b[0] = 3;
                        WriteFileBytes(s.dir / "VERDATA.MUL", b);
                    },
                    "VERDATA.MUL is damaged: it is shorter than its own index; VERDATA.MUL is unchanged"},
        RefusalCase{"ShorterThanTheCount",
                    [](Scene& s, FaultyFileOps&) { WriteFileBytes(s.dir / "VERDATA.MUL", {1, 0}); },
                    "VERDATA.MUL is damaged: it is shorter than its own index; VERDATA.MUL is unchanged"},
        RefusalCase{"NegativeCount",
                    [](Scene& s, FaultyFileOps&) { WriteFileBytes(s.dir / "VERDATA.MUL", {0xFF, 0xFF, 0xFF, 0xFF, 7}); },
                    "VERDATA.MUL is damaged: its entry count is negative (-1); VERDATA.MUL is unchanged"},
        RefusalCase{"SourceMissing", [](Scene& s, FaultyFileOps&) { s.state.PatchSourcePath = s.dir / "gone.dat"; },
                    "cannot read the patch source file; VERDATA.MUL is unchanged"},
        RefusalCase{"SourceIsTheTmpFile",
                    [](Scene& s, FaultyFileOps&) {
                        // Same bytes as the real source, so only the name verdata.tmp causes the
                        // refusal.
                        WriteFileBytes(s.dir / "verdata.tmp", Pattern(40, 5));
                        s.state.PatchSourcePath = s.dir / "verdata.tmp";
                    },
                    "the patch source cannot be verdata.tmp itself; VERDATA.MUL is unchanged"},
        // A verdata.tmp that is not exactly a rebuild of VERDATA.MUL as it is now is kept,
        // and the advice says what it holds.
        RefusalCase{"EarlierTmpIsKept",
                    [](Scene& s, FaultyFileOps&) { WriteFileBytes(s.dir / "verdata.tmp", Pattern(64, 9)); },
                    kPendingIncomplete},
        RefusalCase{"TmpIsADanglingLink",
                    [](Scene& s, FaultyFileOps&) { std::filesystem::create_symlink("nowhere", s.dir / "verdata.tmp"); },
                    "verdata.tmp cannot be read, so it is no usable VERDATA.MUL: delete it or move it away before "
                    "patching again; VERDATA.MUL is unchanged"},
        RefusalCase{"TruncatedRebuildInTmp",
                    [](Scene& s, FaultyFileOps&) {
                        // A correct rebuild of the current file, cut by one byte, still counts as
                        // incomplete.
                        Bytes cut = Grown(s.old, kFileIdArt, kStaticBlockBase + 1, Pattern(90, 1));
                        cut.resize(cut.size() - 1);
                        WriteFileBytes(s.dir / "verdata.tmp", cut);
                    },
                    kPendingIncomplete},
        RefusalCase{"RebuildOfAnEarlierVerdata",
                    [](Scene& s, FaultyFileOps&) {
                        // A well-formed rebuild of a one-entry VERDATA.MUL, not the current
                        // two-entry one, so it is stale.
                        const Bytes earlier = image::Verdata(Entries(1, 30), Pattern(30, 3));
                        WriteFileBytes(s.dir / "verdata.tmp", Grown(earlier, kFileIdArt, kStaticBlockBase + 1, Pattern(90, 1)));
                    },
                    kPendingStale},
        RefusalCase{"RebuildWithOtherOldData",
                    [](Scene& s, FaultyFileOps&) {
                        // Same layout with one old data byte flipped: staleness is decided by
                        // content, not by size alone.
                        Bytes changed = s.old;
                        changed.back() ^= 1;
                        WriteFileBytes(s.dir / "verdata.tmp", Grown(changed, kFileIdArt, kStaticBlockBase + 1, Pattern(90, 1)));
                    },
                    kPendingStale},
        RefusalCase{"TmpCannotBeCreated", [](Scene&, FaultyFileOps& ops) { ops.FailAt(FileOp::Open, 2, false); },
                    "cannot create file"}),
    CaseName<RefusalCase>);

// Every file operation that the rebuild reaches fails in turn, once or for good:
// VERDATA.MUL then holds the old or the new version whole, verdata.tmp is gone
// unless it holds the new version, and the outcome says which.
TEST(RebuildFaults, EveryFailureLeavesOldOrNewVersion) {
    // Odd sizes spanning several copy blocks make each operation be called more than once.
    const auto entries = Entries(7, 150001);
    const Bytes data = Pattern(150001, 2);
    const Bytes source = Pattern(70003, 4);
    const RebuildRequest request{kFileIdArt, kStaticBlockBase + 9};

    // A fault-free run with the same data counts how often each operation is called; the loops
    // below then fail each of those calls.
    FaultyFileOps counter;
    Scene clean(entries, data, source);
    ASSERT_EQ(clean.Run(request, counter), RebuildOutcome::Replaced);
    const Bytes expected = clean.Expected(request);

    for (int o = 0; o < static_cast<int>(FileOp::Count); ++o) {
        const auto op = static_cast<FileOp>(o);
        // Every kind of operation must be reached, or the loops below would leave it untested.
        ASSERT_GT(counter.Calls(op), 0) << FileOpName(op);
        for (int call = 1; call <= counter.Calls(op); ++call) {
            // Each call fails once or for good, each time with and without a replace that fails
            // while the file is in use: four scenes per call.
            for (bool forGood : {false, true}) {
                for (bool likeWindows : {false, true}) {
                    SCOPED_TRACE(testing::Message() << FileOpName(op) << " call " << call << (forGood ? " for good" : "")
                                                    << (likeWindows ? " replace fails while in use" : ""));
                    Scene scene(entries, data, source);
                    FaultyFileOps ops;
                    ops.FailAt(op, call, forGood);
                    ops.replaceFailsWhileInUse = likeWindows;
                    const RebuildOutcome outcome = scene.Run(request, ops);
                    const auto& said = scene.messages.messages;

                    EXPECT_FALSE(scene.state.PatchPending);
                    EXPECT_TRUE(scene.state.Files.Verdata.IsOpen());
                    // No private temporary file stays behind, whatever failed.
                    EXPECT_EQ(scene.Others(), scene.TmpExists() ? std::vector<std::string>{"verdata.tmp"}
                                                                : std::vector<std::string>{});
                    ASSERT_FALSE(said.empty());
                    // A fault that comes once the new file is in place, in SyncFolder or Close,
                    // still ends Replaced; the file is whole either way.
                    switch (outcome) {
                        case RebuildOutcome::Replaced:
                            EXPECT_TRUE(op == FileOp::SyncFolder || op == FileOp::Close);
                            EXPECT_TRUE(scene.Verdata() == expected);
                            EXPECT_FALSE(scene.TmpExists());
                            EXPECT_EQ(said, std::vector<RecordedMessage>{kCompleted});
                            break;
                        case RebuildOutcome::LeftInTmp:
                            // LeftInTmp is allowed only when a refused replace is what failed.
                            EXPECT_TRUE(op == FileOp::Replace && likeWindows);
                            EXPECT_TRUE(scene.Verdata() == scene.old);
                            EXPECT_TRUE(ReadFileBytes(scene.dir / "verdata.tmp") == expected);
                            EXPECT_EQ(said, std::vector<RecordedMessage>{kInUse});  // no success after it
                            break;
                        case RebuildOutcome::Failed:
                            // A SyncFolder fault comes too late to fail the rebuild.
                            EXPECT_NE(op, FileOp::SyncFolder);
                            EXPECT_TRUE(scene.Verdata() == scene.old);
                            EXPECT_FALSE(scene.TmpExists());
                            ASSERT_EQ(said.size(), 1u);
                            EXPECT_EQ(said[0].caption, "ERROR");
                            // Any failure after the writes start must say VERDATA.MUL is
                            // unchanged; only the failure to create the file uses the short text.
                            EXPECT_TRUE(said[0].text == "cannot create file" ||
                                        said[0].text.find("VERDATA.MUL is unchanged") != std::string::npos)
                                << said[0].text;
                            break;
                    }
                }
            }
        }
    }
}

// Where the system refuses to replace a file held open (reached here through the file
// seam acting as Windows does): the new version waits in verdata.tmp, the next patch is
// refused while VERDATA.MUL is still held, and once it is free the waiting version goes
// in place first and the new patch on top of it.
TEST(RebuildInUse, WhereTheSystemRefusesTheReplaceTheNewVersionWaitsUntilVerdataIsFree) {
    // The folder seam here reports VERDATA.MUL as in use, so every replace is refused.
    Scene scene(Entries(3, 70), Pattern(70, 6), Pattern(33, 8));
    const RebuildRequest request{kFileIdArt, kStaticBlockBase + 3};
    FaultyFileOps windows;
    windows.inUse = true;
    EXPECT_EQ(scene.Run(request, windows), RebuildOutcome::LeftInTmp);

    EXPECT_EQ(scene.messages.messages, std::vector<RecordedMessage>{kInUse});
    EXPECT_TRUE(scene.Verdata() == scene.old);
    // pending is the exact rebuild that must wait in verdata.tmp.
    const Bytes pending = scene.Expected(request);
    EXPECT_TRUE(ReadFileBytes(scene.dir / "verdata.tmp") == pending);
    EXPECT_TRUE(scene.state.Files.Verdata.IsOpen());
    EXPECT_FALSE(scene.state.PatchPending);

    const RebuildRequest next{kFileIdArt, kStaticBlockBase + 4};
    scene.messages.messages.clear();
    // While VERDATA.MUL is still held, the next patch is refused and verdata.tmp stays byte for
    // byte.
    EXPECT_EQ(scene.Run(next, windows), RebuildOutcome::Failed);
    EXPECT_EQ(scene.messages.messages, std::vector<RecordedMessage>{Error(kPendingInUse)});
    EXPECT_TRUE(scene.Verdata() == scene.old);
    EXPECT_TRUE(ReadFileBytes(scene.dir / "verdata.tmp") == pending);

    windows.inUse = false;
    scene.messages.messages.clear();
    // Once free, the waiting version goes in place first, then the new patch is built on top of
    // it.
    EXPECT_EQ(scene.Run(next, windows), RebuildOutcome::Replaced);
    EXPECT_EQ(scene.messages.messages, (std::vector<RecordedMessage>{kPutInPlace, kCompleted}));
    // The result grows pending, not old, so the first patch is not lost.
    EXPECT_TRUE(scene.Verdata() == Grown(pending, next.fileId, next.blockId, scene.source));
    EXPECT_EQ(scene.Others(), std::vector<std::string>{});
}

#ifndef _WIN32
// On a system that replaces files that others read, a reader never blocks a writer:
// with another process holding VERDATA.MUL open, and a reader of our own, the patch
// lands, and the reader goes on reading the version it opened.
TEST(RebuildInUse, AReaderHoldingVerdataKeepsItsVersionAndThePatchLands) {
    // Holder keeps VERDATA.MUL open in another process; reader is a handle of this process opened
    // before the rebuild.
    Scene scene(Entries(3, 70), Pattern(70, 6), Pattern(33, 8));
    const RebuildRequest request{kFileIdArt, kStaticBlockBase + 3};
    Holder holder(scene.state.Files.VerdataPath);
    ASSERT_TRUE(holder.holding());
    FileHandle reader;
    ASSERT_TRUE(reader.Open(scene.state.Files.VerdataPath.c_str(), "rb"));

    EXPECT_EQ(scene.Run(request, SystemFileOps()), RebuildOutcome::Replaced);
    EXPECT_EQ(scene.messages.messages, std::vector<RecordedMessage>{kCompleted});
    EXPECT_TRUE(scene.Verdata() == scene.Expected(request));
    EXPECT_FALSE(scene.TmpExists());
    // One byte more than the old size: reading exactly old.size() bytes shows the reader still
    // sees the old file, not the grown one now at the path.
    Bytes seen(scene.old.size() + 1);
    EXPECT_EQ(std::fread(seen.data(), 1, seen.size(), reader.get()), scene.old.size());
    seen.resize(scene.old.size());
    EXPECT_TRUE(seen == scene.old);
}

// A clean run removes leftover temporaries of the forms the writers produce and keeps every other
// name.
TEST(RebuildLeftovers, PrivateFilesOfADeadWriterAreRemovedOthersStay) {
    Scene scene(Entries(2, 30), Pattern(30, 3), Pattern(40, 5));
    // The staging file's temporaries are what a patch killed while writing it leaves.
    for (const char* name : {"VERDATA.MUL.k3y9x0q1.tmp", "verdata.tmp-4242", "verdata.tmp-1", "verdata.tmp-old",
                             "verdata.tmp-", "mirtoc.dat.0a1b2c3d.tmp", "mirtoc.dat.short.tmp", "tile.dat.0a1b2c3d.tmp"})
        WriteFileBytes(scene.dir / name, Pattern(10, 1));
    const RebuildRequest request{kFileIdArt, kStaticBlockBase + 8};
    EXPECT_EQ(scene.Run(request, SystemFileOps()), RebuildOutcome::Replaced);
    EXPECT_TRUE(scene.Verdata() == scene.Expected(request));
    // Only names of the forms the writers give are leftovers; a user's DAT file's are not ours to judge.
    EXPECT_EQ(scene.Others(), (std::vector<std::string>{"mirtoc.dat.short.tmp", "tile.dat.0a1b2c3d.tmp",
                                                        "verdata.tmp-", "verdata.tmp-old"}));
}

// VERDATA.MUL is a link into another folder: the file it points to is replaced,
// the link stays, and every file of the rebuild goes beside the real file.
TEST(RebuildThroughALink, ReplacesTheTargetAndKeepsTheLink) {
    // The real file lives in its own folder so the test can see that the rebuild writes nothing
    // into the link's folder.
    TempDir games;
    Scene scene(Entries(2, 30), Pattern(30, 3), Pattern(40, 5));
    const std::string real = games / "VERDATA.MUL";
    std::filesystem::rename(scene.state.Files.VerdataPath, real);
    // A distinctive mode on the real file lets the test check that the replacement keeps it.
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    ASSERT_EQ(symlink(real.c_str(), scene.state.Files.VerdataPath.c_str()), 0);
    // Reopened through the link so the program's handle reaches the real file.
    ASSERT_TRUE(scene.state.Files.Verdata.Open(scene.state.Files.VerdataPath.c_str(), "rb"));
    const RebuildRequest request{kFileIdArt, kStaticBlockBase + 6};

    EXPECT_EQ(scene.Run(request, SystemFileOps()), RebuildOutcome::Replaced);
    EXPECT_TRUE(std::filesystem::is_symlink(scene.state.Files.VerdataPath));
    EXPECT_TRUE(ReadFileBytes(real) == scene.Expected(request));
    struct stat st {};
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(scene.Others(), std::vector<std::string>{});
    // The real file's folder holds only VERDATA.MUL afterwards: no temporary is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(games.Folder()), {}), 1);

    // Where the system refuses the replace, the new version waits beside the real file.
    const Bytes patched = ReadFileBytes(real);
    // Switching to an in-use seam makes the second run leave its result in verdata.tmp beside the
    // real file.
    FaultyFileOps windows;
    windows.inUse = true;
    EXPECT_EQ(scene.Run(request, windows), RebuildOutcome::LeftInTmp);
    EXPECT_TRUE(ReadFileBytes(real) == patched);
    EXPECT_TRUE(ReadFileBytes(games / "verdata.tmp") == Grown(patched, request.fileId, request.blockId, scene.source));
    EXPECT_EQ(scene.Others(), std::vector<std::string>{});
}

// Another process holds the writers' lock for VERDATA.MUL, so the rebuild gives up after lockWait.
TEST(RebuildLocked, AnotherWriterHoldingTheLockMeansNothingIsWritten) {
    Scene scene(Entries(2, 30), Pattern(30, 3), Pattern(40, 5));
    LockHolder other({scene.state.Files.VerdataPath});
    ASSERT_TRUE(other.holding());
    FaultyFileOps ops;
    ops.lockWait = std::chrono::milliseconds(50);  // the test of a writer that gives up stays short
    EXPECT_EQ(scene.Run({kFileIdArt, kStaticBlockBase}, ops), RebuildOutcome::Failed);
    EXPECT_EQ(scene.messages.messages,
              std::vector<RecordedMessage>{Error("VERDATA.MUL was not written: another editor or tessarol-cli is "
                                                 "writing to the same data files and did not finish in time")});
    EXPECT_TRUE(scene.Verdata() == scene.old);
    EXPECT_EQ(scene.Others(), std::vector<std::string>{});
    EXPECT_FALSE(scene.state.PatchPending);

    // A writer that dies holding the lock gives it up with its life.
    other.Kill();
    scene.messages.messages.clear();
    // The failed run cleared it, so it is set again for the retry.
    scene.state.PatchPending = true;
    EXPECT_EQ(scene.Run({kFileIdArt, kStaticBlockBase}, ops), RebuildOutcome::Replaced);
    EXPECT_EQ(scene.messages.messages, std::vector<RecordedMessage>{kCompleted});
}

// Every message comes once the writer has given up its lock: a box waiting for OK
// holds no other writer off.
TEST(RebuildLocked, MessagesComeOnceTheLockIsFree) {
    // Records, at each message, whether the writers' lock for the file is free at that moment.
    struct Probe final : Messages {
        std::string file;
        std::vector<bool> free;
        void MessageBox(const std::string&, const std::string&) override { free.push_back(WritersLockFreeFor(file)); }
        void ShowMessage(const std::string&) override { free.push_back(WritersLockFreeFor(file)); }
        void ShowPlatformError(const std::string&) override { free.push_back(WritersLockFreeFor(file)); }
    };
    Scene scene(Entries(2, 30), Pattern(30, 3), Pattern(40, 5));
    Probe probe;
    probe.file = scene.state.Files.VerdataPath;
    scene.state.messages = &probe;
    // One success and one failure each give one message, and both must come with the lock free.
    EXPECT_EQ(scene.Run({kFileIdArt, kStaticBlockBase + 1}, SystemFileOps()), RebuildOutcome::Replaced);
    scene.state.PatchSourcePath = scene.dir / "gone.dat";
    EXPECT_EQ(scene.Run({kFileIdArt, kStaticBlockBase + 1}, SystemFileOps()), RebuildOutcome::Failed);
    EXPECT_EQ(probe.free, (std::vector<bool>{true, true}));
    // Holding the lock here shows the probe can report false, so the two true values above carry
    // weight.
    const WriterLock held = WriterLock::ForFiles({probe.file});  // the probe sees a lock that is held
    EXPECT_FALSE(WritersLockFreeFor(probe.file));
}

#endif  // _WIN32: there the replace fails instead, which the fault tests cover

}  // namespace
}  // namespace tess
