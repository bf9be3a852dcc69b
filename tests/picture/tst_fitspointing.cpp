// Where the telescope pointed, read from the headers capture programs write:
// real FITS files made with cfitsio, read back through FitsImageFile.

#include "fitsfile.h"
#include "fitsfixture.h"
#include "fitspointing.h"

#include <QTemporaryDir>
#include <QtTest>

class TestFitsPointing : public QObject
{
    Q_OBJECT

private slots:
    void pointing_data();
    void pointing();
};

void TestFitsPointing::pointing_data()
{
    QTest::addColumn<QStringList>("cards");
    QTest::addColumn<bool>("found");
    QTest::addColumn<double>("ra");
    QTest::addColumn<double>("dec");
    QTest::newRow("RA/DEC numbers, degrees") << QStringList{"RA      = 83.63308", "DEC     = -5.39111"} << true
                                             << 83.63308 << -5.39111;
    QTest::newRow("OBJCTRA/OBJCTDEC texts, hours")
        << QStringList{"OBJCTRA = '05 34 31.94'", "OBJCTDEC= '+22 00 52.2'"} << true << 83.633083 << 22.014500;
    QTest::newRow("RA/DEC as texts with colons") << QStringList{"RA      = '05:34:31.94'", "DEC     = '-05:23:28'"}
                                                 << true << 83.633083 << -5.391111;
    QTest::newRow("just south of the equator") << QStringList{"OBJCTRA = '00 00 00'", "OBJCTDEC= '-00 30 00'"} << true
                                               << 0.0 << -0.5;
    QTest::newRow("numbers out of range, texts used")
        << QStringList{"RA      = 400.0", "DEC     = 10.0", "OBJCTRA = '01 00 00'", "OBJCTDEC= '+10 00 00'"} << true
        << 15.0 << 10.0;
    QTest::newRow("no keywords") << QStringList{} << false << 0.0 << 0.0;
    QTest::newRow("RA without DEC") << QStringList{"RA      = 83.6"} << false << 0.0 << 0.0;
    QTest::newRow("24 hours") << QStringList{"OBJCTRA = '24 00 00'", "OBJCTDEC= '+10 00 00'"} << false << 0.0 << 0.0;
    QTest::newRow("minutes past 59") << QStringList{"OBJCTRA = '05 60 00'", "OBJCTDEC= '+10 00 00'"} << false << 0.0
                                     << 0.0;
    QTest::newRow("Dec past the pole") << QStringList{"RA      = 10.0", "DEC     = 91.0"} << false << 0.0 << 0.0;
    QTest::newRow("words") << QStringList{"OBJCTRA = 'Orion'", "OBJCTDEC= 'south'"} << false << 0.0 << 0.0;
    QTest::newRow("a sign inside") << QStringList{"OBJCTRA = '05 -3 00'", "OBJCTDEC= '+10 00 00'"} << false << 0.0
                                   << 0.0;
}

void TestFitsPointing::pointing()
{
    QFETCH(QStringList, cards);
    QFETCH(bool, found);
    QFETCH(double, ra);
    QFETCH(double, dec);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("light.fits"));
    fitsfixture::Image image;
    image.raw.assign(12, 100);
    image.cards = cards;
    fitsfixture::write(path, image);

    const std::optional<FitsPointing> pointing = fitsPointing(FitsImageFile::openFile(path));
    QCOMPARE(pointing.has_value(), found);
    if (!found)
        return;
    QVERIFY2(std::abs(pointing->raDeg - ra) < 1e-5, qPrintable(QString::number(pointing->raDeg, 'f', 6)));
    QVERIFY2(std::abs(pointing->decDeg - dec) < 1e-5, qPrintable(QString::number(pointing->decDeg, 'f', 6)));
}

QTEST_GUILESS_MAIN(TestFitsPointing)
#include "tst_fitspointing.moc"
