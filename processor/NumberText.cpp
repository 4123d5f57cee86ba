#include "processor/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace
{
bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}

std::string_view trimmed (std::string_view text)
{
    while (!text.empty() && isSpace (text.front()))
        text.remove_prefix (1);
    while (!text.empty() && isSpace (text.back()))
        text.remove_suffix (1);
    return text;
}

// A number out of the range of double is far above it or far below it; which one follows from the
// sign of its decimal exponent: where its first significant digit stands, plus the written
// exponent. Both are counted with saturation, so no exponent can wrap around.
bool isTooLarge (std::string_view digits)
{
    constexpr long long saturation = 1LL << 40;
    long long position = 0;
    bool seenPoint = false, seenSignificant = false;
    size_t i = 0;
    for (; i < digits.size() && (isDigit (digits[i]) || digits[i] == '.'); ++i)
    {
        if (digits[i] == '.')
            seenPoint = true;
        else if (digits[i] != '0' || seenSignificant)
        {
            seenSignificant = true;
            if (!seenPoint)
                position = std::min (position + 1, saturation);
        }
        else if (seenPoint)
            position = std::max (position - 1, -saturation);
    }

    long long exponent = 0;
    if (i < digits.size() && (digits[i] == 'e' || digits[i] == 'E'))
    {
        const auto negative = i + 1 < digits.size() && digits[i + 1] == '-';
        const auto hasSign = i + 1 < digits.size() && (digits[i + 1] == '-' || digits[i + 1] == '+');
        for (i += hasSign ? 2u : 1u; i < digits.size(); ++i)
            exponent = std::min (exponent * 10 + (digits[i] - '0'), saturation);
        exponent = negative ? -exponent : exponent;
    }
    return position + exponent > 0;
}
} // namespace

std::optional<double> NumberText::parseFinite (const juce::String& text)
{
    return parseFinite (std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

std::optional<double> NumberText::parseFinite (std::string_view text)
{
    text = trimmed (text);
    // from_chars takes no plus sign; a user may well write one.
    if (!text.empty() && text.front() == '+' && text.size() > 1 && text[1] != '-')
        text.remove_prefix (1);
    if (text.empty())
        return std::nullopt;

    double value = 0.0;
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (end != text.data() + text.size() || (error != std::errc() && error != std::errc::result_out_of_range))
        return std::nullopt;

    if (error == std::errc::result_out_of_range)
    {
        const auto negative = text.front() == '-';
        const auto magnitude = isTooLarge (negative ? text.substr (1) : text) ? std::numeric_limits<double>::max() : 0.0;
        value = negative ? -magnitude : magnitude;
    }
    if (!std::isfinite (value))
        return std::nullopt;
    return value;
}
