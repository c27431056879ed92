#pragma once
// The command line of an editor program: its options, read with QCommandLineParser,
// and its usage text. Each program accepts and lists only its own options: the
// animation options belong to a program with an animation editor.

#include <QString>
#include <QStringList>

#include <optional>

namespace tess {

// The screenshot mode (--screenshot OUT.png [--select N] [--popup] [--anim N [--preview]]).
struct ScreenshotRequest {
    QString path;  // empty: PROGRAM-screenshot.png
    std::optional<int> select;
    bool popup = false;
    std::optional<int> anim;
    bool preview = false;
};

struct EditorOptions {
    bool help = false;
    bool version = false;
    // Set by any of the screenshot mode's options.
    std::optional<ScreenshotRequest> screenshot;
    // The data folder given (as given; not yet checked).
    std::optional<QString> folder;
};

struct ParsedOptions {
    std::optional<EditorOptions> options;
    QString error;  // why the command line was refused, when it was
};

// Reads `arguments` (the program's name first, as QCoreApplication::arguments()).
// A program without an animation editor refuses --anim and --preview as unknown
// options; a tile number that is no number of a row (0 to 16384) is refused
// with its option and value named.
ParsedOptions ParseEditorOptions(const QStringList& arguments, bool animationEditor);

// The usage text that --help prints, listing the options of this program only.
QString EditorUsage(const QString& program, bool animationEditor);

}  // namespace tess
