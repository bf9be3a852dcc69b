#include "numbertext.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

QByteArray cFormat(const char *format, int precision, double value)
{
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, format, precision, value);
    return QByteArray(buffer, n < 0 ? 0 : std::min<int>(n, sizeof buffer - 1));
}

// Rounds on the value's decimal digits as a user reads them (15 significant
// digits), so a focal ratio of 3.5225 is a half and goes to 3.52 even where
// its binary value lies a hair above. Returns C text with a point.
QByteArray roundedDecimalText(double value, int decimals)
{
    if (!std::isfinite(value) || std::fabs(value) >= 1e15)
        return cFormat("%.*f", decimals, value);

    // "-d.dddddddddddddde+XX": 15 significant digits and the exponent.
    const QByteArray scientific = cFormat("%.*e", 14, value);
    const bool negative = scientific.startsWith('-');
    const qsizetype ePos = scientific.indexOf('e');
    QByteArray digits = scientific.mid(negative ? 1 : 0, ePos - (negative ? 1 : 0));
    digits.remove(1, 1); // the point
    const int integerDigits = scientific.mid(ePos + 1).toInt() + 1;

    // Digits kept: those before the point and `decimals` after it.
    const int keep = integerDigits + decimals;
    QByteArray kept;
    bool roundUp = false;
    if (keep >= digits.size()) {
        kept = digits + QByteArray(keep - digits.size(), '0');
    } else if (keep >= 0) {
        kept = digits.left(keep);
        const char first = digits[keep];
        const bool restNonZero = digits.mid(keep + 1).count('0') != digits.size() - keep - 1;
        const bool lastOdd = !kept.isEmpty() && (kept.back() - '0') % 2 == 1;
        roundUp = first > '5' || (first == '5' && (restNonZero || lastOdd));
    }
    // Left-pad so the kept digits cover the integer part and the decimals.
    const int width = std::max(keep, 0);
    const int padding = std::max(0, decimals + 1 - width);
    kept = QByteArray(padding, '0') + QByteArray(std::max(0, width - int(kept.size())), '0') + kept;
    if (roundUp) {
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[i] == '9')
            kept[i--] = '0';
        if (i >= 0)
            kept[i] = char(kept[i] + 1);
        else
            kept.prepend('1');
    }
    QByteArray text = kept;
    if (decimals > 0)
        text.insert(text.size() - decimals, '.');
    // strip superfluous leading zeros of the integer part
    while (text.size() > 1 && text[0] == '0' && text[1] != '.')
        text.remove(0, 1);
    const bool isZero = text.count('0') + text.count('.') == text.size();
    if (negative && !isZero)
        text.prepend('-');
    return text;
}

QString localize(const QByteArray &cText, const QLocale &locale)
{
    QString text;
    for (char c : cText) {
        if (c == '.')
            text += locale.decimalPoint();
        else if (c == '-')
            text += locale.negativeSign();
        else
            text += QLatin1Char(c);
    }
    return text;
}

struct PatternSection
{
    QString prefix;
    QString suffix;
    bool leadingZero = false;
    int decimals = 0;
};

PatternSection parseSection(const QString &section)
{
    PatternSection result;
    int i = 0;
    while (i < section.size() && section[i] != u'#' && section[i] != u'0' && section[i] != u'.')
        result.prefix += section[i++];
    bool afterPoint = false;
    for (; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'.')
            afterPoint = true;
        else if (c == u'0' && afterPoint)
            ++result.decimals;
        else if (c == u'0')
            result.leadingZero = true;
        else if (c != u'#')
            break;
    }
    result.suffix = section.mid(i);
    return result;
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
    return std::strtod(roundedDecimalText(value, decimals).constData(), nullptr);
}

QString fixed(double value, int decimals, const QLocale &locale)
{
    return localize(roundedDecimalText(value, decimals), locale);
}

QString pattern(double value, const QString &formatPattern, const QLocale &locale)
{
    const QStringList sections = formatPattern.split(u';');
    const bool negativeSection = value < 0 && sections.size() > 1;
    const PatternSection section = parseSection(sections[negativeSection ? 1 : 0]);
    const double magnitude = negativeSection ? -value : value;

    QString digits = fixed(magnitude, section.decimals, locale);
    if (!section.leadingZero) {
        // "#" before the point: no lone zero ahead of the decimals
        const QString zeroThenPoint = QLatin1Char('0') + locale.decimalPoint();
        const QString negativeZeroThenPoint = locale.negativeSign() + zeroThenPoint;
        if (section.decimals > 0 && digits.startsWith(zeroThenPoint))
            digits.remove(0, 1);
        else if (section.decimals > 0 && digits.startsWith(negativeZeroThenPoint))
            digits.remove(locale.negativeSign().size(), 1);
    }
    return section.prefix + digits + section.suffix;
}

QString general(double value, int significantDigits, const QLocale &locale)
{
    return localize(cFormat("%.*g", significantDigits, value), locale);
}

std::optional<double> parse(const QString &text, const QLocale &locale)
{
    // Group separators are not part of a number: "1,500" under a point
    // locale, or "2.125" under a comma locale, is not a number at all.
    QLocale strict = locale;
    strict.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = strict.toDouble(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace numbertext
