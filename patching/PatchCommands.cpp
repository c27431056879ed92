#include "patching/PatchCommands.h"

#include <string>

#include "artexchange/ArtEncoder.h"
#include "datafiles/ProgramState.h"
#include "datafiles/StaticTiles.h"
#include "datafiles/Verdata.h"
#include "platform/Dialogs.h"
#include "platform/FileOps.h"
#include "platform/Messages.h"
#include "platform/ParseInt.h"

namespace tess {

namespace {

constexpr const char* kStagingName = "mirtoc.dat";

// Passes the save dialog through and notes whether the user chose a file, which
// tells a DAT file written now apart from one left pending by an earlier save.
class SaveAnswerWatch final : public Dialogs {
public:
    explicit SaveAnswerWatch(Dialogs& inner) : inner_(inner) { SaveDialog = inner.SaveDialog; }
    SaveAnswerWatch(const SaveAnswerWatch&) = delete;
    SaveAnswerWatch& operator=(const SaveAnswerWatch&) = delete;
    ~SaveAnswerWatch() override { inner_.SaveDialog = SaveDialog; }

    std::optional<std::string> RunSaveDialog() override {
        inner_.SaveDialog = SaveDialog;
        std::optional<std::string> path = inner_.RunSaveDialog();
        SaveDialog = inner_.SaveDialog;
        answered = path.has_value();
        return path;
    }
    std::optional<std::string> RunOpenPictureDialog() override { return inner_.RunOpenPictureDialog(); }

    bool answered = false;

private:
    Dialogs& inner_;
};

RebuildRequest ArtPatchOf(std::int32_t tile) {
    return {kFileIdArt, kStaticBlockBase + static_cast<std::uint32_t>(tile)};
}

}  // namespace

PopupStates PopupMenu1Popup(const Bitmap& picture, bool clipboardHasBitmap) {
    const bool hasPicture = !picture.IsBlankSize();
    PopupStates states;
    states.Savebitmap1 = states.SaveasDAT1 = states.patchtoVERDATA1 = states.patchandkeepDAT1 = states.c1 =
        hasPicture;
    states.Pastebitmap1 = clipboardHasBitmap;
    return states;
}

std::optional<std::int32_t> DestinationTile(std::string_view vdestText) {
    const std::optional<std::int32_t> value = ParseInteger(vdestText);
    if (!value || *value < 0 || *value > kLastTileRow) return std::nullopt;
    return value;
}

RebuildOutcome patchtoVERDATA1Click(ProgramState& state, std::string_view vdestText, FileOps& ops,
                                    const MarkPatchedRow& mark) {
    if (state.Picture.IsBlankSize()) return RebuildOutcome::Failed;
    const std::optional<std::int32_t> destination = DestinationTile(vdestText);
    if (!destination) {
        state.messages->Error("select VERDATA destination");
        return RebuildOutcome::Failed;
    }
    const std::string staging = BesideVerdata(state, kStagingName);
    state.PatchPending = true;
    state.PatchSourcePath = staging;
    if (!EncodeStaticArtToFile(state, ops, staging)) return RebuildOutcome::Failed;
    const RebuildOutcome outcome = RebuildVerdata(state, ArtPatchOf(*destination), ops, mark);
    ops.Remove(staging);
    return outcome;
}

RebuildOutcome patchandkeepDAT1Click(ProgramState& state, std::string_view vdestText, Dialogs& dialogs,
                                     FileOps& ops, const MarkPatchedRow& mark) {
    if (state.Picture.IsBlankSize()) return RebuildOutcome::Failed;
    bool savedNow = false;
    {
        SaveAnswerWatch watch(dialogs);
        SaveArtAsDat(state, watch, ops);
        savedNow = watch.answered;
    }
    const std::optional<std::int32_t> destination = DestinationTile(vdestText);
    if (!destination) {
        state.messages->Error("select VERDATA destination");
        return RebuildOutcome::Failed;
    }
    if (!state.PatchPending) return RebuildOutcome::Failed;
    // The animation patch stages its block in the same file and points the patch
    // source at it; only a DAT file chosen in this very dialog may have that name.
    if (!savedNow && state.PatchSourcePath == BesideVerdata(state, kStagingName)) return RebuildOutcome::Failed;
    return RebuildVerdata(state, ArtPatchOf(*destination), ops, mark);
}

void SaveasDAT1Click(ProgramState& state, Dialogs& dialogs, FileOps& ops) { SaveArtAsDat(state, dialogs, ops); }

}  // namespace tess
