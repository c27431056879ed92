#pragma once
// <windows.h> as the platform layer includes it: without the min/max macros that
// break std::min and std::max, and without the parts of the API we never use.

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif
