/*
 * Checks computeOptics as a pure function of an OpticsInput and the number of decimals the focal
 * ratio is shown with. Results are compared as text, through the same fixed-decimal formatting the
 * window uses, so rounding to the shown digits is part of every check. Data rows cover worked
 * examples, the switch between arctangent and small-angle fields, the minutes/degrees choice, the
 * square-degree decimals, binning and an all-zero sensor. No widget is built, so the test runs
 * without a QApplication.
 */
#include "numbertext.h"
#include "optics.h"

#include <QLocale>
#include <QTest>

// The optics computation against the worked examples and the branch edges,
// compared as the window shows each value (rounded to its decimals).
class TestOptics : public QObject
{
    Q_OBJECT

private slots:
    void workedExamples_data();
    void workedExamples();
    void methodSwitchesAboveRatio100_data();
    void methodSwitchesAboveRatio100();
    void unitDecidedByXOnly_data();
    void unitDecidedByXOnly();
    void squareDegreeDecimals_data();
    void squareDegreeDecimals();
    void airyUsesShownFocalRatio();
    void binningChangesOnlyBinnedValues();
    void zeroSensorDoesNotBreak();
};

namespace {

// QLocale::c() is passed instead of the system locale, so the expected texts such as "3.52" do not
// depend on the machine's locale.
QString shown(double value, int decimals)
{
    return numbertext::fixed(value, decimals, QLocale::c());
}

// The arguments follow OpticsInput's member order: pixel counts, pixel sizes in µm, focal length,
// aperture in mm, then binning.
OpticsInput input(int px, int py, double sizeX, double sizeY, double focal, double aperture, int binning)
{
    return OpticsInput{px, py, sizeX, sizeY, focal, aperture, binning};
}

} // namespace

void TestOptics::workedExamples_data()
{
    QTest::addColumn<OpticsInput>("in");
    // "name=value" pairs of shown texts: every figure the example states
    QTest::addColumn<QStringList>("expected");

    // Worked numbers: f = 1409/400 = 3.5225, shown as 3.52. w = 4656 × 3.8 µm = 17.69 mm and h =
    // 13.38 mm, giving a diagonal of 22.2 mm. 1409/22.2 is about 63, not above 100, so the
    // arctangent is used. The scale is 206.265 × 3.8 / 1409 = 0.556 and the megapixels are 4656 ×
    // 3520 = 16.39 M.
    QTest::newRow("MN34230 on 1409/400")
        << input(4656, 3520, 3.8, 3.8, 1409, 400, 1)
        << QStringList{"f=3.52", "w=17.7", "h=13.4", "d=22.2", "in=0.87", "method=arctan",
                       "fx=43.17", "fy=32.64", "fd=54.12", "unit=Minutes (')", "sq=0.391",
                       "sx=0.556", "sy=0.556", "mp=16.39", "U=3.1", "B=3.8", "V=4.5", "R=5.4", "I=7.7"};
    // Binning 2 halves the pixel counts (2328 × 1760 = 4.10 M), doubles the pixel size and scale,
    // and leaves the field and the Airy figures unchanged.
    QTest::newRow("same, binning 2")
        << input(4656, 3520, 3.8, 3.8, 1409, 400, 2)
        << QStringList{"bpx=2328", "bpy=1760", "bsx=7.60", "bsy=7.60", "sx=1.113", "sy=1.113",
                       "bmp=4.10", "fx=43.17", "fy=32.64", "U=3.1", "I=7.7"};
    // The field is 2·atan(18/200), about 10.29°, which is 617' and at least 400', so it is shown
    // in degrees. 10.29 × 6.87 ≈ 70.63 square degrees, and 4000/3 shows as 1333.
    QTest::newRow("full frame on 200/50, binning 3")
        << input(6000, 4000, 6, 6, 200, 50, 3)
        << QStringList{"f=4.00", "w=36.0", "h=24.0", "d=43.3", "method=arctan", "fxa=617.13",
                       "unit=Degrees (°)", "fx=10.29", "fy=6.87", "fd=12.37", "sq=70.63",
                       "bpx=2000", "bpy=1333", "sx=18.514", "sy=18.542", "bmp=2.67"};
    // The diagonal is 5.6 × 800 / 1000 = 4.48 mm, and 2800/4.48 = 625, which is above 100, so the
    // small-angle rule applies. 3.584 mm at 2800 mm gives 4.40'.
    QTest::newRow("VGA on 2800/280")
        << input(640, 480, 5.6, 5.6, 2800, 280, 1)
        << QStringList{"d=4.5", "method=α ≈ tan α", "fx=4.40", "fy=3.30", "f=10.00", "V=12.7"};
}

