/*
 * Tests reading and writing of the program's ini settings: the file name and path helpers, the
 * defaults and limits applied on reading, and how a save rewrites only the program's four keys.
 * Each test builds its file in its own temporary folder with writeText and checks bytes with
 * readText, so line ends and encodings are compared exactly. Locale changes made inside a test are
 * undone by cleanup after each test function.
 */
#include "configuration.h"
#include "korvaneerror.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

class TestConfiguration : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function, so the German locale set in decimalSeparatorFollowsLocale
    // cannot leak into later tests.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void iniExtension_data();
    void iniExtension();
    void programFolderPath();
    void defaultsWhenMissing();
    void readValues_data();
    void readValues();
    void roundTripKeepsOtherContent();
    void saveKeepsTheFileAsWritten_data();
    void saveKeepsTheFileAsWritten();
    void decimalSeparatorFollowsLocale();
    void unwritableFileRaisesNamingIt();
};

namespace {

// Always names the file set.ini, so a second call in the same folder overwrites the first.
QString writeText(const QTemporaryDir &dir, const QByteArray &text)
{
    const QString path = dir.filePath("set.ini");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

QByteArray readText(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

void TestConfiguration::iniExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // An existing .ini ending is kept in any letter case. Any other ending, or a bare "ini" with
    // no dot, gets .ini appended.
    QTest::newRow("none") << "setup" << "setup.ini";
    QTest::newRow("upper case kept") << "a.INI" << "a.INI";
    QTest::newRow("mixed case kept") << "set.Ini" << "set.Ini";
    QTest::newRow("other extension") << "a.cfg" << "a.cfg.ini";
    QTest::newRow("txt") << "set.txt" << "set.txt.ini";
    QTest::newRow("short name") << "ini" << "ini.ini";
    QTest::newRow("dotless i is no i") << QString::fromUtf8("set.\xC4\xB1n\xC4\xB1") << QString::fromUtf8("set.\xC4\xB1n\xC4\xB1.ini");
}

void TestConfiguration::iniExtension()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(configuration::withIniExtension(name), expected);
}

void TestConfiguration::programFolderPath()
{
    // With the flag set, the name is joined to the given program folder; without it, the path
    // comes back unchanged.
    QCOMPARE(configuration::resolvePath("_Default.ini", true, "/opt/korvane"), QStringLiteral("/opt/korvane/_Default.ini"));
    QCOMPARE(configuration::resolvePath("/home/u/a.ini", false, "/opt/korvane"), QStringLiteral("/home/u/a.ini"));
}

void TestConfiguration::defaultsWhenMissing()
{
    QTemporaryDir dir;
    // A missing file is not an error: every value falls back to its default.
    const Configuration c = configuration::read(dir.filePath("absent.ini"));
    QCOMPARE(c.model, QStringLiteral("TC-211"));
    QCOMPARE(c.binning, 1);
    QCOMPARE(c.focalLength, 1409.0);
    QCOMPARE(c.aperture, 400.0);
}

void TestConfiguration::readValues_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("binning");
    QTest::addColumn<double>("focal");
    QTest::addColumn<double>("aperture");

    // Binning is read as an integer, accepts a 0x prefix and is not capped on reading. Anything
    // that is not a whole 32-bit number, trailing text included, falls back to 1. Focal length is
    // held to 1..40000 and aperture to 1..2000, so Apertura=0.25 gives 1.0. Text, group separators
    // and non-finite values fall back to 1409 and 400.
    QTest::newRow("binning above 4 as written") << QByteArray("[Sensore]\nBinning=7\n") << 7 << 1409.0 << 400.0;
    QTest::newRow("hexadecimal binning") << QByteArray("[Sensore]\nBinning=0x3\n") << 3 << 1409.0 << 400.0;
    QTest::newRow("binning not a number") << QByteArray("[Sensore]\nBinning=two\n") << 1 << 1409.0 << 400.0;
    QTest::newRow("focal 0 gives 1") << QByteArray("[Telescopio]\nFocale=0\n") << 1 << 1.0 << 400.0;
    QTest::newRow("focal 50000 gives 40000") << QByteArray("[Telescopio]\nFocale=50000\n") << 1 << 40000.0 << 400.0;
    QTest::newRow("aperture above 2000") << QByteArray("[Telescopio]\nApertura=2500\n") << 1 << 1409.0 << 2000.0;
    QTest::newRow("aperture not a number") << QByteArray("[Telescopio]\nApertura=big\n") << 1 << 1409.0 << 400.0;
    QTest::newRow("decimal focal") << QByteArray("[Telescopio]\nFocale=1409.5\nApertura=0.25\n") << 1 << 1409.5 << 1.0;
    QTest::newRow("group separator is not a number") << QByteArray("[Telescopio]\nFocale=1,500\nApertura=1,000.5\n")
                                                     << 1 << 1409.0 << 400.0;
    QTest::newRow("binning beyond 32 bits") << QByteArray("[Sensore]\nBinning=99999999999\n") << 1 << 1409.0 << 400.0;
    QTest::newRow("hexadecimal beyond 32 bits") << QByteArray("[Sensore]\nBinning=0x100000000\n") << 1 << 1409.0
                                                << 400.0;
    QTest::newRow("binning with trailing text") << QByteArray("[Sensore]\nBinning=3x\n") << 1 << 1409.0 << 400.0;
    QTest::newRow("infinite focal, nan aperture") << QByteArray("[Telescopio]\nFocale=inf\nApertura=nan\n") << 1
                                                  << 1409.0 << 400.0;
    QTest::newRow("focal beyond a double") << QByteArray("[Telescopio]\nFocale=1e999\nApertura=-inf\n") << 1
                                           << 1409.0 << 400.0;
    // Section and key names match regardless of case, and spaces around '=' are accepted. When a
    // key appears twice, the later one wins: 900, not 800.
    QTest::newRow("the last of two keys counts") << QByteArray("[telescopio]\nFocale=800\n[Telescopio]\nfocale = 900\n")
                                                 << 1 << 900.0 << 400.0;
}

