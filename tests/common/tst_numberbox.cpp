/*
 * Tests NumberBox, a numeric field whose text is rounded half to even, in the default locale's
 * decimal separator and without grouping, while value() keeps the number as it was set or typed.
 * Setting a value clamps it to the limits and emits valueChanged once per call, even when the
 * value is unchanged. Form-style property setting applies kind, limits, decimals and value in the
 * order given. Typed text is committed by Enter or commit(). Text that is not a number is rejected
 * and the shown value restored, and a read-only box ignores typing.
 */
#include "numberbox.h"

#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

class TestNumberBox : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls cleanup after every test function, so the default locale each test sets never
    // reaches the next one.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void textIsRoundedHalfToEven_data();
    void textIsRoundedHalfToEven();
    void clampsToLimits_data();
    void clampsToLimits();
    void formSetsLimitsOneAtATime_data();
    void formSetsLimitsOneAtATime();
    void programmaticSetRaisesValueChanged();
    void userEditCommitsOnEnterAndRejectsNonNumbers();
    void untouchedTextKeepsUnroundedValue();
};

void TestNumberBox::textIsRoundedHalfToEven_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("integer");
    QTest::addColumn<int>("decimals"); // -1: the default
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("default decimals, point") << "en_US" << false << -1 << 3.5225 << "3.52";
    QTest::newRow("default decimals, comma") << "de_DE" << false << -1 << 3.5225 << "3,52";
    // 0.0625 is exact in binary, a true half at three decimals, so it goes to the even 0.062.
    QTest::newRow("half to even down") << "en_US" << false << 3 << 0.0625 << "0.062";
    QTest::newRow("one decimal, comma") << "de_DE" << false << 1 << 22.25 << "22,2";
    QTest::newRow("no group separator") << "en_US" << false << 2 << 12345.678 << "12345.68";
    QTest::newRow("integer half to even") << "en_US" << true << -1 << 2.5 << "2";
    QTest::newRow("integer odd half up") << "de_DE" << true << -1 << 1333.5 << "1334";
    // 4000/3 is 1333.33..., shown as 1333 while value() keeps the full quotient.
    QTest::newRow("integer of quotient") << "en_US" << true << -1 << 4000.0 / 3 << "1333";
}

void TestNumberBox::textIsRoundedHalfToEven()
{
    QFETCH(QString, locale);
    QFETCH(bool, integer);
    QFETCH(int, decimals);
    QFETCH(double, value);
    QFETCH(QString, text);

    QLocale::setDefault(QLocale(locale));
    NumberBox box(integer ? NumberBox::Kind::Integer : NumberBox::Kind::Decimal);
    if (decimals >= 0)
        box.setDecimals(decimals);
    box.setValue(value);
    QCOMPARE(box.text(), text);
    QCOMPARE(box.value(), value); // the value itself stays unrounded
}

void TestNumberBox::clampsToLimits_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("held");

    QTest::newRow("below") << 0.0 << 1.0;
    QTest::newRow("above") << 50000.0 << 40000.0;
    QTest::newRow("on the upper limit") << 40000.0 << 40000.0;
    // An Integer box still holds 1409.4 unrounded; only its text is rounded.
    QTest::newRow("inside, unrounded") << 1409.4 << 1409.4;
}

void TestNumberBox::clampsToLimits()
{
    QFETCH(double, value);
    QFETCH(double, held);

    NumberBox box(NumberBox::Kind::Integer);
    box.setRange(1, 40000);
    QSignalSpy changed(&box, &NumberBox::valueChanged);
    box.setValue(value);
    QCOMPARE(box.value(), held);
    // A clamped value is announced once, carrying the clamped number.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toDouble(), held);
}

