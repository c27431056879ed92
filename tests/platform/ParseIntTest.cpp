/*
 * Tests ParseInteger on 32-bit values written in decimal or in hex with a "$", "x" or "0x" prefix
 * in either case. Leading spaces are allowed but tabs and trailing characters are not, and a sign
 * cannot be combined with a hex prefix.
 */
#include "platform/ParseInt.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace tess {
namespace {

TEST(ParseIntegerTest, AcceptsDecimalAndHexadecimalWithinThirtyTwoBits) {
    // Hex fills all 32 bits and wraps, so "$FFFFFFFF" gives -1 and "$80000000" gives INT32_MIN.
    // Decimal must fit the signed range, so "2147483648" is refused.
    const std::vector<std::pair<std::string_view, std::optional<std::int32_t>>> cases = {
        {" 12", 12},
        {"12", 12},
        {"+5", 5},
        {"-0", 0},
        {"$FF", 255},
        {"x1f", 31},
        {"X1F", 31},
        {"0X10", 16},
        {"0x7fffffff", 2147483647},
        {"$FFFFFFFF", -1},
        {"$80000000", INT32_MIN},
        {"-2147483648", INT32_MIN},
        {"2147483647", INT32_MAX},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"$100000000", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"12 ", std::nullopt},
        {"1 2", std::nullopt},
        {"\t12", std::nullopt},
        {"-$1", std::nullopt},
        {"$-1", std::nullopt},
        {"0x", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"$", std::nullopt},
        {"1e3", std::nullopt},
        {"$G", std::nullopt},
    };
    // The text is quoted in failure output so that its spaces show.
    for (const auto& [text, expected] : cases) EXPECT_EQ(ParseInteger(text), expected) << '"' << text << '"';
}

}  // namespace
}  // namespace tess
