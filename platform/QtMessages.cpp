#include "platform/QtMessages.h"

#include <QApplication>
#include <QMessageBox>

namespace tess {

namespace {

void ShowBox(QWidget* parent, const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    // Texts carry file paths, which may look like markup: shown as they are.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

void QtMessages::MessageBox(const std::string& text, const std::string& caption) {
    ShowBox(parent_, QString::fromStdString(text), QString::fromStdString(caption));
}

void QtMessages::ShowMessage(const std::string& text) {
    ShowBox(parent_, QString::fromStdString(text), QApplication::applicationDisplayName());
}

void QtMessages::ShowPlatformError(const std::string& text) {
    ShowBox(parent_, QString::fromStdString(text), QApplication::applicationDisplayName());
}

}  // namespace tess
