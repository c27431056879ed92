/*
 * Tests the commands that write the shown picture into VERDATA.MUL, along with the popup menu's
 * enabled items and how a destination tile number is read from text. The fixture writes a
 * VERDATA.MUL holding one earlier patch, opens it, and encodes a small picture into the record
 * every later patch should contain. Each test runs a command against the shared ProgramState,
 * scripted dialogs, fault-injecting file operations and a row-marking callback. It then checks the
 * new file bytes through little-endian index helpers, the recorded message boxes, whether the
 * staging file remains, and the pending-patch flag.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "artexchange/ArtEncoder.h"
#include "datafiles/ProgramState.h"
#include "datafiles/Verdata.h"
#include "patching/PatchCommands.h"
#include "tests/support/ChildHolder.h"
#include "tests/support/FaultyFileOps.h"
#include "tests/support/RecordingMessages.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFiles.h"

namespace tess {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Kind = RecordedMessage::Kind;

// Expected message boxes, given as text then caption, compared with what RecordingMessages
// captured.
const RecordedMessage kNoDestination{Kind::Box, "select VERDATA destination", "ERROR"};
const RecordedMessage kPatched{Kind::Box, "patch completed succesfully", "SUCCES"};

// A blank picture enables only opening, plus pasting when the clipboard holds a bitmap. A 300×300
// 24-bit picture gets the same states as the blank one, while one more row enables everything
// except paste.
TEST(PopupMenuTest, EnablesItemsByPictureAndClipboard) {
    const Bitmap blank = Bitmap::Blank();
    const Bitmap tile(44, 60, PixelFormat::Bits15);
    PopupItemStates onlyOpen;
    PopupItemStates openAndPaste;
    openAndPaste.pasteBitmap = true;
    PopupItemStates allButPaste{true, true, true, true, true, false, true};
    PopupItemStates all{true, true, true, true, true, true, true};

    EXPECT_EQ(PopupItemStatesFor(blank, false), onlyOpen);
    EXPECT_EQ(PopupItemStatesFor(blank, true), openAndPaste);
    EXPECT_EQ(PopupItemStatesFor(tile, false), allButPaste);
    EXPECT_EQ(PopupItemStatesFor(tile, true), all);
    EXPECT_EQ(PopupItemStatesFor(Bitmap(300, 300, PixelFormat::Bits24), false), onlyOpen);
    EXPECT_EQ(PopupItemStatesFor(Bitmap(300, 301, PixelFormat::Bits24), false), allButPaste);
}

// The accepted range is 0 to 16384 inclusive, and empty, signed or trailing-garbage text yields
// nullopt. A leading "$" reads the digits as hex, so "$10" gives 16.
TEST(DestinationTileTest, AcceptsWholeNumbersFrom0To16384) {
    const std::vector<std::pair<std::string, std::optional<std::int32_t>>> cases{
        {"", std::nullopt}, {"0", 0},   {"16384", 16384},     {"16385", std::nullopt},
        {"-1", std::nullopt}, {"$10", 16}, {"12a", std::nullopt}, {"-", std::nullopt},
    };
    for (const auto& [text, tile] : cases) EXPECT_EQ(DestinationTile(text), tile) << '"' << text << '"';
}

// Appends v least significant byte first, matching the file's 32-bit fields.
void Put32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The top byte is widened to 32 bits before the shift by 24, so a byte of 0x80 or above does not
// shift into an int's sign bit. at() makes a short file fail the test instead of reading past the
// vector.
std::uint32_t Get32(const Bytes& in, std::size_t at) {
    return in.at(at) | (in.at(at + 1) << 8) | (in.at(at + 2) << 16) | (static_cast<std::uint32_t>(in.at(at + 3)) << 24);
}

// Index entry i starts after the 4-byte count, at 4 + 20·i, as five 32-bit fields: file id, block
// id, offset, length, extra.
VerdataEntry EntryAt(const Bytes& file, int i) {
    const std::size_t at = 4 + 20 * static_cast<std::size_t>(i);
    return {Get32(file, at), Get32(file, at + 4), Get32(file, at + 8), Get32(file, at + 12), Get32(file, at + 16)};
}

class PatchCommandsTest : public testing::Test {
protected:
    // Offset 24 is 4 + 20, the first byte after a one-entry index.
    void SetUp() override {
        // One earlier patch: static art of tile 5, 4 bytes of data right after the index.
        Put32(oldVerdata, 1);
        for (std::uint32_t v : {kFileIdArt, kStaticBlockBase + 5, 24u, 4u, 1u}) Put32(oldVerdata, v);
        oldVerdata.insert(oldVerdata.end(), {0xDE, 0xAD, 0xBE, 0xEF});
        WriteFileBytes(verdata, oldVerdata);
        state.Files.VerdataPath = verdata;
        ASSERT_TRUE(state.Files.Verdata.Open(verdata.c_str(), "rb"));

        // The worked example of the art format: white, red, red over a black line.
        state.Picture = Bitmap(3, 2, PixelFormat::Bits15);
        state.Picture.SetPixel(1, 0, Rgb(255, 0, 0));
        state.Picture.SetPixel(2, 0, Rgb(255, 0, 0));
        for (int x = 0; x < 3; ++x) state.Picture.SetPixel(x, 1, kBlack);
        Bitmap copy = state.Picture;
        // Encoding works on a copy, so state.Picture keeps its 15-bit format until a command runs;
        // the first patch test expects the command to leave it 24-bit.
        ASSERT_EQ(EncodeStaticArtRecord(copy, record), EncodeError::None);
    }

    // VERDATA.MUL after one more patch of `tile` whose data is `data`.
    void ExpectPatched(std::int32_t tile, const Bytes& data) {
        // The index grows by one 20-byte entry. The old entry's offset therefore moves from 24 to
        // 44, and the new data follow its 4 bytes at 48. Example: a record of n bytes makes the
        // file 28 + 20 + n long.
        const Bytes now = ReadFileBytes(verdata);
        ASSERT_EQ(now.size(), oldVerdata.size() + 20 + data.size());
        EXPECT_EQ(Get32(now, 0), 2u);
        EXPECT_EQ(EntryAt(now, 0), (VerdataEntry{kFileIdArt, kStaticBlockBase + 5, 44, 4, 1}));
        EXPECT_EQ(EntryAt(now, 1), (VerdataEntry{kFileIdArt, kStaticBlockBase + static_cast<std::uint32_t>(tile), 48,
                                                 static_cast<std::uint32_t>(data.size()), 1}));
        EXPECT_EQ(Bytes(now.end() - static_cast<std::ptrdiff_t>(data.size()), now.end()), data);
        EXPECT_FALSE(state.PatchPending);
        // The mark callback receives every patched row after the rewrite, the old tile 5 first.
        EXPECT_EQ(marked, (std::vector<std::int32_t>{5, tile}));
    }

    TempDir dir;
    const std::string verdata = dir / "VERDATA.MUL";
    // Staging file that "patch to VERDATA" writes the record to before it is appended.
    const std::string staging = dir / "mirtoc.dat";
    const std::string dat = dir / "tile.dat";
    Bytes oldVerdata;
    Bytes record;  // the picture encoded
    RecordingMessages messages;
    ProgramState state{messages};
    ScriptedDialogs dialogs;
    FaultyFileOps ops;
    std::vector<std::int32_t> marked;
    // Records each row a command marks as patched, so the order can be checked.
    MarkPatchedRow mark = [this](std::int32_t row) { marked.push_back(row); };
};

TEST_F(PatchCommandsTest, PatchToVerdataAddsTheEntryAndRemovesTheStagingFile) {
    EXPECT_EQ(PatchPictureToVerdata(state, 1234, ops, mark), RebuildOutcome::Replaced);
    ExpectPatched(1234, record);  // block id 17618
    EXPECT_EQ(messages.messages, std::vector<RecordedMessage>{kPatched});
    // A successful patch removes its staging file.
    EXPECT_FALSE(FileExists(staging));
    EXPECT_EQ(state.Picture.Format(), PixelFormat::Bits24);
}

TEST_F(PatchCommandsTest, PatchToVerdataWithoutADestinationDoesNothing) {
    // As the window reads vdest, and out-of-range numbers handed over directly.
    const std::optional<std::int32_t> none[] = {DestinationTile(""), DestinationTile("16385"), DestinationTile("x"), 16385, -1};
    // SCOPED_TRACE shows -999 for a nullopt destination. The messages are cleared on each pass, so
    // exactly one box per attempt is checked.
    for (const std::optional<std::int32_t> destination : none) {
        SCOPED_TRACE(destination.value_or(-999));
        messages.messages.clear();
        EXPECT_EQ(PatchPictureToVerdata(state, destination, ops, mark), RebuildOutcome::Failed);
        EXPECT_EQ(messages.messages, std::vector<RecordedMessage>{kNoDestination});
        EXPECT_FALSE(FileExists(staging));
        EXPECT_EQ(ReadFileBytes(verdata), oldVerdata);
    }
}

TEST_F(PatchCommandsTest, PatchToVerdataStopsWhenTheStagingFileCannotBeWritten) {
    struct Case {
        const char* what;
        Bitmap picture;
        bool openFails;
        std::string message;
    };
    const std::vector<Case> cases{
        {"no lines", Bitmap(5, 0, PixelFormat::Bits24), false, EncodeErrorMessage(EncodeError::NoLines)},
        {"cannot create", state.Picture, true, "cannot create file"},
    };
    // Each case gets a fresh FaultyFileOps, so call 1 of Open is that case's first open. An
    // empty-height picture fails in the encoder before any file is opened.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.messages.clear();
        state.Picture = c.picture;
        FaultyFileOps faulty;
        if (c.openFails) faulty.FailAt(FileOp::Open, 1, true);

        EXPECT_EQ(PatchPictureToVerdata(state, 7, faulty, mark), RebuildOutcome::Failed);
        EXPECT_EQ(messages.messages, (std::vector<RecordedMessage>{{Kind::Box, c.message, "ERROR"}}));
        EXPECT_FALSE(state.PatchPending);
        EXPECT_FALSE(FileExists(staging));
        EXPECT_EQ(ReadFileBytes(verdata), oldVerdata);
    }
}

TEST_F(PatchCommandsTest, PatchAndKeepDatPatchesTheSavedFileAndKeepsIt) {
    // The scripted save dialog answers with this path.
    dialogs.saveAnswer = dat;
    EXPECT_EQ(SaveDatAndPatchVerdata(state, 77, dialogs, ops, mark), RebuildOutcome::Replaced);
    ExpectPatched(77, record);
    EXPECT_EQ(ReadFileBytes(dat), record);
    EXPECT_EQ(dialogs.seenSave, (std::vector<SaveDialogSettings>{{"dat", "tile.dat", "dat-file|*.dat"}}));
    // The command restores the dialog's settings after using them.
    EXPECT_EQ(dialogs.SaveDialog, SaveDialogSettings{});  // put back
}

TEST_F(PatchCommandsTest, PatchAndKeepDatWithoutADestinationSavesFirstThenComplains) {
    dialogs.saveAnswer = dat;
    bool messageBeforeDialog = false;
    // Runs when the dialog opens and records whether a message had already been shown.
    dialogs.onRun = [&] { messageBeforeDialog = !messages.messages.empty(); };

    EXPECT_EQ(SaveDatAndPatchVerdata(state, std::nullopt, dialogs, ops, mark), RebuildOutcome::Failed);
    EXPECT_FALSE(messageBeforeDialog);
    EXPECT_EQ(messages.messages, std::vector<RecordedMessage>{kNoDestination});
    EXPECT_EQ(ReadFileBytes(dat), record);
    EXPECT_EQ(ReadFileBytes(verdata), oldVerdata);
    // The saved DAT stays pending with its path, so a later call with a valid tile can patch it.
    EXPECT_TRUE(state.PatchPending);
    EXPECT_EQ(state.PatchSourcePath, dat);
}

TEST_F(PatchCommandsTest, CancelledPatchAndKeepDatPatchesTheDatFileStillPending) {
    dialogs.saveAnswer = dat;
    SaveArtAsDat(state, dialogs, ops);
    ASSERT_TRUE(state.PatchPending);

    // Another picture is shown by now; the DAT file is what gets patched.
    state.Picture = Bitmap(10, 10, PixelFormat::Bits15);
    // With no answer the save dialog counts as cancelled. The pending DAT is patched instead, and
    // it still holds the fixture's record, not the new 10×10 picture.
    dialogs.saveAnswer.reset();
    EXPECT_EQ(SaveDatAndPatchVerdata(state, 16384, dialogs, ops, mark), RebuildOutcome::Replaced);
    ExpectPatched(16384, record);
    EXPECT_TRUE(FileExists(dat));

    // Nothing pending any more: a second cancel does nothing at all.
    messages.messages.clear();
    // The successful patch cleared PatchPending, so a cancelled dialog now has nothing to patch.
    EXPECT_EQ(SaveDatAndPatchVerdata(state, 16384, dialogs, ops, mark), RebuildOutcome::Failed);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(PatchCommandsTest, TheBlankPictureIsNeverPatched) {
    dialogs.saveAnswer = dat;
    // A DAT is pending here, yet a blank picture still stops both commands before any dialog,
    // message or write.
    SaveArtAsDat(state, dialogs, ops);
    state.Picture = Bitmap::Blank();
    dialogs.seenSave.clear();

    EXPECT_EQ(PatchPictureToVerdata(state, 3, ops, mark), RebuildOutcome::Failed);
    EXPECT_EQ(SaveDatAndPatchVerdata(state, 3, dialogs, ops, mark), RebuildOutcome::Failed);
    EXPECT_TRUE(dialogs.seenSave.empty());
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_FALSE(FileExists(staging));
    EXPECT_EQ(ReadFileBytes(verdata), oldVerdata);
}

TEST_F(PatchCommandsTest, TheStagingFileIsAnArtSourceOnlyWhenChosenInTheDialog) {
    // An animation patch stages a 548-byte block and points the patch source at it
    // while an earlier DAT file is still pending.
    WriteFileBytes(staging, Bytes(548, 7));
    // Pending and pointing at the staging file, which a cancelled dialog must not patch: nothing
    // changes and nothing is shown.
    state.PatchPending = true;
    state.PatchSourcePath = staging;
    EXPECT_EQ(SaveDatAndPatchVerdata(state, 9, dialogs, ops, mark), RebuildOutcome::Failed);
    EXPECT_EQ(ReadFileBytes(verdata), oldVerdata);
    EXPECT_TRUE(messages.messages.empty());

    // A user who names a DAT file so gets it patched.
    dialogs.saveAnswer = staging;
    EXPECT_EQ(SaveDatAndPatchVerdata(state, 9, dialogs, ops, mark), RebuildOutcome::Replaced);
    ExpectPatched(9, record);
}

#ifndef _WIN32
// While another process holds the writers' lock, "patch to VERDATA" does not even
// write the staging file, which that writer may be using.
TEST_F(PatchCommandsTest, PatchToVerdataWritesNothingWhileAnotherWriterHoldsTheLock) {
    // A child process holds the writers' lock on VERDATA.MUL, and the 50 ms wait expires while it
    // is still held.
    LockHolder other({verdata});
    ASSERT_TRUE(other.holding());
    WriteFileBytes(staging, Bytes(40, 3));  // the other writer's staging file
    ops.lockWait = std::chrono::milliseconds(50);
    EXPECT_EQ(PatchPictureToVerdata(state, 7, ops, mark), RebuildOutcome::Failed);
    EXPECT_EQ(messages.messages,
              (std::vector<RecordedMessage>{{Kind::Box,
                                             "VERDATA.MUL was not written: another editor or tessarol-cli is writing "
                                             "to the same data files and did not finish in time",
                                             "ERROR"}}));
    // The other writer's staging bytes are untouched, and no DAT is left pending.
    EXPECT_EQ(ReadFileBytes(staging), Bytes(40, 3));
    EXPECT_EQ(ReadFileBytes(verdata), oldVerdata);
    EXPECT_FALSE(state.PatchPending);
}
#endif

}  // namespace
}  // namespace tess
