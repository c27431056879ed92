#pragma once
// The form description of the static-only program's window.

#include "editor/FormDescription.h"

namespace tess {

const FormDescription& QuelmontForm();

}  // namespace tess
