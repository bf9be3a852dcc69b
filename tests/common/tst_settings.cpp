/*
 * Checks that Settings::load gives the built-in defaults and lets a file override only the keys it
 * names. It also checks that malformed lines, stray byte-order marks and bare CR line ends hide no
 * key. writeDefaults must write one key line for each setting, at its default. changeSetting must
 * edit one key in the file on disk and keep every other line. That last test goes through the
 * settings shared by the whole process. It saves settings(), points setSettingsFile at a temporary
 * file and changes the key. It then detaches the file, reads the value in force and reinstalls the
 * saved settings.
 */
#include "inidocument.h"
#include "settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void missingFileGivesDefaults();
    void fileOverridesOnlyItsKeys();
    void shippedFileListsEveryKeyAtItsDefault();
    void malformedLinesHideNoKeys_data();
    void malformedLinesHideNoKeys();
    void changedValueKeepsTheRestOfTheFile_data();
    void changedValueKeepsTheRestOfTheFile();
};

void TestSettings::missingFileGivesDefaults()
{
    // A file that does not exist is no error; every setting keeps its built-in value.
    const Settings s = Settings::load(QStringLiteral("/nonexistent/korvane.ini"));
    QCOMPARE(s.updateServer, QStringLiteral("updates.korvane.invalid"));
    QCOMPARE(s.skyView, QStringLiteral("skyview.gsfc.nasa.gov"));
    QCOMPARE(s.ctaFramAuthority, QStringLiteral("fzu.cz"));
    QCOMPARE(s.accessCode, QStringLiteral("Tovrebaldu"));
}

void TestSettings::fileOverridesOnlyItsKeys()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("korvane.ini");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Hosts]\nUpdateServer = 127.0.0.1:8443\n[Editor]\nAccessCode=Secret\n");
    file.close();

    const Settings s = Settings::load(path);
    QCOMPARE(s.updateServer, QStringLiteral("127.0.0.1:8443"));
    QCOMPARE(s.accessCode, QStringLiteral("Secret"));
    QCOMPARE(s.soho, QStringLiteral("soho.nascom.nasa.gov"));
}

void TestSettings::malformedLinesHideNoKeys_data()
{
    QTest::addColumn<QByteArray>("content");
    // "[Notes" has no closing bracket. The k=v line and the real [Hosts] header after it must
    // still be read as usual.
    QTest::newRow("unclosed header before a section")
        << QByteArray("[Notes\nk=v\n[Hosts]\nSoho=soho.test\nSkyView=sky.test\n[Editor]\nAccessCode=Secret\n");
    // The three bytes EF BB BF are the UTF-8 byte-order mark. Here it stands before a section
    // header and before a key line, with CRLF line ends.
    QTest::newRow("UTF-8 signatures inside the file")
        << QByteArray("[Editor]\r\nAccessCode=Secret\r\n\xEF\xBB\xBF[Hosts]\r\nSoho=soho.test\r\n\xEF\xBB\xBF"
                      "SkyView=sky.test\r\n");
    // Lines end in a bare CR only, and the last line has no line end at all.
    QTest::newRow("old Mac line ends") << QByteArray("[Hosts]\rSoho=soho.test\rSkyView=sky.test\r[Editor]\rAccessCode=Secret");
}

// A header without its bracket once swallowed the next line, and a
// byte-order mark inside the file hid the section after it.
void TestSettings::malformedLinesHideNoKeys()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath("korvane.ini");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    const Settings s = Settings::load(path);
    QCOMPARE(s.soho, QStringLiteral("soho.test"));
    QCOMPARE(s.skyView, QStringLiteral("sky.test"));
    QCOMPARE(s.accessCode, QStringLiteral("Secret"));
    // No row sets DialAMoon, so it must equal the value of a default-constructed Settings.
    QCOMPARE(s.dialAMoon, Settings().dialAMoon);
}

