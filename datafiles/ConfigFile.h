#pragma once
// Reading the lines of fileloc.cfg, and finding the data files that its lines (or
// the files' usual names) stand for.

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

namespace tess {

inline constexpr const char* kConfigFileName = "fileloc.cfg";

// The data files by their usual names, in the order of fileloc.cfg's lines: what a
// folder without fileloc.cfg is read by, and what a fileloc.cfg written for it names.
inline constexpr std::array<const char*, 5> kUsualDataFileNames{"ART.MUL", "ARTIDX.MUL", "TILEDATA.MUL",
                                                                 "VERDATA.MUL", "animdata.mul"};

// Reads one line with a 200-byte line buffer: at most 199 bytes, up to and
// including the next line feed (a longer line is split, the rest reads as the
// next line). Every byte <= 0x20 is trimmed at both ends. A line that is not
// there (end of file) reads as the empty string.
std::string ReadConfigLine(std::FILE* f);

// Trims every byte <= 0x20 from both ends.
std::string TrimControl(const std::string& s);

// The path a data file is opened by, found as a system whose names ignore case finds
// it: `path` itself where anything is there (a dangling link or a folder too, so that
// the open says what it is); else the path whose parts that are not there are
// replaced, one by one from the left, by the entry of their folder that differs from
// them only in the case of the letters A-Z. Where a folder holds several such entries
// ("ART.MUL" and "art.mul"), the first in byte order is taken, so the choice never
// depends on the order of the folder's listing: capitals sort before small letters,
// "ART.MUL" before "Art.mul" before "art.mul". Where a part has no such entry, `path`
// as it is. The empty path stays empty.
std::string FindDataFile(const std::string& path);

// Whether two names differ at most in the case of the letters A-Z.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// fileloc.cfg of the working directory, found as FindDataFile finds it ("FILELOC.CFG"
// of a folder copied from a system that ignores case).
std::string ConfigFilePath();

// How a message shows the path that was tried: made absolute from the working
// directory, without "." and ".." steps ("ART.MUL" in /home/u/game:
// "/home/u/game/ART.MUL").
std::string TriedPath(const std::string& path);

// Whether the working directory holds ART.MUL, ARTIDX.MUL and TILEDATA.MUL by their
// usual names, in any case (FindDataFile): the data files of a folder without fileloc.cfg.
bool HoldsUsualDataFiles();

// A fileloc.cfg for the working directory: its five data files by the names they have
// there (found as FindDataFile finds them), the usual name for one that is missing,
// one line each.
std::string UsualConfigText();

}  // namespace tess
