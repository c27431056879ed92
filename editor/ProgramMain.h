#pragma once
// The start-up of an editor program: the application, its title and the window
// built from the program's form description, run normally or in the headless
// screenshot mode.

#include <functional>
#include <memory>

namespace tess {

class AnimationEditorHooks;
class TForm1;
struct FormDescription;

// Makes a program's animation editor for its window, once the window is built;
// the window owns what it returns.
using AnimationEditorFactory = std::function<std::unique_ptr<AnimationEditorHooks>(TForm1&)>;

// Who a program is: the executable's name and the versions of its version
// information, also printed by --version.
struct ProgramIdentity {
    const char* name;
    const char* fileVersion;     // four numbers, "1.0.0.0"
    const char* productVersion;  // free text, "1.0"
};

// Builds the one window of `program` (with its animation editor, when the program
// has one) and runs it. --version and --help print and return before any window
// exists. Returns the process's exit code.
int RunEditorProgram(int argc, char** argv, const FormDescription& form, const ProgramIdentity& program,
                     const AnimationEditorFactory& makeAnimationEditor = {});

}  // namespace tess
