#pragma once
// What the command-line tool's commands share: the message seam on standard
// error, JSON lines on standard output, a progress line, and the exit codes.

#include <string>

#include <nlohmann/json.hpp>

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

// One line of JSON on standard output: the keys in the order they were added, text
// kept as UTF-8, a byte that is not part of a well-formed UTF-8 character as U+FFFD.
using JsonLine = nlohmann::ordered_json;
void PrintJson(const JsonLine& line);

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
