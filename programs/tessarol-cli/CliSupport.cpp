#include "programs/tessarol-cli/CliSupport.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "platform/CodePage1252.h"

#ifdef _WIN32
#include <io.h>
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

void Json::Key(std::string_view key) {
    if (!body_.empty()) body_ += ',';
    body_ += Quote(key);
    body_ += ':';
}

Json& Json::Add(std::string_view key, std::int64_t value) {
    Key(key);
    body_ += std::to_string(value);
    return *this;
}

Json& Json::Add(std::string_view key, std::string_view value) {
    Key(key);
    body_ += Quote(value);
    return *this;
}

Json& Json::AddNull(std::string_view key) { return AddRaw(key, "null"); }

Json& Json::AddRaw(std::string_view key, std::string_view json) {
    Key(key);
    body_ += json;
    return *this;
}

std::string Json::Quote(std::string_view text) {
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c >= 0x80) {
            // Well-formed UTF-8 goes out as it is; a byte that is not part of any becomes U+FFFD.
            const std::size_t start = at;
            if (NextUtf8Character(text, at)) {
                out.append(text.substr(start, at - start));
            } else {
                out += "\\ufffd";
                ++at;
            }
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
        ++at;
    }
    return out + "\"";
}

std::string ExtensionOf(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

void Report(const std::string& text) { std::fprintf(stderr, "tessarol-cli: %s\n", text.c_str()); }

Progress::Progress(std::string label, int total)
    : label_(std::move(label)), total_(total), shown_(TESS_ISATTY(TESS_FILENO(stderr)) != 0) {}

void Progress::Step(int done) {
    if (shown_ && (done / 256 != drawn_ / 256 || done == total_)) std::fprintf(stderr, "\r%s %d/%d", label_.c_str(), done, total_);
    drawn_ = done;
}

void Progress::Finish() {
    if (shown_) std::fprintf(stderr, "\r%*s\r", static_cast<int>(label_.size()) + 16, "");
}

}  // namespace tess::cli
