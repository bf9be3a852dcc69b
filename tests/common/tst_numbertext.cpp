/*
 * Tests numbertext's pattern, fixed, roundToDecimals, general and parse under an English point
 * locale and a German comma locale, and checks that none of them follows the C library's
 * LC_NUMERIC. Rounding is half to even on the decimal digits as written, and patterns follow "#"
 * and "0" digit rules with optional "+;-" sections. general gives up to 15 significant digits, and
 * parse accepts only finite numbers in the given locale's own separator. CommaCLocale switches
 * LC_NUMERIC to the first installed comma locale for its lifetime and restores the saved setting
 * when destroyed.
 */
#include "numbertext.h"

#include <QLocale>
#include <QTest>

#include <clocale>
#include <limits>

// Number text under a point locale and a comma locale.
class TestNumberText : public QObject
{
    Q_OBJECT

private slots:
    void patterns_data();
    void patterns();
    void roundingHalvesToEven_data();
    void roundingHalvesToEven();
    void generalForm_data();
    void generalForm();
    void parseFollowsLocale();
    void cLibraryLocaleChangesNothing_data();
    void cLibraryLocaleChangesNothing();
};

namespace {
const QLocale Point(QLocale::English, QLocale::UnitedStates);
const QLocale Comma(QLocale::German, QLocale::Germany);

// Puts the C library's numbers under a comma locale, as Qt does at start for
// a German or French user, and restores them after the test.
class CommaCLocale
{
public:
    // setlocale with a null name only reports the current setting; the result is copied because a
    // later setlocale call may overwrite the returned string.
    CommaCLocale()
        : m_saved(std::setlocale(LC_NUMERIC, nullptr))
    {
        // Names are tried in turn, and the first one accepted whose decimal point is ',' stays in
        // force.
        for (const char *name : {"de_DE.UTF-8", "fr_FR.UTF-8", "it_IT.UTF-8", "de_DE.utf8", "fr_FR.utf8"}) {
            if (std::setlocale(LC_NUMERIC, name)) {
                m_active = std::localeconv()->decimal_point[0] == ',';
                if (m_active)
                    return;
            }
        }
        // No comma locale took hold, so the saved setting goes back and active() stays false.
        std::setlocale(LC_NUMERIC, m_saved.constData());
    }
    ~CommaCLocale() { std::setlocale(LC_NUMERIC, m_saved.constData()); }
    bool active() const { return m_active; }

private:
    QByteArray m_saved;
    bool m_active = false;
};
}

void TestNumberText::patterns_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    QTest::newRow("#.0 rounds") << Point << 3.76 << "#.0" << "3.8";
    QTest::newRow("#.0 keeps one decimal") << Point << 12.0 << "#.0" << "12.0";
    // A "#" before the point drops a zero integer part, so 0.8 gives ".8" and 0.0 gives ".0".
    QTest::newRow("#.0 drops the lone zero") << Point << 0.8 << "#.0" << ".8";
    QTest::newRow("#.0 comma") << Comma << 0.8 << "#.0" << ",8";
    QTest::newRow("#.0 rounds up to 1") << Point << 0.96 << "#.0" << "1.0";
    QTest::newRow("#.0 zero") << Point << 0.0 << "#.0" << ".0";
    QTest::newRow("0.0 keeps the zero") << Point << 0.8 << "0.0" << "0.8";
    QTest::newRow("0.00") << Comma << 1409.5 << "0.00" << "1409,50";
    QTest::newRow("0.000 no grouping") << Point << 123456.7891 << "0.000" << "123456.789";
    // The part before ';' serves positive values and zero, and the part after serves negatives;
    // 41.26905 rounds to three decimals, +41.269.
    QTest::newRow("signed positive") << Point << 41.26905 << "+0.000;-0.000" << "+41.269";
    QTest::newRow("signed negative") << Comma << -5.3897 << "+0.000;-0.000" << "-5,390";
    QTest::newRow("signed zero") << Point << 0.0 << "+0.000;-0.000" << "+0.000";
}

void TestNumberText::patterns()
{
    QFETCH(QLocale, locale);
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(numbertext::pattern(value, pattern, locale), expected);
}

