#pragma once
// The message seam. Every message of the system goes through it with its exact
// text: the windows show a modal box with one OK button and no icon, the
// command-line tool prints to standard error, tests record.

#include <string>

// <windows.h> defines MessageBox as a macro (MessageBoxA/W); the seam's method keeps its own name.
#ifdef MessageBox
#undef MessageBox
#endif

namespace tess {

inline constexpr const char* kErrorCaption = "ERROR";
inline constexpr const char* kSuccessCaption = "SUCCES";

class Messages {
public:
    virtual ~Messages() = default;
    // A message box with the given caption and an OK button.
    virtual void MessageBox(const std::string& text, const std::string& caption) = 0;
    // The plain message dialog, titled with the application's title.
    virtual void ShowMessage(const std::string& text) = 0;
    // An error raised by the platform itself ("Grid index out of range",
    // "Bitmap image is not valid", ...), shown as the default error display would.
    virtual void ShowPlatformError(const std::string& text) = 0;
    // A question with Yes and No buttons, titled with the application's title: true for
    // Yes. A seam with no person to answer it (the command-line tool, a window run
    // without a display) says No.
    virtual bool AskYesNo(const std::string& text) {
        static_cast<void>(text);
        return false;
    }

    void Error(const std::string& text) { MessageBox(text, kErrorCaption); }
};

// Drops every message (for benchmarks and bulk work that reports by other means).
class SilentMessages final : public Messages {
public:
    void MessageBox(const std::string&, const std::string&) override {}
    void ShowMessage(const std::string&) override {}
    void ShowPlatformError(const std::string&) override {}
};

}  // namespace tess
