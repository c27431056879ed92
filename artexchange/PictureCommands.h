#pragma once
// The picture commands of the popup menu and the File menu: the shown picture
// (state.Picture) to and from bitmap files and the clipboard.

#include <string>

#include "platform/AtomicFile.h"

namespace tess {

struct ProgramState;
class Bitmap;
class Dialogs;
class Clipboard;
class Messages;

// Says through `messages` why a picture file was not written, with the platform's
// text: "Cannot create file <path>" for a target that may not be replaced
// (read-only, a folder, a FIFO) or when no file can be made beside it, "Cannot
// write file <path>; nothing was saved" when writing failed. Either way the file at
// the path is as it was. True, and nothing said, when it was written.
bool ReportPictureWrite(WriteStatus status, const std::string& path, Messages& messages);

// The picture as a BMP file in its own pixel format, through WriteWholeFile.
bool SaveBitmapFile(const Bitmap& picture, const std::string& path, Messages& messages);

// "Save bitmap" and "Save &As...": nothing for a 300 x 300 picture or a cancelled
// dialog; otherwise SaveBitmapFile on the chosen path. True when a file was written.
bool FileSaveAs(ProgramState& state, Dialogs& dialogs);

// Loads `path` into the picture as "open .BMP" does. A file that cannot be read
// leaves the picture as it was and shows the platform's text; a bitmap more than
// 400 pixels wide or high shows "Bitmap is too big to convert" and leaves the blank
// picture. True when the file's bitmap is now the picture.
bool LoadPicture(ProgramState& state, const std::string& path);

// "open .BMP": the picture-open dialog, then LoadPicture.
void OpenPicture(ProgramState& state, Dialogs& dialogs);

// "Paste bitmap": the clipboard's bitmap becomes the picture, at its own size.
void PastePicture(ProgramState& state, Clipboard& clipboard);

// "copy to clipboard": the picture replaces the clipboard's contents.
void CopyPictureToClipboard(ProgramState& state, Clipboard& clipboard);

}  // namespace tess
