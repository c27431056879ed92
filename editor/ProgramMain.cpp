// Start-up shared by the editor programs. Started with `--screenshot OUT.png
// [--select N] [--popup] [--anim N [--preview]]`, or where no display is available, a
// program loads the data set of the working directory, shows a tile (with --popup: and
// the picture's popup menu over it; with --anim: the animation section loaded, tile N
// selected and its record loaded by lAnim; with --preview: and the preview run for a
// second and a half), saves a picture of the window and exits (for developers and the
// run command).

#include "editor/ProgramMain.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QLineEdit>
#include <QPixmap>
#include <QStringList>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>

#include "editor/AnimationEditorHooks.h"
#include "editor/FormDescription.h"
#include "editor/PictureBox.h"
#include "editor/TForm1.h"
#include "editor/TileList.h"
#include "platform/FileOps.h"
#include "platform/ParseInt.h"
#include "platform/QtClipboard.h"
#include "platform/QtDialogs.h"
#include "platform/QtMessages.h"

namespace {

constexpr const char* kApplicationTitle = "Quelmont static art editor";

// Messages printed to standard error, for the screenshot mode.
class PrintedMessages final : public tess::Messages {
public:
    void MessageBox(const std::string& text, const std::string& caption) override {
        std::cerr << caption << ": " << text << '\n';
    }
    void ShowMessage(const std::string& text) override { std::cerr << kApplicationTitle << ": " << text << '\n'; }
    void ShowPlatformError(const std::string& text) override { ShowMessage(text); }
};

// The application icon both editors share, in the sizes the program carries as
// resources; an empty icon where it carries none.
QIcon ApplicationIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const QString file = QStringLiteral(":/icons/tessarol-%1.png").arg(size);
        if (QFile::exists(file)) icon.addFile(file, QSize(size, size));
    }
    return icon;
}

void PrintUsage(std::ostream& out, const char* program) {
    out << "usage: " << program << " [--screenshot OUT.png [--select N] [--popup] [--anim N [--preview]]]\n"
        << "       " << program << " --version | --help\n"
        << "\n"
        << "Opens the editor on the data files that fileloc.cfg in the working directory names.\n"
        << "\n"
        << "  --screenshot OUT.png  load the data set, show a tile, save a picture of the\n"
        << "                        window as OUT.png and exit (also done, into\n"
        << "                        " << program << "-screenshot.png, when there is no display)\n"
        << "  --select N            the tile to show (default: the first patched one)\n"
        << "  --popup               open the picture's popup menu before the picture is taken\n"
        << "  --anim N              (with an animation editor) load the animation section,\n"
        << "                        select tile N and load its animation\n"
        << "  --preview             run the animation's preview before the picture is taken\n"
        << "  --version             print the program's name and version\n"
        << "  --help                show this help\n";
}

bool HasDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) return true;  // chosen explicitly (offscreen included)
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

struct ScreenshotRequest {
    QString path;
    std::optional<int> select;
    bool popup = false;
    std::optional<int> anim;
    bool preview = false;
};

std::optional<ScreenshotRequest> ParseScreenshotArguments(int argc, char** argv, bool& usageError) {
    std::optional<ScreenshotRequest> request;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--screenshot" && i + 1 < argc) {
            if (!request) request.emplace();
            request->path = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--select" && i + 1 < argc) {
            if (!request) request.emplace();
            request->select = tess::ParseInteger(argv[++i]);
            if (!request->select) usageError = true;
        } else if (arg == "--popup") {
            if (!request) request.emplace();
            request->popup = true;
        } else if (arg == "--anim" && i + 1 < argc) {
            if (!request) request.emplace();
            request->anim = tess::ParseInteger(argv[++i]);
            if (!request->anim) usageError = true;
        } else if (arg == "--preview") {
            if (!request) request.emplace();
            request->preview = true;
        } else {
            usageError = true;
        }
    }
    return request;
}

// The window's contents with an open popup menu drawn over them where it stands;
// the picture grows where the menu reaches beyond the window.
QImage WindowPicture(tess::TForm1& window) {
    const QPixmap contents = window.grab();
    QMenu* menu = window.PopupMenu1;
    if (!menu->isVisible()) return contents.toImage();
    const QRect menuRect(menu->pos() - window.mapToGlobal(QPoint(0, 0)), menu->size());
    const QRect bounds = QRect(QPoint(0, 0), contents.size()).united(menuRect);
    QImage picture(bounds.size(), QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    QPainter painter(&picture);
    painter.translate(-bounds.topLeft());
    painter.drawPixmap(0, 0, contents);
    painter.drawPixmap(menuRect.topLeft(), menu->grab());
    return picture;
}

// A left double click in the middle of the tile list's current cell, as a user
// gives it: press, release, the press the platform reports as a double click, release.
void DoubleClickCurrentCell(tess::TForm1& Form1) {
    tess::TileGrid* grid = Form1.StringGrid1;
    const QPoint at = grid->visualRect(grid->currentIndex()).center();
    const QPoint global = grid->viewport()->mapToGlobal(at);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                    QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &event);
    }
}

