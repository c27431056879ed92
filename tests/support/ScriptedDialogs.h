#pragma once
// Dialogs that answer from a script and note what they were shown.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace tess {

class ScriptedDialogs final : public Dialogs {
public:
    std::optional<std::string> RunSaveDialog() override {
        seenSave.push_back(SaveDialog);
        if (onRun) onRun();
        if (saveAnswer) SaveDialog.fileName = *saveAnswer;
        return saveAnswer;
    }
    std::optional<std::string> RunOpenPictureDialog() override {
        ++openRuns;
        if (onRun) onRun();
        return openAnswer;
    }
    std::optional<std::string> RunFolderDialog(const std::string& title, const std::string& start) override {
        seenFolder.push_back({title, start});
        if (onRun) onRun();
        return folderAnswer;
    }

    std::optional<std::string> saveAnswer;  // nothing: the user cancels
    std::optional<std::string> openAnswer;
    std::optional<std::string> folderAnswer;
    std::function<void()> onRun;            // called while a dialog is up
    std::vector<SaveDialogSettings> seenSave;
    int openRuns = 0;
    struct FolderDialog {
        std::string title;
        std::string start;
    };
    std::vector<FolderDialog> seenFolder;
};

}  // namespace tess
