/*
 * Tests IniDocument on bytes as users hand-edit them: value lookup, a byte-for-byte content()
 * round trip, and setValue and removeValue touching only the lines they must. Expected lookups are
 * std::optional<QByteArray>, so a missing entry (std::nullopt) stays apart from an entry whose
 * value is empty. The rows pin these rules: names fold ASCII letter case only, blanks and tabs are
 * trimmed, and the last matching key in any same-named section wins. A ';' or '#' opens a comment
 * only as a line's first non-blank. CR, LF and CR LF all end lines, and byte-order marks before
 * headers and keys are skipped.
 */
#include "inidocument.h"

#include <QTest>

#include <optional>

// The INI reader of korvane.ini and the configuration files, on files as
// users edit them by hand.
class TestIniDocument : public QObject
{
    Q_OBJECT

private slots:
    void readsHandEditedFiles_data();
    void readsHandEditedFiles();
    void untouchedFileComesBackByteForByte_data();
    void untouchedFileComesBackByteForByte();
    void setValueChangesOnlyItsLine_data();
    void setValueChangesOnlyItsLine();
    void removeValueTakesOnlyItsLines_data();
    void removeValueTakesOnlyItsLines();
};

using Value = std::optional<QByteArray>;
// Registers the optional type so it can be a QTest column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Value)

void TestIniDocument::readsHandEditedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<Value>("expected");

    const Value none;
    // The lambda's content parameter is a QByteArray; a string literal converted to it ends at its
    // first NUL, which is why the NUL row below passes its content with an explicit length.
    auto row = [](const char *name, const QByteArray &content, const char *section, const char *key,
                  const Value &expected) {
        QTest::newRow(name) << content << QByteArray(section) << QByteArray(key) << expected;
    };

    row("plain", "[Hosts]\nSoho=soho.test\n", "Hosts", "Soho", "soho.test");
    row("names ignore ASCII letter case", "[hosts]\nSOHO=soho.test\n", "Hosts", "Soho", "soho.test");
    row("blanks and tabs around names and values", " [ Hosts ] \n\t Soho \t=  soho test \t\n", "Hosts", "Soho",
        "soho test");
    // Form feed and vertical tab are not trimmed, so neither line's key is "k".
    row("only blanks and tabs are trimmed", "[A]\n\fk=1\n\vk=2\n", "A", "k", none);
    row("a value holding '='", "[A]\nk=x=y\n", "A", "k", "x=y");
    row("an empty value is a value", "[A]\nk=\n", "A", "k", QByteArray());
    row("the last of two keys counts", "[A]\nk=1\nk=2\n", "A", "k", "2");
    // [A] and [a] are one section, and its last k, written after [B], gives "2".
    row("sections of one name count as one", "[A]\nk=1\n[B]\nk=3\n[a]\nk=2\n", "A", "k", "2");
    row("a key of a repeated section is still found", "[A]\nk=1\n[B]\n[A]\nj=2\n", "A", "k", "1");
    row("a key of another section is not found", "[A]\nk=1\n[B]\n", "B", "k", none);
    row("keys before any header belong to no section", "k=0\n[A]\n", "", "k", "0");
    row("comment lines", "[A]\n;k=1\n#k=2\n  ; k=3\n", "A", "k", none);
    row("a comment in a value stays in it", "[A]\nk=1 ; one\n", "A", "k", "1 ; one");
    row("a line without '=' is no entry", "[A]\nk\nk 1\n", "A", "k", none);
    row("text after the closing bracket", "[A] ; mine\nk=1\n", "A", "k", "1");
    row("an unclosed header names its section", "[Notes\nk=v\n", "Notes", "k", "v");
    // The unclosed "[Notes" still opens a new section, so k=2 belongs to Notes and A keeps 1.
    row("an unclosed header ends the section before it", "[A]\nk=1\n[Notes\nk=2\n", "A", "k", "1");
    row("a byte-order mark starting the file", "\xEF\xBB\xBF[A]\nk=1\n", "A", "k", "1");
    row("a byte-order mark starting a header", "[B]\nk=0\n\xEF\xBB\xBF[A]\nk=1\n", "A", "k", "1");
    row("a byte-order mark starting an entry", "[A]\n\xEF\xBB\xBFk=1\n", "A", "k", "1");
    row("two marks and blanks before a header", "[B]\n \xEF\xBB\xBF \xEF\xBB\xBF[A]\nk=1\n", "A", "k", "1");
    row("a byte-order mark inside a value is text", "[A]\nk=\xEF\xBB\xBFv\n", "A", "k", "\xEF\xBB\xBFv");
    row("CR LF line ends", "[A]\r\nk=1\r\n", "A", "k", "1");
    row("lone CR line ends", "[A]\rk=1\rj=2", "A", "k", "1");
    row("mixed line ends", "[B]\r\nk=0\n[A]\rk=1\r\n", "A", "k", "1");
    row("no line end after the last value", "[A]\nk=1", "A", "k", "1");
    row("Windows-1252 bytes as written", "[Sensore]\nModello=EOS \xB5\n", "Sensore", "Modello", "EOS \xB5");
    row("UTF-8 bytes as written", "[Editor]\nAccessCode=Gr\xC3\xBC\xC3\x9F\n", "Editor", "AccessCode",
        "Gr\xC3\xBC\xC3\x9F");
    // The length 12 counts "[A]\n" (4), "x=" (2), the NUL (1), "\n" (1) and "k=1\n" (4), so the
    // bytes after the NUL are kept.
    row("a NUL byte ends neither a line nor the file", QByteArray("[A]\nx=\0\nk=1\n", 12), "A", "k", "1");
    row("only ASCII letters fold", "[A]\n\xC4=1\n", "A", "\xE4", none); // Windows-1252 capital and small a-umlaut
}