int RunScreenshot(const ScreenshotRequest& request, tess::TForm1& Form1, const tess::FormDescription& form,
                  const char* program) {
    Form1.show();
    QApplication::processEvents();
    Form1.SpeedButton1Click();
    tess::TileListModel& list = Form1.TileList();
    // Only a window with an animation editor loads the animation section.
    const bool animated = request.anim && Form1.Controls().Find<QToolButton>("lAnim");
    if (animated) Form1.SpeedButton2->click();
    int row = 0;
    if (animated) {
        row = *request.anim;
    } else if (request.select) {
        row = *request.select;
    } else {
        while (row < tess::kLastTileRow && !list.IsMarked(row)) ++row;
        if (!list.IsMarked(row)) row = 0;
    }
    Form1.Edit1->setText(QString::number(row));
    Form1.Edit1KeyDown();
    // Where the goto number only moves the current cell, the tile is shown as the user shows it.
    if (form.behaviour.selection == tess::TileSelection::OnDoubleClickAtPress) DoubleClickCurrentCell(Form1);
    QApplication::processEvents();
    // The animation editor's buttons, pressed as a user presses them (nothing when the program has none).
    const auto press = [&Form1](const char* name) {
        if (auto* button = Form1.Controls().Find<QToolButton>(name)) button->click();
    };
    if (animated) press("lAnim");
    if (request.preview) {
        press("pAnim");
        QEventLoop running;
        QTimer::singleShot(1500, &running, &QEventLoop::quit);
        running.exec();
    }
    if (request.popup) {
        // A right click in the middle of the shown picture, as the user opens the menu.
        const tess::Bitmap& picture = Form1.State().Picture;
        const QPoint at(std::min(picture.Width(), Form1.Image1->width()) / 2,
                        std::min(picture.Height(), Form1.Image1->height()) / 2);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, Form1.Image1->mapToGlobal(at));
        QApplication::sendEvent(Form1.Image1, &click);
        QApplication::processEvents();
    }
    const QString path = request.path.isEmpty() ? QString::fromLatin1(program) + QStringLiteral("-screenshot.png") : request.path;
    if (!WindowPicture(Form1).save(path, "PNG")) {
        std::cerr << "cannot write " << path.toStdString() << '\n';
        return 1;
    }
    std::cout << path.toStdString() << '\n';
    return 0;
}

}  // namespace

namespace tess {

int RunEditorProgram(int argc, char** argv, const FormDescription& form, const ProgramIdentity& identity,
                     const AnimationEditorFactory& makeAnimationEditor) {
    const char* program = identity.name;
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << program << ' ' << identity.fileVersion << '\n';
        return 0;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintUsage(std::cout, program);
        return 0;
    }
    bool usageError = false;
    std::optional<ScreenshotRequest> screenshot = ParseScreenshotArguments(argc, argv, usageError);
    if (usageError) {
        PrintUsage(std::cerr, program);
        return 2;
    }
    if (!HasDisplay()) {
        std::cerr << program << ": no display; showing the window headless and saving a screenshot\n";
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!screenshot) screenshot.emplace();
    }
    QApplication app(argc, argv);
    // The application title; a display name would also be appended to every window caption.
    QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
    QApplication::setApplicationVersion(QString::fromLatin1(identity.fileVersion));
    // Matches the menu entry, so that a desktop groups the window under its icon.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(program));
    QApplication::setWindowIcon(ApplicationIcon());

    // Without a person to press OK, messages go to standard error.
    std::unique_ptr<Messages> messages;
    if (screenshot) messages = std::make_unique<PrintedMessages>();
    else messages = std::make_unique<QtMessages>();
    QtDialogs dialogs;
    QtClipboard clipboard;
    TForm1 Form1(form, *messages, dialogs, SystemFileOps(), clipboard);
    if (makeAnimationEditor) Form1.InstallAnimationEditor(makeAnimationEditor(Form1));
    if (screenshot) return RunScreenshot(*screenshot, Form1, form, program);

    dialogs.SetParent(&Form1);
    Form1.show();
    return QApplication::exec();
}

}  // namespace tess
