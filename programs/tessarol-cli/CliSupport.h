#pragma once
// What the command-line tool's commands share: the message seam on standard
// error, a small JSON writer, a progress line, and the exit codes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Messages.h"

namespace tess::cli {

enum ExitCode : int {
    kOk = 0,
    kFailed = 1,     // the command ran and failed; a message said why
    kUsage = 2,      // the command line was wrong
    kLeftInTmp = 3,  // art or anim patch: VERDATA.MUL was in use, the new version is in "verdata.tmp"
};

// Prints every message to standard error as "CAPTION: text", or nothing while quiet.
// What happened is told by the core's return values, never by the messages.
class CliMessages final : public Messages {
public:
    void MessageBox(const std::string& text, const std::string& caption) override { Emit(caption + ": " + text); }
    void ShowMessage(const std::string& text) override { Emit("tessarol-cli: " + text); }
    void ShowPlatformError(const std::string& text) override { Emit(std::string(kErrorCaption) + ": " + text); }

    bool quiet = false;

private:
    void Emit(const std::string& line);
};

// A one-line JSON object whose keys come out in the order they are added.
class Json {
public:
    Json& Add(std::string_view key, std::int64_t value);
    Json& Add(std::string_view key, std::string_view value);
    Json& Add(std::string_view key, const char* value) { return Add(key, std::string_view(value)); }
    Json& AddNull(std::string_view key);
    Json& AddRaw(std::string_view key, std::string_view json);  // a nested value already in JSON
    std::string Str() const { return "{" + body_ + "}"; }

    // A string literal of UTF-8 text, which stays UTF-8; control characters are escaped,
    // and a byte that is not part of a well-formed UTF-8 character becomes U+FFFD.
    static std::string Quote(std::string_view text);

private:
    void Key(std::string_view key);
    std::string body_;
};

// The extension of a path in lower case, with its dot (".png"); empty when it has none.
std::string ExtensionOf(const std::string& path);

// "tessarol-cli: <text>" on standard error.
void Report(const std::string& text);

// A progress line on standard error, shown only when it is a terminal. It is redrawn
// each time the count passes a multiple of 256, and at the total.
class Progress {
public:
    Progress(std::string label, int total);
    void Step(int done);
    void Finish();

private:
    std::string label_;
    int total_;
    bool shown_;
    int drawn_ = 0;  // the count at the last step
};

}  // namespace tess::cli