void TestNumberText::roundingHalvesToEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    // 0.125 and 0.375 are exact binary halves: 0.12|5 goes down to the even 2, and 0.37|5 goes up
    // to the even 8.
    QTest::newRow("half down to even") << 0.125 << 2 << "0.12";
    QTest::newRow("half up to even") << 0.375 << 2 << "0.38";
    QTest::newRow("focal ratio 3.5225") << 3.5225 << 2 << "3.52";
    QTest::newRow("focal ratio 1409/400") << 1409.0 / 400 << 2 << "3.52";
    // 4.35 has no exact double, yet it is rounded as the written half: 4.3|5 goes up to the even
    // 4.4.
    QTest::newRow("decimal half read as typed") << 4.35 << 1 << "4.4";
    QTest::newRow("integer half to even") << 2.5 << 0 << "2";
    QTest::newRow("integer half up to even") << 1333.5 << 0 << "1334";
    QTest::newRow("not a half") << 1333.33 << 0 << "1333";
    // 9.99|5 rounds the odd 9 up, carrying into 10.00.
    QTest::newRow("carry") << 9.995 << 2 << "10.00";
    QTest::newRow("small") << 0.006 << 2 << "0.01";
    QTest::newRow("tiny") << 0.0004 << 2 << "0.00";
    QTest::newRow("negative half") << -0.125 << 2 << "-0.12";
    // A negative number that rounds to zero shows no minus sign.
    QTest::newRow("negative to zero") << -0.001 << 2 << "0.00";
    QTest::newRow("large") << 2000.5 << 0 << "2000";
}

void TestNumberText::roundingHalvesToEven()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(numbertext::fixed(value, decimals, Point), expected);
    QCOMPARE(numbertext::roundToDecimals(value, decimals), expected.toDouble());
}

void TestNumberText::generalForm_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("integer") << Point << 1409.0 << "1409";
    QTest::newRow("one decimal") << Point << 1409.5 << "1409.5";
    QTest::newRow("comma") << Comma << 1409.5 << "1409,5";
    QTest::newRow("fraction") << Point << 0.25 << "0.25";
    // Fifteen significant digits of 1/3 are fifteen threes after the "0.".
    QTest::newRow("15 digits") << Point << 1.0 / 3 << "0.333333333333333";
}

void TestNumberText::generalForm()
{
    QFETCH(QLocale, locale);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(numbertext::general(value, 15, locale), expected);
}

void TestNumberText::parseFollowsLocale()
{
    QCOMPARE(numbertext::parse("1409,5", Comma), std::optional<double>(1409.5));
    QCOMPARE(numbertext::parse("1409.5", Point), std::optional<double>(1409.5));
    QVERIFY(!numbertext::parse("abc", Point).has_value());
    QVERIFY(!numbertext::parse("", Point).has_value());
    // a point-locale "2.125" read under a comma locale is not 2125
    QVERIFY(!numbertext::parse("2.125", Comma).has_value());
    // Likewise, a comma under the point locale is not read as a group separator, so "1,500" fails.
    QVERIFY(!numbertext::parse("1,500", Point).has_value());
    // Infinities, NaN and "1e999", which overflows a double, are all rejected.
    for (const char *notFinite : {"inf", "-inf", "nan", "1e999"})
        QVERIFY2(!numbertext::parse(QString::fromLatin1(notFinite), Point).has_value(), notFinite);
}

void TestNumberText::cLibraryLocaleChangesNothing_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("rounded");
    QTest::addColumn<QString>("fixedText");
    QTest::addColumn<QString>("generalText");

    // The main window's focal ratio: read back as 3 it gave the Airy disks of f/3.
    QTest::newRow("focal ratio") << 1409.0 / 400 << 2 << 3.52 << "3.52" << "3.5225";
    QTest::newRow("moon age") << 27.456 << 1 << 27.5 << "27.5" << "27.456";
    QTest::newRow("negative angle") << -12.345 << 3 << -12.345 << "-12.345" << "-12.345";
    // Past 15 digits, general switches to exponent form, while fixed writes every integer digit.
    QTest::newRow("beyond 15 digits") << 1.5e20 << 2 << 1.5e20 << "150000000000000000000.00" << "1.5e+20";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 1
                              << std::numeric_limits<double>::infinity() << "inf" << "inf";
}

void TestNumberText::cLibraryLocaleChangesNothing()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, rounded);
    QFETCH(QString, fixedText);
    QFETCH(QString, generalText);

    // The object is destroyed on any return, including a failed QCOMPARE or a QSKIP, so LC_NUMERIC
    // is restored for the tests that follow.
    const CommaCLocale commaNumbers;
    if (!commaNumbers.active())
        QSKIP("no comma locale is installed (scripts/install-deps generates de_DE.UTF-8)");
    QCOMPARE(numbertext::roundToDecimals(value, decimals), rounded);
    QCOMPARE(numbertext::fixed(value, decimals, Point), fixedText);
    QCOMPARE(numbertext::general(value, 15, Point), generalText);
}

QTEST_APPLESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