// A .ui form sets the kind, the limits and the value as properties, one at a
// time and in the order written.
void TestNumberBox::formSetsLimitsOneAtATime_data()
{
    QTest::addColumn<QStringList>("order"); // property=value, in order
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("limits, then the design value")
        << QStringList{"kind=Integer", "minimum=1", "maximum=40000", "value=100"} << 1.0 << 40000.0 << 100.0 << "100";
    // No kind is given, so the box is Decimal; the 5000 set first is clamped to 2000 when the
    // maximum arrives, and shows as "2000.00".
    QTest::newRow("a value set first is held within the limits")
        << QStringList{"value=5000", "minimum=1", "maximum=2000"} << 1.0 << 2000.0 << 2000.0 << "2000.00";
    // Setting minimum 6 above maximum 4 raises the maximum to 6, and the value follows to 6.
    QTest::newRow("a minimum above the maximum takes both")
        << QStringList{"maximum=4", "minimum=6"} << 6.0 << 6.0 << 6.0 << "6.00";
    QTest::newRow("a maximum below the minimum becomes the minimum")
        << QStringList{"kind=Integer", "minimum=1", "maximum=0"} << 1.0 << 1.0 << 1.0 << "1";
    // With no limits set, minimum and maximum stay at the lowest and highest finite double.
    QTest::newRow("decimals as a property")
        << QStringList{"decimals=3", "value=0.0625"} << -std::numeric_limits<double>::max()
        << std::numeric_limits<double>::max() << 0.0625 << "0.062";
}

void TestNumberBox::formSetsLimitsOneAtATime()
{
    QFETCH(QStringList, order);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, value);
    QFETCH(QString, text);

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    NumberBox box;
    for (const QString &step : order) {
        const QStringList pair = step.split(u'=');
        const QByteArray name = pair[0].toLatin1();
        // "kind" is passed as the enum value, and every other property as a double parsed from the
        // text after '='.
        const QVariant given = name == "kind"
            ? QVariant::fromValue(pair[1] == u"Integer" ? NumberBox::Kind::Integer : NumberBox::Kind::Decimal)
            : QVariant(pair[1].toDouble());
        // setProperty returns false for a name that is not a declared property, so a misspelt name
        // fails with that name as the message.
        QVERIFY2(box.setProperty(name.constData(), given), name.constData());
    }
    QCOMPARE(box.minimum(), minimum);
    QCOMPARE(box.maximum(), maximum);
    QCOMPARE(box.value(), value);
    QCOMPARE(box.text(), text);
}

void TestNumberBox::programmaticSetRaisesValueChanged()
{
    NumberBox box;
    // Being read-only does not stop setValue from emitting valueChanged.
    box.setReadOnly(true);
    QSignalSpy changed(&box, &NumberBox::valueChanged);
    box.setValue(5);
    box.setValue(5); // the same value set again is announced again
    QCOMPARE(changed.size(), 2);
}

void TestNumberBox::userEditCommitsOnEnterAndRejectsNonNumbers()
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    NumberBox box;
    box.setRange(0, 100);
    box.setValue(7);
    box.show();
    QSignalSpy changed(&box, &NumberBox::valueChanged);

    // Selecting all first makes the typed text replace the shown text.
    box.selectAll();
    QTest::keyClicks(&box, QStringLiteral("12,355"));
    QCOMPARE(changed.size(), 0); // nothing until the edit is committed
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(changed.size(), 1);
    // value() keeps all three typed decimals, while the text shows two, 12,36.
    QCOMPARE(box.value(), 12.355);
    QCOMPARE(box.text(), QStringLiteral("12,36"));

    box.selectAll();
    QTest::keyClicks(&box, QStringLiteral("abc"));
    QTest::keyClick(&box, Qt::Key_Return);
    // "abc" parses to no number, so nothing is emitted and both the value and the text stay as
    // before.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(box.value(), 12.355);
    QCOMPARE(box.text(), QStringLiteral("12,36"));

    box.selectAll();
    QTest::keyClicks(&box, QStringLiteral("250"));
    box.commit(); // what leaving the field does
    // 250 is above the maximum 100, so it is clamped, and the text shows the comma and two
    // decimals.
    QCOMPARE(box.value(), 100.0);
    QCOMPARE(box.text(), QStringLiteral("100,00"));

    box.setReadOnly(true);
    box.selectAll();
    QTest::keyClicks(&box, QStringLiteral("5"));
    // The box is read-only, so the typed 5 never reaches the value.
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(box.value(), 100.0);
}

void TestNumberBox::untouchedTextKeepsUnroundedValue()
{
    NumberBox box;
    box.setValue(3.5225);
    box.show();
    box.setFocus();
    // Pressing Enter on unchanged text, and then losing focus, must not reparse the shown "3.52"
    // and replace 3.5225.
    QTest::keyClick(&box, Qt::Key_Return);
    box.clearFocus();
    QCOMPARE(box.value(), 3.5225);
}

QTEST_MAIN(TestNumberBox)
#include "tst_numberbox.moc"
