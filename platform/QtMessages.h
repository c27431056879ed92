#pragma once
// The message seam on Qt: a modal box with the given caption, one OK button and no icon.

#include <QString>

#include "platform/Messages.h"

class QWidget;

namespace tess {

// The width a window needs to show `caption` whole in its title bar, with the
// icon, caption buttons and borders of a usual window frame.
int CaptionFittingWidth(const QString& caption);

class QtMessages final : public Messages {
public:
    // Boxes are shown over `parent` when one is given (the window), else owned by no window.
    explicit QtMessages(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    void MessageBox(const std::string& text, const std::string& caption) override;
    // Titled with the application's title (QApplication::applicationDisplayName).
    void ShowMessage(const std::string& text) override;
    void ShowPlatformError(const std::string& text) override;
    // Yes and No, Yes the default; Esc or closing the box answers No.
    bool AskYesNo(const std::string& text) override;

private:
    QWidget* parent_;
};

}  // namespace tess
