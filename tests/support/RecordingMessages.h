#pragma once
// A message seam that records every message in order, for tests.

#include <ostream>
#include <string>
#include <vector>

#include "platform/Messages.h"

namespace tess {

struct RecordedMessage {
    enum class Kind { Box, Plain, Platform, Question };
    Kind kind = Kind::Box;
    std::string text;
    std::string caption;  // message boxes only
    bool operator==(const RecordedMessage&) const = default;
};

// How a failed expectation shows a message: its caption and text.
inline void PrintTo(const RecordedMessage& m, std::ostream* os) {
    *os << (m.kind == RecordedMessage::Kind::Box        ? m.caption
            : m.kind == RecordedMessage::Kind::Plain    ? "plain"
            : m.kind == RecordedMessage::Kind::Question ? "question"
                                                        : "platform")
        << ": \"" << m.text << "\"";
}

class RecordingMessages final : public Messages {
public:
    void MessageBox(const std::string& text, const std::string& caption) override {
        messages.push_back({RecordedMessage::Kind::Box, text, caption});
    }
    void ShowMessage(const std::string& text) override { messages.push_back({RecordedMessage::Kind::Plain, text, {}}); }
    void ShowPlatformError(const std::string& text) override {
        messages.push_back({RecordedMessage::Kind::Platform, text, {}});
    }
    bool AskYesNo(const std::string& text) override {
        messages.push_back({RecordedMessage::Kind::Question, text, {}});
        return answerYes;
    }

    std::vector<RecordedMessage> messages;
    bool answerYes = false;  // the answer to every question
};

}  // namespace tess
