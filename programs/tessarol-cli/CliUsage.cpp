#include "programs/tessarol-cli/CliCommands.h"

#include "programs/tessarol-cli/CliSupport.h"

namespace tess::cli {

void PrintUsage(std::FILE* out) {
    std::fputs(
        "usage: tessarol-cli [-C DIR] COMMAND ...\n"
        "\n"
        "Works on the data files that fileloc.cfg in the working directory names.\n"
        "\n"
        "  sample DIR [--force]          write the demo data set into DIR; --force replaces\n"
        "                                data files that DIR already holds\n"
        "  info                          summary of the data set (JSON)\n"
        "  tile N                        record N of TILEDATA.MUL (JSON)\n"
        "  tile N --set FIELD=VALUE ...  change record N in place; fields: name, flags,\n"
        "                                weight, layer, gump, height\n"
        "  tile find [--name TEXT] [--flag NAME ...] [--patched] [--animated]\n"
        "                                the tiles whose name holds TEXT (any case), with\n"
        "                                every flag NAME set (the property editor's captions),\n"
        "                                patched, animated: one JSON line each\n"
        "  art export N OUT [--from art|verdata|auto] [--format bmp|png]\n"
        "                                save tile N's picture as the editor shows it\n"
        "  art export all DIR [--from ...] [--format ...] [--jobs N]\n"
        "                                save every tile's picture as DIR/NNNNN.bmp (.png),\n"
        "                                on N cores (default: all)\n"
        "  art encode IN OUT.dat         encode a bitmap file into a DAT file\n"
        "  art patch N IN                patch a bitmap or DAT file into VERDATA.MUL\n"
        "                                as the art of tile N (0 to 16384)\n"
        "  anim N                        tile N's animation record as the editor loads it (JSON)\n"
        "  anim N strip OUT [--first K]  save the editor's frame strip of tile N's animation\n"
        "                                (PNG for OUT ending in .png, else BMP), scrolled K\n"
        "                                frames to the right\n"
        "  anim N --set FIELD=VALUE ... [--new]\n"
        "                                edit tile N's animation record (fields: count, delay,\n"
        "                                offset.K for K 0 to 63), from a new one with --new,\n"
        "                                and patch it into VERDATA.MUL as sAnim does\n"
        "  anim N export OUT [--full]    save tile N's animation: OUT.gif an animated GIF,\n"
        "                                OUT.png the frames side by side, else a folder of\n"
        "                                frame-NN.png; --full: the whole pictures, not the\n"
        "                                strip's 60 x 100\n"
        "  verdata list                  every entry of VERDATA.MUL (JSON lines); live is false\n"
        "                                for an entry that a later one hides\n"
        "  verdata check                 every problem of VERDATA.MUL (JSON lines); exit 0\n"
        "                                only when there is none\n"
        "  verdata extract INDEX OUT     write entry INDEX: .bin raw, .dat (art entries) as a\n"
        "                                DAT file, .bmp/.png (art entries) as the picture shown\n"
        "  verdata compact               rewrite VERDATA.MUL without hidden entries and unread data\n"
        "  verdata revert [--anim] TILE  take the last art patch of TILE (--anim: the last\n"
        "                                animation patch of its block) out of VERDATA.MUL\n"
        "\n"
        "  -C DIR                        change to DIR first\n"
        "  --help                        show this help\n"
        "  --version                     print the tool's name and version\n"
        "\n"
        "Exit status: 0 done, 1 failed (a message says why), 2 usage error,\n"
        "3 art or anim patch, verdata compact or revert left the new VERDATA.MUL in\n"
        "verdata.tmp (VERDATA.MUL in use).\n",
        out);
}

int UsageError(const std::string& why) {
    Report(why);
    PrintUsage(stderr);
    return kUsage;
}

}  // namespace tess::cli
