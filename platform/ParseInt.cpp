/*
 * Parses edit-field integer text: leading spaces are skipped, then either a hex prefix with digits
 * read as a 32-bit two's complement pattern, or a signed decimal checked against the int32 range.
 */
#include "platform/ParseInt.h"

#include <cstdint>

namespace tess {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::int32_t> ParseInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    text.remove_prefix(i);
    if (text.empty()) return std::nullopt;

    // Hexadecimal: '$', 'x', 'X', "0x" or "0X", then digits; 32 bits, two's complement.
    std::size_t prefix = 0;
    // A leading "0x" is tried only after the one-character prefixes, so "0" alone or "07" falls
    // through to decimal.
    if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') prefix = 1;
    else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) prefix = 2;
    if (prefix != 0) {
        std::string_view digits = text.substr(prefix);
        if (digits.empty()) return std::nullopt;
        std::uint64_t value = 0;
        for (char c : digits) {
            const int d = HexDigit(c);
            if (d < 0) return std::nullopt;
            value = value * 16 + static_cast<std::uint64_t>(d);
            // Checked after every digit so the 64-bit sum cannot overflow; "$100000000" fails on
            // its ninth digit.
            if (value > 0xFFFFFFFFull) return std::nullopt;
        }
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }

    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // The bound is one past INT32_MAX so "-2147483648" gets through; the range check below
        // rejects "+2147483648".
        if (value > 2147483648LL) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace tess
