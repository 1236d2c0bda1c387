#pragma once
// Amounts written in tests as the program shows them: `12.50_m` is exactly 12.5000, read from the
// literal's own digits (never through a double), and a literal with more than four decimals does
// not compile. `m("12.50")` does the same for text held in a table of cases.
#include "core/money/money.h"

#include <stdexcept>
#include <string_view>

namespace vorta::test {

namespace detail {

// Ten-thousandths of an unsigned decimal text ("1234", "12.5", "1'000.25"); throws on anything
// else or on a fifth decimal, which in a constant expression stops the compilation.
constexpr std::int64_t parseUnits(std::string_view text)
{
    std::int64_t units = 0;
    int decimals = -1; // -1: no decimal point yet
    bool digits = false;
    for (const char c : text) {
        if (c == '\'')
            continue;
        if (c == '.') {
            if (decimals >= 0)
                throw std::invalid_argument("two decimal points in a money literal");
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9')
            throw std::invalid_argument("not a money literal");
        if (decimals == Money::kDecimals)
            throw std::invalid_argument("more than four decimals in a money literal");
        units = units * 10 + (c - '0');
        digits = true;
        if (decimals >= 0)
            ++decimals;
    }
    if (!digits)
        throw std::invalid_argument("empty money literal");
    for (int d = decimals < 0 ? 0 : decimals; d < Money::kDecimals; ++d)
        units *= 10;
    return units;
}

} // namespace detail

namespace literals {

consteval Money operator""_m(const char* text)
{
    return Money::fromUnits(detail::parseUnits(text));
}

static_assert((12.50_m).units() == 125000 && (1'000_m).units() == 10000000 && (0.0001_m).units() == 1);

} // namespace literals

// "12.50", "-0.25": the same reading for texts known only at run time; throws on anything else.
inline Money m(std::string_view text)
{
    const bool negative = !text.empty() && text.front() == '-';
    const std::int64_t units = detail::parseUnits(negative ? text.substr(1) : text);
    return Money::fromUnits(negative ? -units : units);
}

} // namespace vorta::test
