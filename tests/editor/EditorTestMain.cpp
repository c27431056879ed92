// One application for every area of the window's tests.
//
//   editor_tests                      every area in turn
//   editor_tests -classes             the areas' names, one a line
//   editor_tests AREA [QTest args]    that area alone, with QTest's own arguments
//                                     ("-functions", a test function's name, ...)

#include <QApplication>

#include <cstdio>
#include <cstring>

#include "tests/editor/EditorFixture.h"

namespace {

struct Area {
    const char* name;
    int (*run)(int argc, char** argv);
};

constexpr Area kAreas[] = {
    {"EditorLoadTest", tess::RunEditorLoadTests},         {"EditorPictureTest", tess::RunEditorPictureTests},
    {"EditorPropertyTest", tess::RunEditorPropertyTests}, {"EditorPopupTest", tess::RunEditorPopupTests},
    {"EditorAnimationTest", tess::RunEditorAnimationTests}, {"EditorDesktopTest", tess::RunEditorDesktopTests},
    {"EditorFolderTest", tess::RunEditorFolderTests},
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "-classes") == 0) {
        for (const Area& area : kAreas) std::printf("%s\n", area.name);
        return 0;
    }
    if (argc >= 2 && argv[1][0] != '-') {
        for (const Area& area : kAreas) {
            if (std::strcmp(argv[1], area.name) != 0) continue;
            argv[1] = argv[0];  // QTest takes its arguments after the program's name
            return area.run(argc - 1, argv + 1);
        }
        std::fprintf(stderr, "editor_tests: no test area named %s\n", argv[1]);
        return 2;
    }
    int failures = 0;
    for (const Area& area : kAreas) failures += area.run(argc, argv);
    return failures == 0 ? 0 : 1;
}
