#pragma once
// The picture commands of the popup menu and the File menu: the shown picture
// (state.Picture) to and from bitmap files and the clipboard.

#include <string>

namespace tess {

struct ProgramState;
class Dialogs;
class Clipboard;

// "Save bitmap" and "Save &As...": nothing for a 300 x 300 picture or a cancelled
// dialog; otherwise the picture is written as BMP in its own pixel format.
// A file that cannot be written: the platform's "Cannot create file <path>".
void FileSaveAs(ProgramState& state, Dialogs& dialogs);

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
