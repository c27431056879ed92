#include "datafiles/ConfigFile.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace tess {

namespace fs = std::filesystem;

namespace {

// fileloc.cfg is read with a 200-byte line buffer: a read takes at most 199
// bytes and the line is a C string (it ends at a zero byte).
constexpr int kLineBufferSize = 200;

bool IsControlOrSpace(char c) { return static_cast<unsigned char>(c) <= 0x20; }

char FoldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// The entry of `folder` named `name` but for case, the first in byte order; nothing
// when there is none or the folder cannot be read.
std::optional<std::string> CaseVariantIn(const fs::path& folder, const std::string& name) {
    std::optional<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (SameIgnoringCase(entry, name) && (!found || entry < *found)) found = entry;
    }
    return found;
}

}  // namespace

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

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

std::string FindDataFile(const std::string& path) {
    if (path.empty() || Exists(path)) return path;
    fs::path found;
    for (const fs::path& part : fs::path(path)) {
        const fs::path next = found / part;
        if (part.has_root_path() || part == "." || part == ".." || part.empty() || Exists(next)) {
            found = next;
            continue;
        }
        const std::optional<std::string> variant = CaseVariantIn(found.empty() ? fs::path(".") : found, part.string());
        if (!variant) return path;
        found /= *variant;
    }
    return found.string();
}

std::string ConfigFilePath() { return FindDataFile(kConfigFileName); }

std::string TriedPath(const std::string& path) {
    std::error_code ec;
    fs::path tried = fs::absolute(path, ec).lexically_normal();
    if (ec) return path;
    // A folder's path keeps no separator at its end ("." in /home/u: "/home/u").
    if (!tried.has_filename() && tried.has_relative_path()) tried = tried.parent_path();
    return tried.string();
}

bool HoldsUsualDataFiles() {
    for (std::size_t i = 0; i < 3; ++i)
        if (!Exists(FindDataFile(kUsualDataFileNames[i]))) return false;
    return true;
}

std::string UsualConfigText() {
    std::string text;
    for (const char* name : kUsualDataFileNames) text += FindDataFile(name) + "\n";
    return text;
}

}  // namespace tess
