// Start-up shared by the editor programs. Started with a data folder, a program
// opens it; without one, GO loads the working directory's data set, or where the
// working directory has no fileloc.cfg, the folder opened last. Started with
// `--screenshot OUT.png [--select N] [--popup] [--anim N [--preview]]`, or where no
// display is available, a program loads the data set (of the folder given, else of
// the working directory), shows a tile (with --popup: and
// the picture's popup menu over it; with --anim: the animation section loaded, tile N
// selected and its record loaded by lAnim; with --preview: and the preview run for a
// second and a half), saves a picture of the window and exits (for developers and the
// run command).

#include "editor/ProgramMain.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QLineEdit>
#include <QPixmap>
#include <QSettings>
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

#include "datafiles/ConfigFile.h"
#include "editor/AnimationEditorHooks.h"
#include "editor/EditorOptions.h"
#include "editor/FormDescription.h"
#include "editor/PictureBox.h"
#include "editor/TForm1.h"
#include "editor/TileList.h"
#include "platform/FileOps.h"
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
    bool AskYesNo(const std::string& text) override {
        std::cerr << kApplicationTitle << ": " << text << " No\n";
        return false;
    }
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

bool HasDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) return true;  // chosen explicitly (offscreen included)
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// Without a person to answer, the screenshot mode declines what the dialogs offer.
class CancelledDialogs final : public tess::Dialogs {
public:
    std::optional<std::string> RunSaveDialog() override { return std::nullopt; }
    std::optional<std::string> RunOpenPictureDialog() override { return std::nullopt; }
    std::optional<std::string> RunFolderDialog(const std::string&, const std::string&) override { return std::nullopt; }
};

// The folder a window opened last, kept in the program's settings (QSettings, under
// the organisation name set at start-up) for the next start.
constexpr const char* kDataFolderKey = "dataFolder";

QString RememberedDataFolder(const char* program) {
    const QSettings settings(QCoreApplication::organizationName(), QString::fromLatin1(program));
    return settings.value(QString::fromLatin1(kDataFolderKey)).toString();
}

void RememberDataFolder(const char* program, const QString& folder) {
    QSettings settings(QCoreApplication::organizationName(), QString::fromLatin1(program));
    settings.setValue(QString::fromLatin1(kDataFolderKey), folder);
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

int RunScreenshot(const tess::ScreenshotRequest& request, tess::TForm1& Form1, const tess::FormDescription& form,
                  const std::optional<std::string>& folder) {
    Form1.show();
    QApplication::processEvents();
    if (folder) Form1.OpenDataFolder(*folder);
    else Form1.SpeedButton1Click();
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
    const QString path = request.path;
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
    const bool animationEditor = static_cast<bool>(makeAnimationEditor);
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const ParsedOptions parsed = ParseEditorOptions(arguments, animationEditor);
    const QString usage = EditorUsage(QString::fromLatin1(program), animationEditor);
    if (!parsed.options) {
        std::cerr << program << ": " << parsed.error.toStdString() << "\n\n" << usage.toStdString();
        return 2;
    }
    EditorOptions options = *parsed.options;
    if (options.help) {
        std::cout << usage.toStdString();
        return 0;
    }
    if (options.version) {
        std::cout << program << ' ' << identity.fileVersion << '\n';
        return 0;
    }
    // The folder given, made absolute before anything changes the working directory.
    std::optional<std::string> folder;
    if (options.folder) {
        const QFileInfo given(*options.folder);
        if (!given.isDir()) {
            std::cerr << program << ": " << options.folder->toStdString() << ": no such folder\n\n" << usage.toStdString();
            return 2;
        }
        folder = given.absoluteFilePath().toStdString();
    }
    if (!HasDisplay()) {
        std::cerr << program << ": no display; showing the window headless and saving a screenshot\n";
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!options.screenshot) options.screenshot.emplace();
    }
    if (options.screenshot) {
        QString& path = options.screenshot->path;
        if (path.isEmpty()) path = QString::fromLatin1(program) + QStringLiteral("-screenshot.png");
        path = QFileInfo(path).absoluteFilePath();
    }
    QApplication app(argc, argv);
    // The application title; a display name would also be appended to every window caption.
    QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
    QApplication::setApplicationVersion(QString::fromLatin1(identity.fileVersion));
    // The settings of both editors sit under this name, each program's in a file of its own.
    QApplication::setOrganizationName(QStringLiteral("tessarol"));
    // Matches the menu entry, so that a desktop groups the window under its icon.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(program));
    QApplication::setWindowIcon(ApplicationIcon());

    // Without a person to press OK, messages go to standard error.
    std::unique_ptr<Messages> messages;
    if (options.screenshot) messages = std::make_unique<PrintedMessages>();
    else messages = std::make_unique<QtMessages>();
    QtDialogs dialogs;
    CancelledDialogs cancelled;
    QtClipboard clipboard;
    TForm1 Form1(form, *messages, options.screenshot ? static_cast<Dialogs&>(cancelled) : dialogs, SystemFileOps(),
                 clipboard);
    if (makeAnimationEditor) Form1.InstallAnimationEditor(makeAnimationEditor(Form1));
    if (options.screenshot) return RunScreenshot(*options.screenshot, Form1, form, folder);

    dialogs.SetParent(&Form1);
    QObject::connect(&Form1, &TForm1::DataFolderLoaded, &Form1,
                     [program](const QString& loaded) { RememberDataFolder(program, loaded); });
    Form1.show();
    if (folder) {
        // Opened once the window is up, so that what the load says stands over it.
        QTimer::singleShot(0, &Form1, [&Form1, folder] { Form1.OpenDataFolder(*folder); });
    } else if (!QFileInfo::exists(QString::fromStdString(ConfigFilePath()))) {
        // Started elsewhere (from the desktop's menu, in the home folder): GO loads the
        // folder opened last.
        const QString remembered = RememberedDataFolder(program);
        if (!remembered.isEmpty() && QFileInfo(remembered).isDir()) Form1.EnterDataFolder(remembered.toStdString());
    }
    return QApplication::exec();
}

}  // namespace tess
