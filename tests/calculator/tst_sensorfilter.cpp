/*
 * Checks the sensor filter's class bounds for megapixels and sensor diagonal, its technology
 * prefix and manufacturer matches, and the resolution and pixel-size text. classesOf runs each
 * record through one filter per class index and gathers the indices that pass into a digit string.
 * A row therefore names its expected classes as, for example, "12", or "" for none.
 * Locale-dependent text is checked under the C and German default locales, and the default is set
 * back to C at the end.
 */
#include "sensorfilter.h"
#include "sensorfixture.h"

#include <QLocale>
#include <QTest>

class TestSensorFilter : public QObject
{
    Q_OBJECT

private slots:
    void filterBounds_data();
    void filterBounds();
    void technologyManufacturerAndCells_data();
    void technologyManufacturerAndCells();
};

namespace {

// Which classes of one filter list the record: "12" means classes 1 and 2.
QString classesOf(const sensore &record, int SensorFilter::*index, int classCount = 4)
{
    QString classes;
    for (int i = 1; i <= classCount; ++i) {
        SensorFilter filter;
        // The pointer to member picks which index field to set, and a fresh filter for each class
        // keeps every other field at its default value.
        filter.*index = i;
        if (sensorfilter::passes(record, filter))
            classes += QString::number(i);
    }
    return classes;
}

} // namespace

void TestSensorFilter::filterBounds_data()
{
    QTest::addColumn<sensore>("record");
    QTest::addColumn<QString>("megapixelClasses");
    QTest::addColumn<QString>("diagonalClasses");

    // Diagonals on a bound use one axis only, so the bound is met exactly.
    QTest::newRow("1 Mpx in two classes") << makeSensor("A", "1mp", 1000, 1000, 20, 20) << "12" << "4";
    // 2000 × 1500 is 3,000,000 pixels, a bound that classes 2 and 3 share, so both pass.
    QTest::newRow("3 Mpx in two classes") << makeSensor("A", "3mp", 2000, 1500, 1, 1) << "23" << "1";
    QTest::newRow("9 Mpx in class 3 only") << makeSensor("A", "9mp", 3000, 3000, 3, 3) << "3" << "3";
    QTest::newRow("10 Mpx in classes 3 and 4") << makeSensor("A", "10mp", 5000, 2000, 5, 5) << "34" << "4";
    // With height 0 the diagonal is the width alone: 1270 pixels at a pitch of 10 give 12.7 mm, a
    // bound shared by classes 2 and 3.
    QTest::newRow("diagonal 12.7 mm") << makeSensor("A", "half", 1270, 0, 10, 10) << "1" << "23";
    QTest::newRow("diagonal 25.4 mm") << makeSensor("A", "inch", 2540, 0, 10, 10) << "1" << "34";
    QTest::newRow("diagonal 6.35 mm") << makeSensor("A", "quarter", 635, 0, 10, 10) << "1" << "12";
    // 65536 × 32768 is 2^31, one past the largest signed 32-bit value; the row pins megapixel
    // class 1 and diagonal class 4 for that product.
    QTest::newRow("32-bit product wraps") << makeSensor("A", "huge", 65536, 32768, 1, 1) << "1" << "4";
}

void TestSensorFilter::filterBounds()
{
    QFETCH(sensore, record);
    QFETCH(QString, megapixelClasses);
    QFETCH(QString, diagonalClasses);
    QCOMPARE(classesOf(record, &SensorFilter::megapixelIndex), megapixelClasses);
    QCOMPARE(classesOf(record, &SensorFilter::diagonalIndex), diagonalClasses);
}

void TestSensorFilter::technologyManufacturerAndCells_data()
{
    QTest::addColumn<QString>("caratt");
    QTest::addColumn<QString>("technologyClasses"); // of 1 CCD, 2 CMOS
    QTest::newRow("CCD") << "CCD interline" << "1";
    QTest::newRow("CMOS") << "CMOS BSI" << "2";
    // The prefix must match in letter case and in full length, so neither "Cmos BSI" nor "CM"
    // passes either class.
    QTest::newRow("other case fails") << "Cmos BSI" << "";
    QTest::newRow("shorter than prefix") << "CM" << "";
    QTest::newRow("empty") << "" << "";
}

void TestSensorFilter::technologyManufacturerAndCells()
{
    QFETCH(QString, caratt);
    QFETCH(QString, technologyClasses);
    const sensore s = makeSensor("Sony", "X", 4656, 3520, 0.8, 12, caratt);
    QCOMPARE(classesOf(s, &SensorFilter::technologyIndex, 2), technologyClasses);

    SensorFilter byMaker;
    byMaker.manufacturerIndex = 2;
    byMaker.manufacturer = "sony";
    QVERIFY(!sensorfilter::passes(s, byMaker)); // case matters
    byMaker.manufacturer = "Sony";
    QVERIFY(sensorfilter::passes(s, byMaker));

    // Under the C locale the separator is a point, and the pixel size shows one decimal, with 0.8
    // written as ".8" and 12 as "12.0".
    QLocale::setDefault(QLocale::c());
    QCOMPARE(sensorfilter::resolutionText(s), QStringLiteral("4656x3520"));
    QCOMPARE(sensorfilter::pixelSizeText(s), QStringLiteral(".8x12.0"));
    QLocale::setDefault(QLocale(QLocale::German));
    // Under German the separator is a comma, and 3.76 rounds to one decimal, 3,8.
    QCOMPARE(sensorfilter::pixelSizeText(makeSensor("S", "Y", 1, 1, 3.76, 2.4)), QStringLiteral("3,8x2,4"));
    QLocale::setDefault(QLocale::c());
}

QTEST_APPLESS_MAIN(TestSensorFilter)
#include "tst_sensorfilter.moc"
