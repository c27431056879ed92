#pragma once
// The integer parsing that every edit field uses.
//
// Leading spaces are skipped; then either an optional sign and decimal digits
// (the value must fit in a signed 32-bit integer), or a hexadecimal prefix
// ('$', 'x', 'X', "0x", "0X") and hexadecimal digits whose value fits in 32
// bits, read as two's complement ("$FFFFFFFF" is -1). The text must end right
// after the digits. Anything else is not an integer.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tess {

std::optional<std::int32_t> ParseInteger(std::string_view text);

}  // namespace tess