void TestIniDocument::readsHandEditedFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(Value, expected);
    QCOMPARE(IniDocument(content).value(section, key), expected);
}

void TestIniDocument::untouchedFileComesBackByteForByte_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("mixed line ends, no final line end") << QByteArray("[A]\r\nk=1\n\rj=2\r\r\nlast");
    QTest::newRow("byte-order marks, comments, stray lines")
        << QByteArray("\xEF\xBB\xBF; mine\n[Notes\n\xEF\xBB\xBF[A]\nno equals sign\n\t k = 1 \n");
    // An explicit length keeps the bytes past the embedded NULs.
    QTest::newRow("NUL bytes") << QByteArray("[A]\0\nk=\0\n", 10);
}

// Nothing is rewritten for being read: the user's file stays as written.
void TestIniDocument::untouchedFileComesBackByteForByte()
{
    QFETCH(QByteArray, content);
    QCOMPARE(IniDocument(content).content(), content);
}

void TestIniDocument::setValueChangesOnlyItsLine_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // "K = 2" is the last k of A, so it alone changes: the text after its '=' is replaced, leaving
    // "K =", while "k=1 " and B's k stay as they were.
    QTest::newRow("the key that counts changes")
        << QByteArray("[A]\r\nk=1 \r\n; note\r\nK = 2\r\n[B]\r\nk=3\r\n")
        << QByteArray("[A]\r\nk=1 \r\n; note\r\nK =new\r\n[B]\r\nk=3\r\n");
    // The last section named A is [a], so the new line follows its last entry j=3 and comes before
    // the blank line.
    QTest::newRow("a missing key goes after the last line of the last section of that name")
        << QByteArray("[A]\nj=1\n\n[B]\nj=2\n[a]\nj=3\n\n[C]\n")
        << QByteArray("[A]\nj=1\n\n[B]\nj=2\n[a]\nj=3\nk=new\n\n[C]\n");
    QTest::newRow("a missing key goes before the comment heading the next section")
        << QByteArray("[A]\nj=1\n; j: the first\n\n; section B\n[B]\n")
        << QByteArray("[A]\nj=1\nk=new\n; j: the first\n\n; section B\n[B]\n");
    // With no line end after "j=1", one is added first, and the new header and key use the CR LF
    // already in the file.
    QTest::newRow("a missing section goes to the end, in the file's line ends")
        << QByteArray("[B]\r\nj=1") << QByteArray("[B]\r\nj=1\r\n[A]\r\nk=new\r\n");
    QTest::newRow("under an unclosed header of that name")
        << QByteArray("[A\nj=1\n[B]\n") << QByteArray("[A\nj=1\nk=new\n[B]\n");
    QTest::newRow("the file's byte-order mark stays")
        << QByteArray("\xEF\xBB\xBF[A]\nk=1\n") << QByteArray("\xEF\xBB\xBF[A]\nk=new\n");
    QTest::newRow("a byte-order mark starting the key's line stays")
        << QByteArray("[A]\n\xEF\xBB\xBFk=1\n") << QByteArray("[A]\n\xEF\xBB\xBFk=new\n");
    // With no line end in the file to follow, LF is used.
    QTest::newRow("an empty file") << QByteArray() << QByteArray("[A]\nk=new\n");
}

void TestIniDocument::setValueChangesOnlyItsLine()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    IniDocument ini(before);
    ini.setValue("A", "k", "new");
    QCOMPARE(ini.content(), after);
    QCOMPARE(ini.value("A", "k"), QByteArray("new"));
}

void TestIniDocument::removeValueTakesOnlyItsLines_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // Removal drops k=1 and "K = 2" in [A] and k=4 in [a], each with its line end; the comment and
    // B's k stay.
    QTest::newRow("every line of the key, in every section of that name, whatever its case")
        << QByteArray("[A]\r\nk=1\r\n; note\r\nK = 2\r\n[B]\r\nk=3\r\n[a]\r\nk=4\r\nj=5")
        << QByteArray("[A]\r\n; note\r\n[B]\r\nk=3\r\n[a]\r\nj=5");
    // The line end before "k=2" stays, so the file still ends with "j=1\n".
    QTest::newRow("the last line, without its line end")
        << QByteArray("[A]\nj=1\nk=2") << QByteArray("[A]\nj=1\n");
    // Neither the commented "; k=1", nor "kk", nor the k in [B] is key k of section A.
    QTest::newRow("a missing key changes nothing") << QByteArray("; k=1\n[A]\nkk=2\n[B]\nk=3\n")
                                                   << QByteArray("; k=1\n[A]\nkk=2\n[B]\nk=3\n");
}

void TestIniDocument::removeValueTakesOnlyItsLines()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    IniDocument ini(before);
    ini.removeValue("A", "k");
    QCOMPARE(ini.content(), after);
    QVERIFY(!ini.value("A", "k"));
}

QTEST_APPLESS_MAIN(TestIniDocument)
#include "tst_inidocument.moc"
