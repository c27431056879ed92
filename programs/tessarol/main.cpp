// The full editor: the shared window with its own form and the animation editor.

#include "animation/AnimationEditor.h"
#include "editor/ProgramMain.h"
#include "programs/tessarol/TessarolForm.h"

int main(int argc, char** argv) {
    return tess::RunEditorProgram(argc, argv, tess::TessarolForm(),
                                  {"tessarol", TESSAROL_FILE_VERSION, TESSAROL_PRODUCT_VERSION},
                                  tess::MakeAnimationEditor);
}
