#include "platform/CodePage1252.h"

#include <gtest/gtest.h>

#include <string>

namespace tess {
namespace {

// Every byte reads as a character that writes back as the same byte, the five
// undefined ones included, so a name read and saved again keeps its bytes.
TEST(CodePage1252Test, EveryByteRoundTrips) {
    std::string all;
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    const std::string utf8 = CodePage1252ToUtf8(all);
    EXPECT_EQ(Utf8ToCodePage1252(utf8), all);
}

TEST(CodePage1252Test, MapsTheCharactersOfTheCodePage) {
    struct Case {
        std::uint8_t byte;
        char32_t character;
    };
    for (const Case c : {Case{'A', U'A'}, Case{0x80, U'\u20AC'}, Case{0x8A, U'\u0160'}, Case{0x99, U'\u2122'},
                         Case{0x9F, U'\u0178'}, Case{0xA0, U'\u00A0'}, Case{0xE9, U'\u00E9'}, Case{0xFF, U'\u00FF'},
                         Case{0x81, U'\u0081'}, Case{0x9D, U'\u009D'}}) {
        EXPECT_EQ(CodePage1252ToUnicode(c.byte), c.character) << int{c.byte};
        EXPECT_EQ(UnicodeToCodePage1252(c.character), c.byte) << int{c.byte};
    }
}

TEST(CodePage1252Test, RefusesWhatTheCodePageCannotHold) {
    // 0x80 holds the euro sign, so U+0080 has no byte; nor have characters beyond the code page.
    for (const char32_t c : {U'\u0080', U'\u009F', U'\u0100', U'\u4E00', U'\U0001F600'})
        EXPECT_FALSE(UnicodeToCodePage1252(c)) << static_cast<std::uint32_t>(c);
    for (const std::string& text : {std::string("caf\xE9"),         // a code page byte, not UTF-8
                                    std::string("\x80"),            // a stray continuation byte
                                    std::string("\xC3"),            // cut short
                                    std::string("\xC0\xA9"),        // overlong
                                    std::string("\xED\xA0\x80"),    // a surrogate
                                    std::string("\xF4\x90\x80\x80"),  // beyond U+10FFFF
                                    std::string("\xE4\xB8\x80")})    // U+4E00, well-formed
        EXPECT_FALSE(Utf8ToCodePage1252(text)) << text;
}

}  // namespace
}  // namespace tess
