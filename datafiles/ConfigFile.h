#pragma once
// Reading the lines of fileloc.cfg.

#include <cstdio>
#include <string>

namespace tess {

inline constexpr const char* kConfigFileName = "fileloc.cfg";

// Reads one line with a 200-byte line buffer: at most 199 bytes, up to and
// including the next line feed (a longer line is split, the rest reads as the
// next line). Every byte <= 0x20 is trimmed at both ends. A line that is not
// there (end of file) reads as the empty string.
std::string ReadConfigLine(std::FILE* f);

// Trims every byte <= 0x20 from both ends.
std::string TrimControl(const std::string& s);

}  // namespace tess
