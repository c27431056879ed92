// One application for every area of the window's tests; each area runs in turn.

#include <QApplication>

#include "tests/editor/EditorFixture.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failures = 0;
    for (auto run : {tess::RunEditorLoadTests, tess::RunEditorPictureTests, tess::RunEditorPropertyTests,
                     tess::RunEditorPopupTests, tess::RunEditorAnimationTests, tess::RunEditorDesktopTests,
                     tess::RunEditorFolderTests})
        failures += run(argc, argv);
    return failures == 0 ? 0 : 1;
}
