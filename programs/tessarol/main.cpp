// The full editor.

#include "editor/ProgramMain.h"
#include "programs/tessarol/TessarolForm.h"

int main(int argc, char** argv) { return tess::RunEditorProgram(argc, argv, tess::TessarolForm(), "tessarol"); }
