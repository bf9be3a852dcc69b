/*
 * Formats and reads back right ascension, declination and camera angles. Each formatter rounds
 * once, half to even, to the smallest unit it shows and cuts every field from that one integer, so
 * carries come out right without separate handling. Each parser accepts only the exact form its
 * formatter writes.
 */
#include "sexagesimal.h"

#include "numbertext.h"

#include <QRegularExpression>

#include <cmath>

namespace sexagesimal {

namespace {
QString twoDigits(long long value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

// A decimal written with a point and only digits around it: "30", "30.5".
std::optional<double> plainDecimal(const QString &text)
{
    // The pattern allows one to three digits and at most one decimal, so "30.55", "-5" and "1e2"
    // are refused.
    static const QRegularExpression form(QStringLiteral("^[0-9]{1,3}(\\.[0-9])?$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return text.toDouble();
}
} // namespace

QString raText(double raDeg)
{
    if (!std::isfinite(raDeg))
        return QString();
    constexpr long long TenthsPerDay = 24LL * 3600 * 10;
    // Tenths of a second of time, rounded once; every field comes from it.
    long long tenths = (long long)numbertext::roundHalfEven(std::fmod(raDeg, 360) / 15 * 36000) % TenthsPerDay;
    // fmod keeps the sign of a negative angle, so one day is added back.
    if (tenths < 0)
        tenths += TenthsPerDay;
    const long long hours = tenths / 36000;
    const long long minutes = tenths / 600 % 60;
    const long long seconds = tenths / 10 % 60;
    return twoDigits(hours) + QLatin1Char(':') + twoDigits(minutes) + QLatin1Char(':') + twoDigits(seconds)
           + QLatin1Char('.') + QString::number(tenths % 10);
}

QString decText(double decDeg)
{
    if (!std::isfinite(decDeg))
        return QString();
    // The sign is taken before rounding, so -0.0001 gives "-00:00:00", while -0.0 is not below
    // zero and gives "+".
    const bool south = decDeg < 0;
    const long long total = (long long)numbertext::roundHalfEven(std::min(std::abs(decDeg), 90.0) * 3600);
    return QLatin1Char(south ? '-' : '+') + twoDigits(total / 3600) + QLatin1Char(':') + twoDigits(total / 60 % 60)
           + QLatin1Char(':') + twoDigits(total % 60);
}

double normalisedAngle(double angleDeg)
{
    if (!std::isfinite(angleDeg))
        return 0;
    // For example, 359.96 becomes 3599.6 tenths, which rounds to 3600, and the modulo then brings
    // it to 0.
    long long tenths = (long long)numbertext::roundHalfEven(std::fmod(angleDeg, 360) * 10) % 3600;
    if (tenths < 0)
        tenths += 3600;
    return tenths / 10.0;
}

QString angleText(double angleDeg)
{
    // Rounding again recovers whole tenths from the double: 30.0 gives 300, which prints as
    // "30.0".
    const long long tenths = (long long)numbertext::roundHalfEven(normalisedAngle(angleDeg) * 10);
    return QString::number(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10);
}

std::optional<double> parseRa(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{2}):([0-9]{2}):([0-9]{2})\\.([0-9])$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int hours = match.captured(1).toInt();
    const int minutes = match.captured(2).toInt();
    const int seconds = match.captured(3).toInt();
    // Two-digit fields admit values up to 99, so the ranges are checked here.
    if (hours > 23 || minutes > 59 || seconds > 59)
        return std::nullopt;
    // "05:34:31.9" gives 200719 tenths, which is about 83.6329 degrees.
    const double tenths = ((hours * 60.0 + minutes) * 60 + seconds) * 10 + match.captured(4).toInt();
    return tenths / 36000 * 15;
}

std::optional<double> parseDec(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^([+-])([0-9]{2}):([0-9]{2}):([0-9]{2})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int degrees = match.captured(2).toInt();
    const int minutes = match.captured(3).toInt();
    const int seconds = match.captured(4).toInt();
    const double value = degrees + minutes / 60.0 + seconds / 3600.0;
    // The test is on the sum, so "+90:00:00" is accepted but "+90:00:01" is not.
    if (minutes > 59 || seconds > 59 || value > 90)
        return std::nullopt;
    return match.captured(1) == QLatin1String("-") ? -value : value;
}

std::optional<double> parseAngle(const QString &text)
{
    const std::optional<double> value = plainDecimal(text);
    // plainDecimal admits values up to 999.9, so anything from 360 up is refused here.
    if (!value || *value >= 360)
        return std::nullopt;
    return value;
}

} // namespace sexagesimal
