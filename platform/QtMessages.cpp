#include "platform/QtMessages.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include <algorithm>

namespace tess {

int CaptionFittingWidth(const QString& caption) {
    // The title font as the window system reports it; where the application was not told
    // it, the larger of it and the application's own font in bold, which titles often use.
    const QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    QFont boldFont = QApplication::font();
    boldFont.setBold(true);
    const QFontMetrics title(titleFont);
    const QFontMetrics bold(boldFont);
    const int textWidth = std::max(title.horizontalAdvance(caption), bold.horizontalAdvance(caption));
    // The frame around the caption: the window icon before it and the three caption
    // buttons after it, each about as wide as the title bar is high, and the borders.
    const int barHeight = std::max(title.height(), bold.height()) + 12;
    return textWidth + 4 * barHeight + 16;
}

namespace {

int ShowBox(QWidget* parent, const QString& text, const QString& caption,
            QMessageBox::StandardButtons buttons = QMessageBox::Ok) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, buttons, parent);
    // Texts carry file paths, which may look like markup: shown as they are.
    box.setTextFormat(Qt::PlainText);
    // The box sizes itself to its text; a short text would cut the caption. A spacer
    // across its layout makes it wide enough for the caption as well.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int margins = grid->contentsMargins().left() + grid->contentsMargins().right();
        grid->addItem(new QSpacerItem(std::max(CaptionFittingWidth(caption) - margins, 0), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    return box.exec();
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

bool QtMessages::AskYesNo(const std::string& text) {
    return ShowBox(parent_, QString::fromStdString(text), QApplication::applicationDisplayName(),
                   QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace tess
