#pragma once
// The start-up of an editor program: the application, its title and the window
// built from the program's form description (or the headless screenshot mode).

namespace tess {

struct FormDescription;

int RunEditorProgram(int argc, char** argv, const FormDescription& form, const char* program);

}  // namespace tess
