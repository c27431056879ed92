/*
 * Turns an editor program's arguments into EditorOptions and writes its --help text, both from one
 * option table so that parsing and listing agree. ParseEditorOptions gives each row of the table
 * to QCommandLineParser, skipping animation-only rows for a program without an animation editor,
 * so those arrive as unknown options and fail the parse. Any screenshot option creates the
 * ScreenshotRequest, and tile numbers are range-checked by TileNumber. Every refusal returns with
 * options empty and error set; options are filled only when the whole line was accepted.
 */
#include "editor/EditorOptions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <string>
#include <vector>

#include "datafiles/StaticTiles.h"
#include "platform/ParseInt.h"

namespace tess {

namespace {

// One row of the option table, read by both the parser and the usage text; the usage lists only
// names[0], so "-h" is accepted but not shown.
struct OptionText {
    QStringList names;
    QString valueName;  // empty: a switch
    QString help;       // "%1" stands for the program's name
    // Such a row is left out of both the parser and the usage of a program without an animation
    // editor.
    bool animationOnly = false;
};

// The options in the order --help lists them.
std::vector<OptionText> Options() {
    return {
        {{QStringLiteral("screenshot")}, QStringLiteral("OUT.png"),
         QStringLiteral("load the data set, show a tile, save a picture of the\n"
                        "window as OUT.png and exit (also done, into\n"
                        "%1-screenshot.png, when there is no display)")},
        {{QStringLiteral("select")}, QStringLiteral("N"),
         QStringLiteral("the tile to show (default: the first patched one)")},
        {{QStringLiteral("popup")}, {}, QStringLiteral("open the picture's popup menu before the picture is taken")},
        {{QStringLiteral("anim")}, QStringLiteral("N"),
         QStringLiteral("load the animation section, select tile N and load its\nanimation"), true},
        {{QStringLiteral("preview")}, {}, QStringLiteral("run the animation's preview before the picture is taken"), true},
        {{QStringLiteral("version")}, {}, QStringLiteral("print the program's name and version")},
        {{QStringLiteral("help"), QStringLiteral("h")}, {}, QStringLiteral("show this help")},
    };
}

// Accepts a whole number from 0 to kLastTileRow, otherwise writes the refusal into `error`:
// "--select abc" gives "--select: 'abc' is not a tile number (0 to kLastTileRow's value)", the
// first arg call filling %1 and %2 and the second %3.
std::optional<int> TileNumber(const QCommandLineParser& parser, const QString& name, QString& error) {
    const QString text = parser.value(name);
    const std::optional<std::int32_t> n = ParseInteger(text.toStdString());
    if (n && *n >= 0 && *n <= kLastTileRow) return *n;
    error = QStringLiteral("--%1: '%2' is not a tile number (0 to %3)").arg(name, text).arg(kLastTileRow);
    return std::nullopt;
}

}  // namespace

ParsedOptions ParseEditorOptions(const QStringList& arguments, bool animationEditor) {
    QCommandLineParser parser;
    for (const OptionText& option : Options()) {
        if (option.animationOnly && !animationEditor) continue;
        // Switches get no help text here because the usage text is written by EditorUsage from the
        // table, not by the parser.
        parser.addOption(option.valueName.isEmpty() ? QCommandLineOption(option.names)
                                                    : QCommandLineOption(option.names, option.help, option.valueName));
    }
    parser.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("the data folder"));
    ParsedOptions parsed;
    if (!parser.parse(arguments)) {
        parsed.error = parser.errorText();
        return parsed;
    }
    EditorOptions options;
    options.help = parser.isSet(QStringLiteral("help"));
    options.version = parser.isSet(QStringLiteral("version"));
    const QStringList positional = parser.positionalArguments();
    // Two folders, a and b, are refused as "one data folder at most, not 2: a b".
    if (positional.size() > 1) {
        parsed.error = QStringLiteral("one data folder at most, not %1: %2")
                           .arg(positional.size())
                           .arg(positional.join(QLatin1Char(' ')));
        return parsed;
    }
    if (!positional.isEmpty()) options.folder = positional.constFirst();

    // Creates the request on first use, so --select, --popup, --anim or --preview given alone also
    // turn on the screenshot mode, with the default picture path.
    const auto request = [&options]() -> ScreenshotRequest& {
        if (!options.screenshot) options.screenshot.emplace();
        return *options.screenshot;
    };
    if (parser.isSet(QStringLiteral("screenshot"))) request().path = parser.value(QStringLiteral("screenshot"));
    if (parser.isSet(QStringLiteral("select"))) {
        // On a bad number TileNumber has already set the error; returning before options is filled
        // marks the whole line refused.
        request().select = TileNumber(parser, QStringLiteral("select"), parsed.error);
        if (!request().select) return parsed;
    }
    if (parser.isSet(QStringLiteral("popup"))) request().popup = true;
    if (animationEditor && parser.isSet(QStringLiteral("anim"))) {
        request().anim = TileNumber(parser, QStringLiteral("anim"), parsed.error);
        if (!request().anim) return parsed;
    }
    if (animationEditor && parser.isSet(QStringLiteral("preview"))) request().preview = true;
    parsed.options = options;
    return parsed;
}

QString EditorUsage(const QString& program, bool animationEditor) {
    const QString animation = animationEditor ? QStringLiteral(" [--anim N [--preview]]") : QString();
    QString text = QStringLiteral("usage: %1 [DIR] [--screenshot OUT.png [--select N] [--popup]%2]\n"
                                  "       %1 --version | --help\n"
                                  "\n"
                                  "Opens the editor on the data folder DIR: the folder that holds fileloc.cfg, or\n"
                                  "the data files by their usual names (ART.MUL, ARTIDX.MUL, TILEDATA.MUL,\n"
                                  "VERDATA.MUL, animdata.mul, in any case). Without DIR, the working directory\n"
                                  "when it holds a fileloc.cfg, else the folder opened last.\n"
                                  "\n")
                       .arg(program, animation);
    for (const OptionText& option : Options()) {
        if (option.animationOnly && !animationEditor) continue;
        QString names = QStringLiteral("--") + option.names.constFirst();
        if (!option.valueName.isEmpty()) names += QLatin1Char(' ') + option.valueName;
        // The program's name replaces %1 before the help is split into its lines.
        const QStringList lines = QString(option.help).replace(QStringLiteral("%1"), program).split(QLatin1Char('\n'));
        // Names are padded to 22 columns after a two-space indent, so each help text starts in
        // column 24 and its further lines, indented 24 spaces, line up under it; "--screenshot
        // OUT.png" (20 characters) gets two more spaces.
        text += QStringLiteral("  %1%2\n").arg(names.leftJustified(22), lines.constFirst());
        for (qsizetype i = 1; i < lines.size(); ++i) text += QString(24, QLatin1Char(' ')) + lines[i] + QLatin1Char('\n');
    }
    return text;
}

}  // namespace tess
