/*
 * Prints for every command: messages and reports on standard error, JSON lines on standard output,
 * and a progress line only when standard error is a terminal.
 */
#include "programs/tessarol-cli/CliSupport.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#ifdef _WIN32
#include <io.h>
// The Windows runtime names isatty and fileno with a leading underscore.
#define TESS_ISATTY _isatty
#define TESS_FILENO _fileno
#else
#include <unistd.h>
#define TESS_ISATTY isatty
#define TESS_FILENO fileno
#endif

namespace tess::cli {

void CliMessages::Emit(const std::string& line) {
    if (!quiet) std::fprintf(stderr, "%s\n", line.c_str());
}

void PrintJson(const JsonLine& line) {
    const std::string text = line.dump(-1, ' ', false, JsonLine::error_handler_t::replace);
    std::printf("%s\n", text.c_str());
}

std::string ExtensionOf(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    // Cast to unsigned char because tolower on a negative char is undefined.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

void Report(const std::string& text) { std::fprintf(stderr, "tessarol-cli: %s\n", text.c_str()); }

Progress::Progress(std::string label, int total)
    : label_(std::move(label)), total_(total), shown_(TESS_ISATTY(TESS_FILENO(stderr)) != 0) {}

void Progress::Step(int done) {
    // Redrawn when the count crosses a multiple of 256 (drawn 255, done 256: 0 against 1) or
    // reaches the total.
    if (shown_ && (done / 256 != drawn_ / 256 || done == total_)) std::fprintf(stderr, "\r%s %d/%d", label_.c_str(), done, total_);
    drawn_ = done;
}

void Progress::Finish() {
    // Blanks the label and 16 more characters, then returns to the line's start.
    if (shown_) std::fprintf(stderr, "\r%*s\r", static_cast<int>(label_.size()) + 16, "");
}

}  // namespace tess::cli