void TestOptics::workedExamples()
{
    QFETCH(OpticsInput, in);
    QFETCH(QStringList, expected);
    const OpticsResult r = computeOptics(in, 2);
    // Maps every result field to a short name and its shown text. A row checks only the names it
    // lists.
    const QMap<QString, QString> actual = {
        {"f", shown(r.focalRatio, 2)},
        {"w", shown(r.sensorWidth, 1)},
        {"h", shown(r.sensorHeight, 1)},
        {"d", shown(r.sensorDiagonal, 1)},
        {"in", shown(r.sensorDiagonalInches, 2)},
        {"method", angleMethodText(r.method)},
        {"fxa", shown(r.fovXArcmin, 2)},
        {"fx", shown(r.fovShownX, 2)},
        {"fy", shown(r.fovShownY, 2)},
        {"fd", shown(r.fovShownDiagonal, 2)},
        {"unit", fovUnitText(r.unit)},
        {"sq", shown(r.squareDegrees, r.squareDegreesDecimals)},
        {"sx", shown(r.scaleX, 3)},
        {"sy", shown(r.scaleY, 3)},
        {"mp", shown(r.megapixels, 2)},
        {"bmp", shown(r.binnedMegapixels, 2)},
        {"bpx", shown(r.binnedPixelsX, 0)},
        {"bpy", shown(r.binnedPixelsY, 0)},
        {"bsx", shown(r.binnedPixelSizeX, 2)},
        {"bsy", shown(r.binnedPixelSizeY, 2)},
        {"U", shown(r.airyU, 1)},
        {"B", shown(r.airyB, 1)},
        {"V", shown(r.airyV, 1)},
        {"R", shown(r.airyR, 1)},
        {"I", shown(r.airyI, 1)},
    };
    for (const QString &pair : expected) {
        const QString name = pair.section(u'=', 0, 0);
        QVERIFY2(actual.contains(name), qPrintable(name));
        // Comparing the whole "name=value" text makes a failure show which field differs.
        QCOMPARE(name + u'=' + actual.value(name), pair);
    }
}

void TestOptics::methodSwitchesAboveRatio100_data()
{
    QTest::addColumn<double>("focalLength");
    QTest::addColumn<int>("method");
    // A 3 × 4 mm sensor has a 5 mm diagonal: a ratio of 100 at 500 mm.
    QTest::newRow("ratio exactly 100") << 500.0 << int(AngleMethod::ArcTangent);
    QTest::newRow("just above 100") << 500.001 << int(AngleMethod::SmallAngle);
    QTest::newRow("below 100") << 499.0 << int(AngleMethod::ArcTangent);
}

void TestOptics::methodSwitchesAboveRatio100()
{
    QFETCH(double, focalLength);
    QFETCH(int, method);
    // 1000 pixels of 3 × 4 µm make a 3 × 4 mm sensor, so the focal length alone sets the ratio.
    const OpticsResult r = computeOptics(input(1000, 1000, 3, 4, focalLength, 100, 1), 2);
    QCOMPARE(int(r.method), method);
    // the branches agree to well under 0.001 % near the switch
    const double arctan = std::atan(3.0 / 2 / focalLength) / 3.141592 * 21600;
    QVERIFY(std::abs(r.fovXArcmin - arctan) / arctan < 1e-5);
}

void TestOptics::unitDecidedByXOnly_data()
{
    QTest::addColumn<double>("fovXArcmin");
    QTest::addColumn<double>("fovYArcmin");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("shownX");

    QTest::newRow("399.99' stays in minutes") << 399.99 << 100.0 << "Minutes (')" << "399.99";
    // 400' / 60 = 6.67°. A Y field above 400' does not switch the unit.
    QTest::newRow("exactly 400' in degrees") << 400.0 << 100.0 << "Degrees (°)" << "6.67";
    QTest::newRow("Y above 400' alone") << 100.0 << 500.0 << "Minutes (')" << "100.00";
}

