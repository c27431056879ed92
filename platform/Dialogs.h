#pragma once
// The dialog seam: the save dialog, the picture-open dialog and the folder dialog.
// The windows run Qt's file dialogs; tests script the answers.

#include <optional>
#include <string>

namespace tess {

struct SaveDialogSettings {
    std::string defaultExt = "bmp";
    std::string fileName = "tile.bmp";
    std::string filter = "bitmap|*.bmp";  // description|pattern
    bool operator==(const SaveDialogSettings&) const = default;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The shared save dialog `SaveDialog`. Asks before overwriting an existing
    // file. On OK it returns the chosen path and keeps it as the next file name.
    virtual std::optional<std::string> RunSaveDialog() = 0;
    // `OpenPictureDialog`: a path or nothing on cancel.
    virtual std::optional<std::string> RunOpenPictureDialog() = 0;
    // The platform's folder dialog, titled `title`, starting in `start`: the chosen
    // folder, or nothing on cancel.
    virtual std::optional<std::string> RunFolderDialog(const std::string& title, const std::string& start) = 0;

    SaveDialogSettings SaveDialog;
};

}  // namespace tess
