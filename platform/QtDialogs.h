#pragma once
// The dialog seam on Qt's file dialogs.

#include <QString>

#include "platform/Dialogs.h"

class QWidget;

namespace tess {

class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    std::optional<std::string> RunSaveDialog() override;
    std::optional<std::string> RunOpenPictureDialog() override;
    std::optional<std::string> RunFolderDialog(const std::string& title, const std::string& start) override;

private:
    QWidget* parent_;
};

// "description|pattern" (the form the settings keep) as a Qt name filter "description (pattern)".
// Several pairs may follow one another: "a|*.a|b|*.b".
QString ToQtNameFilters(const std::string& filter);

}  // namespace tess
