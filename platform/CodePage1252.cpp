/*
 * Converts between Windows code page 1252 and UTF-8. Bytes outside 0x80 to 0x9F map to the code
 * point of the same value, and bytes in that range go through kHigh. UTF-8 input is decoded
 * strictly, and Utf8ToCodePage1252 gives nothing for the whole string if any character is
 * malformed or has no byte in the code page.
 */
#include "platform/CodePage1252.h"

#include <array>

namespace tess {

namespace {

// 0x80 to 0x9F; the undefined bytes map to the control character of their own number.
constexpr std::array<char16_t, 32> kHigh{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

// Writes one code point as 1 to 4 bytes. For example, 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
    const auto put = [&out](char32_t v) { out.push_back(static_cast<char>(v)); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | c >> 6);
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | c >> 12);
        put(0x80 | (c >> 6 & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | c >> 18);
        put(0x80 | (c >> 12 & 0x3F));
        put(0x80 | (c >> 6 & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

}  // namespace

// Reads the character starting at at, and advances at past it only on success. at must be below
// s.size().
std::optional<char32_t> NextUtf8Character(std::string_view s, std::size_t& at) {
    const auto byte = [&s](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const std::uint8_t lead = byte(at);
    int length = 0;
    char32_t c = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07u;
    } else {
        return std::nullopt;
    }
    if (s.size() - at < static_cast<std::size_t>(length)) return std::nullopt;
    for (int i = 1; i < length; ++i) {
        const std::uint8_t next = byte(at + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80) return std::nullopt;
        c = c << 6 | (next & 0x3Fu);
    }
    // The smallest value for each length catches overlong forms that the lead-byte ranges let
    // through. For example, E0 80 80 decodes to 0 and is rejected.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    at += static_cast<std::size_t>(length);
    return c;
}

char32_t CodePage1252ToUnicode(std::uint8_t byte) {
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80u] : byte;
}

std::optional<std::uint8_t> UnicodeToCodePage1252(char32_t c) {
    // ASCII and 0xA0 to 0xFF map to the same byte. Other code points are found only through a
    // search of the table.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c) return static_cast<std::uint8_t>(0x80 + i);
    return std::nullopt;
}

std::string CodePage1252ToUtf8(std::string_view bytes) {
    std::string out;
    // The reserve is only a lower bound, because bytes from 0x80 up take two or three bytes in
    // UTF-8.
    out.reserve(bytes.size());
    for (const char b : bytes) AppendUtf8(out, CodePage1252ToUnicode(static_cast<std::uint8_t>(b)));
    return out;
}

std::optional<std::string> Utf8ToCodePage1252(std::string_view utf8) {
    std::string out;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto c = NextUtf8Character(utf8, at);
        // A malformed sequence and a character outside the code page both end the conversion with
        // nothing.
        const auto byte = c ? UnicodeToCodePage1252(*c) : std::nullopt;
        if (!byte) return std::nullopt;
        out.push_back(static_cast<char>(*byte));
    }
    return out;
}

}  // namespace tess
