/*
 * Checks the windows1252 codec in both directions: a round trip of bytes, known code-page
 * characters, and characters the code page lacks.
 */
#include "windows1252.h"

#include <QTest>

// The one codec of the binary data files' text, both directions.
class TestWindows1252 : public QObject
{
    Q_OBJECT

private slots:
    void everyByteSurvivesARoundTrip();
    void windows1252Characters();
};

void TestWindows1252::everyByteSurvivesARoundTrip()
{
    QByteArray all;
    // Bytes 1 to 255 are used; byte 0 is left out.
    for (int b = 1; b < 256; ++b)
        all.append(char(b));
    QCOMPARE(windows1252::encode(windows1252::decode(all)), all);
}

void TestWindows1252::windows1252Characters()
{
    // Bytes in the 0x80 to 0x9F range decode to the code page's own characters, such as the euro
    // sign and the curly quote, not to control codes.
    QCOMPARE(windows1252::decode("\x80\x93\xB5\xE9"), QString::fromUtf8("€“µé"));
    QCOMPARE(windows1252::encode(QString::fromUtf8("€µ")), QByteArray("\x80\xB5"));
    // Each character outside the code page becomes one "?". The emoji is two UTF-16 units, yet it
    // still gives a single "?".
    QCOMPARE(windows1252::encode(QString::fromUtf8("a\u4E2Db\U0001F600")), QByteArray("a?b?"));
}

QTEST_APPLESS_MAIN(TestWindows1252)
#include "tst_windows1252.moc"