void TestConfiguration::readValues()
{
    QFETCH(QByteArray, text);
    QFETCH(int, binning);
    QFETCH(double, focal);
    QFETCH(double, aperture);
    QTemporaryDir dir;
    const Configuration c = configuration::read(writeText(dir, text));
    QCOMPARE(c.binning, binning);
    QCOMPARE(c.focalLength, focal);
    QCOMPARE(c.aperture, aperture);
}

void TestConfiguration::roundTripKeepsOtherContent()
{
    QTemporaryDir dir;
    // The section and key the program does not own must survive the save.
    const QString path = writeText(dir, "[Observer]\nName=Ann\n[Sensore]\nModello=Old\nNote=keep me\n");
    Configuration c;
    c.model = QString::fromUtf8("EOS 6D µ");
    c.binning = 2;
    c.focalLength = 1409.5;
    c.aperture = 0.25; // written as held; clamped only on reading
    configuration::write(path, c);

    const QByteArray text = readText(path);
    QVERIFY(text.contains("Name=Ann"));
    QVERIFY(text.contains("Note=keep me"));
    QVERIFY(text.contains("Modello=EOS 6D \xB5")); // Windows-1252 in the file
    QVERIFY(text.contains("Focale=1409.5"));
    QVERIFY(text.contains("Apertura=0.25"));

    // Reading applies the limit the write did not, so 0.25 comes back as 1.0. The model survives
    // the file encoding in both directions.
    const Configuration back = configuration::read(path);
    QCOMPARE(back.model, c.model);
    QCOMPARE(back.binning, 2);
    QCOMPARE(back.focalLength, 1409.5);
    QCOMPARE(back.aperture, 1.0);

    // a new file holds the sections in order
    const QString fresh = dir.filePath("fresh.ini");
    // A default-constructed Configuration holds the same values that reading a missing file gives.
    configuration::write(fresh, Configuration{});
    const QByteArray freshText = readText(fresh);
    QVERIFY(freshText.indexOf("[Sensore]") < freshText.indexOf("[Telescopio]"));
    QVERIFY(freshText.indexOf("Modello=TC-211") < freshText.indexOf("Binning=1"));
    QVERIFY(freshText.indexOf("Focale=1409") < freshText.indexOf("Apertura=400"));
}