void TestOptics::unitDecidedByXOnly()
{
    QFETCH(double, fovXArcmin);
    QFETCH(double, fovYArcmin);
    QFETCH(QString, unit);
    QFETCH(QString, shownX);

    // Fields this wide take the arctangent; invert it to get sensor sizes,
    // then nudge the width until the field is not below the wanted value.
    const double focal = 1000;
    // Inverts the arctangent field: width = 2·f·tan(half-angle). With 1000 pixels a size in µm
    // equals the width in mm.
    const auto sizeFor = [&](double arcmin) { return 2 * focal * std::tan(arcmin / 21600 * 3.141592); };
    OpticsInput in = input(1000, 1000, sizeFor(fovXArcmin), sizeFor(fovYArcmin), focal, 100, 1);
    OpticsResult r = computeOptics(in, 2);
    // Rounding through tan and atan can land a hair under the target, which would flip the unit at
    // exactly 400'. The loop raises the width one representable step at a time until the field
    // reaches the target.
    while (r.fovXArcmin < fovXArcmin) {
        in.pixelSizeX = std::nextafter(in.pixelSizeX, 1e9);
        r = computeOptics(in, 2);
    }
    QCOMPARE(r.method, AngleMethod::ArcTangent);
    QCOMPARE(fovUnitText(r.unit), unit);
    QCOMPARE(shown(r.fovShownX, 2), shownX);
}

void TestOptics::squareDegreeDecimals_data()
{
    QTest::addColumn<double>("squareDegrees");
    QTest::addColumn<int>("decimals");
    // Up to and including 20 square degrees shows 3 decimals, up to 200 shows 2, up to 2000 shows
    // 1, and above that 0.
    QTest::newRow("20 keeps 3") << 20.0 << 3;
    QTest::newRow("20.001 gives 2") << 20.001 << 2;
    QTest::newRow("200 gives 2") << 200.0 << 2;
    QTest::newRow("200.5 gives 1") << 200.5 << 1;
    QTest::newRow("2000 gives 1") << 2000.0 << 1;
    QTest::newRow("2000.5 gives 0") << 2000.5 << 0;
}

void TestOptics::squareDegreeDecimals()
{
    QFETCH(double, squareDegrees);
    QFETCH(int, decimals);
    QCOMPARE(squareDegreesDecimals(squareDegrees), decimals);
}

void TestOptics::airyUsesShownFocalRatio()
{
    // 1409 / 400 = 3.5225: the Airy disks use N = 3.52
    const OpticsResult r = computeOptics(input(4656, 3520, 3.8, 3.8, 1409, 400, 1), 2);
    // The second argument of computeOptics is the decimals of the shown focal ratio. The Airy
    // figures use the ratio rounded to them.
    QCOMPARE(r.airyV, 3.52 * (2.43932 * 0.52));
    // with one decimal shown, N = 3.5
    const OpticsResult oneDecimal = computeOptics(input(4656, 3520, 3.8, 3.8, 1409, 400, 1), 1);
    QCOMPARE(oneDecimal.airyV, 3.5 * (2.43932 * 0.52));
}

void TestOptics::binningChangesOnlyBinnedValues()
{
    const OpticsResult one = computeOptics(input(4656, 3520, 3.8, 3.8, 1409, 400, 1), 2);
    const OpticsResult four = computeOptics(input(4656, 3520, 3.8, 3.8, 1409, 400, 4), 2);
    QCOMPARE(four.fovXArcmin, one.fovXArcmin);
    QCOMPARE(four.fovYArcmin, one.fovYArcmin);
    QCOMPARE(four.squareDegrees, one.squareDegrees);
    QCOMPARE(four.airyI, one.airyI);
    QCOMPARE(four.megapixels, one.megapixels);
    QCOMPARE(four.scaleX, one.scaleX * 4);
    // 4656 divides by 4 exactly, giving 1164.
    QCOMPARE(four.binnedPixelsX, one.binnedPixelsX / 4);
    QCOMPARE(four.binnedPixelSizeY, one.binnedPixelSizeY * 4);
}

void TestOptics::zeroSensorDoesNotBreak()
{
    // an empty database leaves zero pixel counts and sizes in the fields
    const OpticsResult r = computeOptics(input(0, 0, 0, 0, 100, 10, 1), 2);
    // The results come out as zeros rather than infinities or NaN. The focal ratio 100/10 is still
    // computed.
    QVERIFY(!r.valid);
    for (double value : {r.fovXArcmin, r.fovShownDiagonal, r.scaleX, r.scaleY, r.squareDegrees, r.binnedMegapixels})
        QCOMPARE(value, 0.0);
    QCOMPARE(shown(r.focalRatio, 2), QStringLiteral("10.00"));
}

QTEST_APPLESS_MAIN(TestOptics)
#include "tst_optics.moc"
