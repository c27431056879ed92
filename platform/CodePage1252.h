#pragma once
// Text in the Windows-1252 code page, in which the data files store tile names: one
// byte a character. Bytes below 0x80 and from 0xA0 up are the Unicode characters of
// the same number; 0x80 to 0x9F hold the euro sign and typographic characters. The
// five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for
// the control characters of the same number, so every byte reads as a character and
// that character writes back as the same byte.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tess {

char32_t CodePage1252ToUnicode(std::uint8_t byte);

// The byte of a character; nothing for a character the code page cannot hold.
std::optional<std::uint8_t> UnicodeToCodePage1252(char32_t c);

// Code page bytes as UTF-8 text.
std::string CodePage1252ToUtf8(std::string_view bytes);

// The character of UTF-8 text that starts at `at`, moving `at` past it. Nothing, and
// `at` unmoved, for a malformed sequence (a stray continuation byte, a sequence cut
// short, an overlong form, a surrogate, a value beyond U+10FFFF).
std::optional<char32_t> NextUtf8Character(std::string_view utf8, std::size_t& at);

// UTF-8 text as code page bytes, one a character. Nothing when the text is not
// well-formed UTF-8 or holds a character the code page cannot hold.
std::optional<std::string> Utf8ToCodePage1252(std::string_view utf8);

}  // namespace tess
