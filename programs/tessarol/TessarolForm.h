#pragma once
// The form description of the full editor's window.

#include "editor/FormDescription.h"

namespace tess {

const FormDescription& TessarolForm();

}  // namespace tess