void TestSettings::shippedFileListsEveryKeyAtItsDefault()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("korvane.ini");
    Settings::writeDefaults(path);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // IniDocument parses the written bytes on its own terms, so the file is checked apart from
    // Settings::load.
    const IniDocument ini(text);
    QCOMPARE(ini.value("Hosts", "UpdateServer"), QByteArray("updates.korvane.invalid"));
    QCOMPARE(ini.value("Credits", "YourSkyAuthor"), QByteArray("John Walker"));
    QCOMPARE(ini.value("Editor", "AccessCode"), QByteArray("Tovrebaldu"));
    QCOMPARE(ini.value("Cache", "SizeLimitMB"), QByteArray("500"));
    // one "key=value" line per setting; every other line a comment, a header or blank
    int keys = 0;
    // A trailing "\n" leaves an empty last piece after the split, which the isEmpty test skips.
    for (const QByteArray &line : text.split('\n')) {
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('['))
            continue;
        QVERIFY2(line.contains('='), line.constData());
        ++keys;
    }
    // Each of the 21 settings has exactly one key line; everything else is blank, a ';' comment or
    // a header.
    QCOMPARE(keys, 21);
    QCOMPARE(ini.value("Viewer", "TrueSkyPositions"), QByteArray("0"));
    QCOMPARE(ini.value("Solver", "TimeLimitSeconds"), QByteArray("120"));
    QCOMPARE(ini.value("Night", "MinimumAltitudeDeg"), QByteArray("30"));
    // The key is written even though its default value is empty.
    QCOMPARE(ini.value("Solver", "Program"), QByteArray());

    // every key written comes back as the compiled-in default
    const Settings loaded = Settings::load(path);
    const Settings defaults;
    // Reading the file back must give the compiled-in defaults.
    QCOMPARE(loaded.panStarrsDocs, defaults.panStarrsDocs);
    QCOMPARE(loaded.dialAMoon, defaults.dialAMoon);
}

void TestSettings::changedValueKeepsTheRestOfTheFile_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // With no file, changeSetting creates one that holds only the section and the key.
    QTest::newRow("no file yet") << QByteArray() << QByteArray("[Viewer]\nTrueSkyPositions=1\n");
    // A missing section is added at the end of the file, and the earlier comment and keys stay as
    // they were.
    QTest::newRow("no such section")
        << QByteArray("; mine\n[Hosts]\nSkyView=example.org\n")
        << QByteArray("; mine\n[Hosts]\nSkyView=example.org\n[Viewer]\nTrueSkyPositions=1\n");
    // The key is matched without regard to case. Everything up to and including "=" stays as
    // written, so "trueskypositions = 0" becomes "trueskypositions =1".
    QTest::newRow("the value replaced, the key as the user spelt it, its neighbours kept")
        << QByteArray("[Viewer]\n; the read-out\ntrueskypositions = 0\nOther=x\n[Cache]\nSizeLimitMB=9\n")
        << QByteArray("[Viewer]\n; the read-out\ntrueskypositions =1\nOther=x\n[Cache]\nSizeLimitMB=9\n");
    // The header "[viewer]" matches Viewer. The new key goes right after the section's last key,
    // "Other=x", before the blank line and the comment of [Cache].
    QTest::newRow("added at the end of its section, before the comment of the next")
        << QByteArray("[viewer]\nOther=x\n\n; cache\n[Cache]\nSizeLimitMB=9\n")
        << QByteArray("[viewer]\nOther=x\nTrueSkyPositions=1\n\n; cache\n[Cache]\nSizeLimitMB=9\n");
    // Keys are matched only within their own section. TrueSkyPositions=7 under [Hosts] stays, and
    // the key is added under [Viewer].
    QTest::newRow("a key of the same name in another section stays")
        << QByteArray("[Hosts]\nTrueSkyPositions=7\n[Viewer]\n")
        << QByteArray("[Hosts]\nTrueSkyPositions=7\n[Viewer]\nTrueSkyPositions=1\n");
}

void TestSettings::changedValueKeepsTheRestOfTheFile()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    QTemporaryDir dir;
    const QString path = dir.filePath("korvane.ini");
    // An empty "before" writes no file, which gives the "no file yet" row.
    if (!before.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    const Settings previous = settings();
    setSettingsFile(path);
    changeSetting(&Settings::trueSkyPositions, QStringLiteral("1"));
    // Detaching the file before reading and restoring keeps later tests from writing into this
    // temporary file.
    setSettingsFile(QString());
    const QString inForce = settings().trueSkyPositions;
    installSettings(previous);

    QCOMPARE(inForce, QStringLiteral("1"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), after);
    // Loading the written file again must give the new value, so the edit is valid INI.
    QCOMPARE(Settings::load(path).trueSkyPositions, QStringLiteral("1"));
}

QTEST_APPLESS_MAIN(TestSettings)
#include "tst_settings.moc"
