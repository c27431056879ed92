/*
 * Moves the shown picture, state.Picture, between BMP files and the clipboard. Saves go through
 * WriteWholeFile, and ReportPictureWrite turns the resulting status into a message. Loads are
 * capped at 400 pixels per side.
 */
#include "artexchange/PictureCommands.h"

#include <optional>

#include "datafiles/ArtDecoder.h"
#include "datafiles/ProgramState.h"
#include "platform/BmpFile.h"
#include "platform/Clipboard.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "platform/QtBmpReader.h"

namespace tess {

namespace {

// Larger pictures than this are refused on load; the encoder's tables were sized for it.
constexpr int kMaxLoadedSide = 400;

}  // namespace

// Written returns true and says nothing; each failure status shows its own text and returns false.
bool ReportPictureWrite(WriteStatus status, const std::string& path, Messages& messages) {
    switch (status) {
        case WriteStatus::Written: return true;
        case WriteStatus::CannotCreate: messages.ShowPlatformError("Cannot create file " + path); break;
        case WriteStatus::CannotWrite: messages.ShowPlatformError("Cannot write file " + path + "; nothing was saved"); break;
    }
    return false;
}

bool SaveBitmapFile(const Bitmap& picture, const std::string& path, Messages& messages) {
    return ReportPictureWrite(WriteWholeFile(path, BmpFileBytes(picture)), path, messages);
}

bool FileSaveAs(ProgramState& state, Dialogs& dialogs) {
    // The blank-size picture is never saved and no dialog is opened for it.
    if (state.Picture.IsBlankSize()) return false;
    const std::optional<std::string> path = dialogs.RunSaveDialog();
    // A cancelled dialog gives false with no message.
    return path && SaveBitmapFile(state.Picture, *path, *state.messages);
}

bool LoadPicture(ProgramState& state, const std::string& path) {
    BmpLoadResult loaded = LoadBmpFile(path, kMaxLoadedSide);
    // A picture that is too big resets state.Picture, whereas any other load failure keeps the old
    // picture and only shows loaded.error.
    if (loaded.status == BmpStatus::TooBig) {
        // Refused on the size its header declares, before its pixels are read.
        state.messages->Error("Bitmap is too big to convert");
        ResetPicture(state);
        return false;
    }
    if (!loaded.bitmap) {
        state.messages->ShowPlatformError(loaded.error);
        return false;
    }
    state.Picture = std::move(*loaded.bitmap);
    return true;
}

void OpenPicture(ProgramState& state, Dialogs& dialogs) {
    if (const std::optional<std::string> path = dialogs.RunOpenPictureDialog()) LoadPicture(state, *path);
}

void PastePicture(ProgramState& state, Clipboard& clipboard) {
    if (!clipboard.HasBitmap()) return;
    // HasBitmap can be true while GetBitmap still returns nothing; in that case the picture is
    // left unchanged.
    if (std::optional<Bitmap> bitmap = clipboard.GetBitmap()) state.Picture = std::move(*bitmap);
}

void CopyPictureToClipboard(ProgramState& state, Clipboard& clipboard) { clipboard.SetBitmap(state.Picture); }

}  // namespace tess
