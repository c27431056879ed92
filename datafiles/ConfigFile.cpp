#include "datafiles/ConfigFile.h"

#include <cstring>

namespace tess {

namespace {

// fileloc.cfg is read with a 200-byte line buffer: a read takes at most 199
// bytes and the line is a C string (it ends at a zero byte).
constexpr int kLineBufferSize = 200;

bool IsControlOrSpace(char c) { return static_cast<unsigned char>(c) <= 0x20; }

}  // namespace

std::string TrimControl(const std::string& s) {
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end && IsControlOrSpace(s[begin])) ++begin;
    while (end > begin && IsControlOrSpace(s[end - 1])) --end;
    return s.substr(begin, end - begin);
}

std::string ReadConfigLine(std::FILE* f) {
    if (f == nullptr) return {};
    char buffer[kLineBufferSize];
    if (std::fgets(buffer, kLineBufferSize, f) == nullptr) return {};
    return TrimControl(std::string(buffer, std::strlen(buffer)));
}

}  // namespace tess