void TestConfiguration::saveKeepsTheFileAsWritten_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // An edit in place keeps the key text before '=' and replaces everything after it, so "Modello
    // = Old" becomes "Modello =TC-211". Of duplicate keys only the last one changes (Focale=200,
    // not 100). Comment lines and lines without '=' stay as they are.
    QTest::newRow("duplicate keys, a line without '=', CRLF")
        << QByteArray("; my telescopes\r\n[Sensore]\r\nK=1\r\nK=2\r\nno equals sign\r\nModello = Old\r\n"
                      "Binning=3\r\n\r\n[Telescopio]\r\nFocale=100\r\nFocale=200\r\nApertura=50\r\n")
        << QByteArray("; my telescopes\r\n[Sensore]\r\nK=1\r\nK=2\r\nno equals sign\r\nModello =TC-211\r\n"
                      "Binning=1\r\n\r\n[Telescopio]\r\nFocale=100\r\nFocale=1409\r\nApertura=400\r\n");
    // A missing key goes after the last key line of its section, before the blank line. A missing
    // section is appended at the end with the file's CRLF line end, and a final line that lacks a
    // line end gets one first.
    QTest::newRow("missing keys go to the end of their section, missing sections to the end")
        << QByteArray("[Sensore]\r\nModello=Old\r\n\r\n[Other]\r\nX=1")
        << QByteArray("[Sensore]\r\nModello=TC-211\r\nBinning=1\r\n\r\n[Other]\r\nX=1\r\n"
                      "[Telescopio]\r\nFocale=1409\r\nApertura=400\r\n");
    QTest::newRow("UTF-8 signature kept")
        << QByteArray("\xEF\xBB\xBF[Telescopio]\nFocale=100\nApertura=50\n[Sensore]\nModello=A\nBinning=2\n")
        << QByteArray("\xEF\xBB\xBF[Telescopio]\nFocale=1409\nApertura=400\n[Sensore]\nModello=TC-211\nBinning=1\n");
    // A line opening with '[' but lacking ']' does not stop the sections after it from being
    // found.
    QTest::newRow("unclosed section header")
        << QByteArray("[Sensore]\nModello=Old\nBinning=2\n[Notes\nk=v\n[Telescopio]\nFocale=100\nApertura=50\n")
        << QByteArray("[Sensore]\nModello=TC-211\nBinning=1\n[Notes\nk=v\n[Telescopio]\nFocale=1409\nApertura=400\n");
    // No program section exists here, so Focale=7 under the unclosed header is left alone and both
    // sections are appended.
    QTest::newRow("unclosed section header before the program's keys")
        << QByteArray("[Notes\nk=v\nFocale=7\n")
        << QByteArray("[Notes\nk=v\nFocale=7\n[Sensore]\nModello=TC-211\nBinning=1\n[Telescopio]\nFocale=1409\n"
                      "Apertura=400\n");
    // Signature bytes at the start of a line do not hide the key or header after them, and they
    // stay in place.
    QTest::newRow("UTF-8 signatures inside the file")
        << QByteArray("[Sensore]\r\nModello=Old\r\n\xEF\xBB\xBF" "Binning=2\r\n\xEF\xBB\xBF[Telescopio]\r\nFocale=100\r\n"
                      "Apertura=50\r\n")
        << QByteArray("[Sensore]\r\nModello=TC-211\r\n\xEF\xBB\xBF" "Binning=1\r\n\xEF\xBB\xBF[Telescopio]\r\nFocale=1409\r\n"
                      "Apertura=400\r\n");
    // An empty "before" means no file exists at all; the new file is written with plain LF line
    // ends.
    QTest::newRow("new file") << QByteArray()
                              << QByteArray("[Sensore]\nModello=TC-211\nBinning=1\n[Telescopio]\nFocale=1409\n"
                                            "Apertura=400\n");
}

// Only the program's own four values change; the rest of the user's file,
// line ends included, stays byte for byte.
void TestConfiguration::saveKeepsTheFileAsWritten()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = before.isEmpty() ? dir.filePath("set.ini") : writeText(dir, before);
    configuration::write(path, Configuration{});
    QCOMPARE(readText(path), after);
    // Reading the saved file must give back the written focal length.
    QCOMPARE(configuration::read(path).focalLength, 1409.0);
}

void TestConfiguration::decimalSeparatorFollowsLocale()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("comma.ini");
    Configuration c;
    c.focalLength = 1409.5;
    // The number is written with the default locale's decimal separator, which is a comma under
    // German.
    QLocale::setDefault(QLocale(QLocale::German));
    configuration::write(path, c);
    QVERIFY(readText(path).contains("Focale=1409,5"));
    QCOMPARE(configuration::read(path).focalLength, 1409.5);

    // read back under a point locale the value is not a number: default
    QLocale::setDefault(QLocale::c());
    QCOMPARE(configuration::read(path).focalLength, 1409.0);
}

void TestConfiguration::unwritableFileRaisesNamingIt()
{
    QTemporaryDir dir;
    // The folder does not exist, so the file cannot be created and write must throw instead of
    // returning.
    const QString path = dir.filePath("missing-folder/set.ini");
    try {
        configuration::write(path, Configuration{});
        QFAIL("no error raised");
    } catch (const KorvaneError &e) {
        // The message must contain the file path; if it does not, the message itself is shown as
        // the failure text.
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
    }
}

// No application object is created, since these tests use no widgets or event loop.
QTEST_APPLESS_MAIN(TestConfiguration)
#include "tst_configuration.moc"
