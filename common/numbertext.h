#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// Rounding and the number texts the windows and files show.
// Every rounding is to the nearest, halves to the even neighbour. Decimal
// rounding looks at the value's first 15 significant digits, the digits a
// user reads, so 3.5225 rounds to 3.52 and 0.125 to 0.12.
namespace numbertext {

// The number of decimals a decimal field shows when none is set: the
// locale's usual count of decimals for money, 2 in nearly every locale.
int defaultDecimals();

double roundHalfEven(double value);
double roundToDecimals(double value, int decimals);

// Fixed notation with `decimals` decimals, the locale's decimal separator,
// no group separators.
QString fixed(double value, int decimals, const QLocale &locale = QLocale());

// A format pattern of '#', '0' and '.', optionally with a literal prefix
// and a second section for negative values: "#.0" (0.8 -> ".8"), "0.00",
// "+0.000;-0.000".
QString pattern(double value, const QString &pattern, const QLocale &locale = QLocale());

// The same pattern read once, for formatting many numbers.
class NumberPattern
{
public:
    explicit NumberPattern(const QString &pattern, const QLocale &locale = QLocale());
    QString format(double value) const;

private:
    struct Section
    {
        QString prefix;
        QString suffix;
        bool leadingZero = false;
        int decimals = 0;
    };
    Section m_sections[2];
    bool m_hasNegativeSection = false;
    QString m_decimalPoint;
    QString m_negativeSign;
};

// The shortest general form with at most `significantDigits` digits:
// 1409, 1409.5, 0.25.
QString general(double value, int significantDigits = 15, const QLocale &locale = QLocale());

// Reads a number written with the locale's decimal separator; a text with
// group separators, and infinity or not-a-number, is not a number.
std::optional<double> parse(const QString &text, const QLocale &locale = QLocale());

} // namespace numbertext
