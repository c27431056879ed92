// The static art and tile data editor: the shared window with its own form and no
// animation editor.

#include "editor/ProgramMain.h"
#include "programs/quelmont/QuelmontForm.h"

int main(int argc, char** argv) {
    return tess::RunEditorProgram(argc, argv, tess::QuelmontForm(),
                                  {"quelmont", TESSAROL_FILE_VERSION, TESSAROL_PRODUCT_VERSION});
}
