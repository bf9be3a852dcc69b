/*
 * Tests the decimal number text used in request URLs. ParseDecimal trims blanks, allows an
 * exponent, and takes one comma or one point as the decimal mark, never as grouping. It raises
 * KorvaneError with one fixed message for empty text, words, repeated or mixed separators and
 * infinity. FormatFixedPoint always writes a point with no grouping, rounds ties to even, and
 * drops the sign of a negative value that rounds to zero.
 */
#include "decimaltext.h"
#include "korvaneerror.h"

#include <QLocale>
#include <QTest>

// Number text of the request URLs: read with a comma or a point, written
// with a point whatever the locale.
class TestDecimalText : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void parseRejects_data();
    void parseRejects();
    void formatFixedPoint_data();
    void formatFixedPoint();
    void formatIgnoresLocale();
};

void TestDecimalText::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("point") << "0.5" << 0.5;
    QTest::newRow("comma") << "0,5" << 0.5;
    QTest::newRow("integer") << "2" << 2.0;
    // A single comma is always the decimal mark, so "1,500" reads as 1.5 and not as 1500.
    QTest::newRow("comma is never a thousands separator") << "1,500" << 1.5;
    QTest::newRow("negative with comma") << "-22,017" << -22.017;
    QTest::newRow("blanks around") << " 0.01 " << 0.01;
    QTest::newRow("exponent") << "1e3" << 1000.0;
}

void TestDecimalText::parse()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(ParseDecimal(text), value);
}

void TestDecimalText::parseRejects_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("word") << "one";
    QTest::newRow("both separators") << "1.000,5";
    QTest::newRow("two commas") << "1,000,5";
    QTest::newRow("point grouping") << "1.000.5";
    QTest::newRow("not finite") << "inf";
}

void TestDecimalText::parseRejects()
{
    QFETCH(QString, text);
    try {
        ParseDecimal(text);
        QFAIL("no error raised");
    } catch (const KorvaneError &error) {
        // The message quotes the rejected text exactly as it was given.
        QCOMPARE(error.message(), QString("'%1' is not a valid floating point value").arg(text));
    }
}

void TestDecimalText::formatFixedPoint_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    // 5.575 × 15 = 83.625, the same centre value that the Moon page tests expect from a survey
    // picture.
    QTest::newRow("RA in degrees") << 5.575 * 15 << 3 << "83.625";
    QTest::newRow("negative") << -5.391 << 3 << "-5.391";
    QTest::newRow("padded decimals") << 2.0 << 3 << "2.000";
    QTest::newRow("two decimals") << 12.5 << 2 << "12.50";
    // 0.125 and 0.375 are exact in binary, so they are true ties: they round to the even last
    // digit, giving 0.12 and 0.38.
    QTest::newRow("half to even down") << 0.125 << 2 << "0.12";
    QTest::newRow("half to even up") << 0.375 << 2 << "0.38";
    QTest::newRow("no thousands separator") << 43200.0 << 0 << "43200";
    // −0.0004 at three decimals is written as "0.000", with no "-0.000".
    QTest::newRow("negative rounding to zero") << -0.0004 << 3 << "0.000";
    QTest::newRow("below one keeps its zero") << 0.5 << 3 << "0.500";
}

void TestDecimalText::formatFixedPoint()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(FormatFixedPoint(value, decimals), text);
}

void TestDecimalText::formatIgnoresLocale()
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = FormatFixedPoint(-1234.5678, 3);
    // The old default is restored before the comparison. A failing QCOMPARE returns from the slot
    // at once, and it would otherwise leave the German locale in place for later slots.
    QLocale::setDefault(previous);
    QCOMPARE(text, QString("-1234.568"));
}

QTEST_GUILESS_MAIN(TestDecimalText)
#include "tst_decimaltext.moc"
