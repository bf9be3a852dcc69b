#include "numbertext.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace {

// Number text with a point whatever the process's C library locale, which
// Qt sets from the user's environment at start: printf and strtod would
// write and read a comma under a German or French locale.
QByteArray cText(double value, std::chars_format format, int precision)
{
    // the widest fixed text of a double: 309 integer digits, the sign, the
    // point and the decimals
    QVarLengthArray<char, 512> buffer(320 + std::max(precision, 0));
    const std::to_chars_result written
        = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision);
    if (written.ec != std::errc())
        return QByteArray();
    return QByteArray(buffer.data(), written.ptr - buffer.data());
}

// Rounds on the value's decimal digits as a user reads them (15 significant
// digits), so a focal ratio of 3.5225 is a half and goes to 3.52 even where
// its binary value lies a hair above. Returns C text with a point. Works in
// stack buffers: it runs for every number the windows and the list show.
QByteArray roundedDecimalText(double value, int decimals)
{
    if (!std::isfinite(value) || std::fabs(value) >= 1e15)
        return cText(value, std::chars_format::fixed, decimals);

    // "-d.dddddddddddddde+XX": 15 significant digits and the exponent.
    char scientific[40];
    const std::to_chars_result converted = std::to_chars(scientific, scientific + sizeof scientific, value,
                                                         std::chars_format::scientific, 14);
    const char *at = scientific;
    const bool negative = *at == '-';
    if (negative)
        ++at;
    char digits[15];
    digits[0] = at[0];
    std::memcpy(digits + 1, at + 2, 14);
    int exponent = 0;
    std::from_chars(at + 17 + (at[17] == '+' ? 1 : 0), converted.ptr, exponent);
    const int integerDigits = exponent + 1;

    // Digits kept: those before the point and `decimals` after it, left-
    // padded with zeros so they cover the integer part and the decimals.
    const int keep = integerDigits + decimals;
    const int width = std::max(keep, 0);
    const int padding = std::max(0, decimals + 1 - width);
    QVarLengthArray<char, 64> kept(padding + width + 1, '0'); // one spare place for a carry
    char *const first = kept.data() + 1;
    bool roundUp = false;
    if (keep > 0)
        std::memcpy(first + padding, digits, std::min(keep, 15));
    if (keep >= 0 && keep < 15) {
        const char next = digits[keep];
        const bool restNonZero = std::any_of(digits + keep + 1, digits + 15, [](char c) { return c != '0'; });
        const bool lastOdd = keep > 0 && (digits[keep - 1] - '0') % 2 == 1;
        roundUp = next > '5' || (next == '5' && (restNonZero || lastOdd));
    }
    char *begin = first;
    char *const end = first + padding + width;
    if (roundUp) {
        char *i = end - 1;
        while (i >= first && *i == '9')
            *i-- = '0';
        if (i >= first)
            ++*i;
        else
            *--begin = '1';
    }

    QByteArray text;
    text.reserve(end - begin + 2);
    const char *pointAt = decimals > 0 ? end - decimals : nullptr;
    // no superfluous leading zeros of the integer part
    while (begin + 1 < end && *begin == '0' && begin + 1 != pointAt)
        ++begin;
    bool isZero = true;
    for (const char *c = begin; c != end; ++c) {
        if (c == pointAt)
            text.append('.');
        text.append(*c);
        isZero = isZero && *c == '0';
    }
    if (negative && !isZero)
        text.prepend('-');
    return text;
}

QString localize(const QByteArray &cText, const QString &decimalPoint, const QString &negativeSign)
{
    QString text;
    text.reserve(cText.size() + 2);
    for (const char c : cText) {
        if (c == '.')
            text += decimalPoint;
        else if (c == '-')
            text += negativeSign;
        else
            text += QLatin1Char(c);
    }
    return text;
}

QString localize(const QByteArray &cText, const QLocale &locale)
{
    return localize(cText, locale.decimalPoint(), locale.negativeSign());
}

} // namespace

namespace numbertext {

int defaultDecimals()
{
    return 2;
}

double roundHalfEven(double value)
{
    return std::nearbyint(value);
}

double roundToDecimals(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const QByteArray text = roundedDecimalText(value, decimals);
    double rounded = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), rounded);
    return rounded;
}

QString fixed(double value, int decimals, const QLocale &locale)
{
    return localize(roundedDecimalText(value, decimals), locale);
}

NumberPattern::NumberPattern(const QString &pattern, const QLocale &locale)
    : m_decimalPoint(locale.decimalPoint())
    , m_negativeSign(locale.negativeSign())
{
    const QStringList sections = pattern.split(u';');
    for (int i = 0; i < std::min<int>(2, int(sections.size())); ++i) {
        const QString &section = sections[i];
        Section &result = m_sections[i];
        int at = 0;
        while (at < section.size() && section[at] != u'#' && section[at] != u'0' && section[at] != u'.')
            result.prefix += section[at++];
        bool afterPoint = false;
        for (; at < section.size(); ++at) {
            const QChar c = section[at];
            if (c == u'.')
                afterPoint = true;
            else if (c == u'0' && afterPoint)
                ++result.decimals;
            else if (c == u'0')
                result.leadingZero = true;
            else if (c != u'#')
                break;
        }
        result.suffix = section.mid(at);
    }
    m_hasNegativeSection = sections.size() > 1;
}

QString NumberPattern::format(double value) const
{
    const bool negativeSection = value < 0 && m_hasNegativeSection;
    const Section &section = m_sections[negativeSection ? 1 : 0];
    const double magnitude = negativeSection ? -value : value;

    QString digits = localize(roundedDecimalText(magnitude, section.decimals), m_decimalPoint, m_negativeSign);
    if (!section.leadingZero && section.decimals > 0) {
        // "#" before the point: no lone zero ahead of the decimals
        const qsizetype sign = digits.startsWith(m_negativeSign) ? m_negativeSign.size() : 0;
        const QStringView rest = QStringView(digits).sliced(sign);
        if (rest.startsWith(u'0') && rest.sliced(1).startsWith(m_decimalPoint))
            digits.remove(sign, 1);
    }
    if (section.prefix.isEmpty() && section.suffix.isEmpty())
        return digits;
    return section.prefix + digits + section.suffix;
}

QString pattern(double value, const QString &formatPattern, const QLocale &locale)
{
    return NumberPattern(formatPattern, locale).format(value);
}

QString general(double value, int significantDigits, const QLocale &locale)
{
    return localize(cText(value, std::chars_format::general, std::max(significantDigits, 1)), locale);
}

std::optional<double> parse(const QString &text, const QLocale &locale)
{
    // Group separators are not part of a number: "1,500" under a point
    // locale, or "2.125" under a comma locale, is not a number at all.
    QLocale strict = locale;
    strict.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = strict.toDouble(text.trimmed(), &ok);
    // "inf", "nan" and values beyond a double are no numbers of a field.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace numbertext
