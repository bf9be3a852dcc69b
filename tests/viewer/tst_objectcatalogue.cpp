/*
 * Tests the fixed-size binary object records and the Messier and NGC tables built from them: byte
 * offsets and round trips through encodeObjectRecord and decodeObjectRecord, loading messier.lst
 * and ngc.lst from a folder, and SearchObject, which fills coordinates and a two-line text for a
 * match. Each test function, and each data row, gets a fresh temporary folder from init, so
 * catalogue files written by one row are never seen by another. NGC matches go through a confirm
 * callback whose answers the tests script, while Messier matches must never call it. cleanup puts
 * the default locale back to C because questionFollowsLocale changes it, and the slew question's
 * number format follows the locale.
 */
#include "korvaneerror.h"
#include "objectcatalogue.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

class TestObjectCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recordLayoutAndRoundTrip();
    void loadCatalogues_data();
    void loadCatalogues();
    void messierSearch_data();
    void messierSearch();
    void unloadedMessierTableMatchesZero();
    void ngcSearch_data();
    void ngcSearch();
    void questionFollowsLocale_data();
    void questionFollowsLocale();

private:
    void writeRecords(const QString &name, int count);

    // Replaced in init before every run; assigning the new directory destroys the old one, and
    // QTemporaryDir removes its folder on destruction by default.
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// Sets only the fields the tests look at; anything else, such as filler, stays as a
// default-constructed ObjectRecord has it.
ObjectRecord object(qint32 number, const QString &designation, double ra, double dec,
                    const QString &lineOne = {}, const QString &lineTwo = {}, const QString &bracket = {})
{
    ObjectRecord o;
    o.Number = number;
    o.Designation = designation;
    o.RaHours = ra;
    o.DecDeg = dec;
    o.LineOneText = lineOne;
    o.LineTwoText = lineTwo;
    o.BracketText = bracket;
    return o;
}

// A Messier table numbered 1 to 110, M31 with its texts.
ObjectTables messierTables()
{
    ObjectTables tables;
    for (int i = 0; i < MessierCount; ++i)
        tables.MessierTable.set(i, object(i + 1, {}, i * 0.1, i * 0.5));
    // Numbers are i + 1, so M31 is index 30; the loop gives every other slot different
    // coordinates, so a wrong index would show up as the wrong RA and Dec in messierSearch.
    tables.MessierTable.set(30, object(31, {}, 0.712, 41.269, "Andromeda Galaxy (NGC 224)", "Galaxy in And",
                                     "mag 4.4, 178'"));
    return tables;
}

} // namespace

void TestObjectCatalogue::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestObjectCatalogue::cleanup()
{
    QLocale::setDefault(QLocale::c());
}

void TestObjectCatalogue::writeRecords(const QString &name, int count)
{
    // Record i carries number i + 1, designation i + 1 as text, RA 1.0 and Dec 2.0; loadCatalogues
    // reads these back to tell a loaded table from a zero-filled one, e.g. 110 Messier records end
    // with Number 110.
    QFile file(QDir(m_dir->path()).filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (int i = 0; i < count; ++i)
        file.write(encodeObjectRecord(object(i + 1, QString::number(i + 1), 1.0, 2.0)));
}

void TestObjectCatalogue::recordLayoutAndRoundTrip()
{
    // Every byte starts non-zero, so the bytes between and after the fields are ones the round
    // trip must carry through, not zeros it could simply rewrite.
    QByteArray raw(ObjectRecordSize, '\0');
    for (int i = 0; i < ObjectRecordSize; ++i)
        raw[i] = char(0x61 + i % 19);
    const qint32 number = 31;
    // Layout traced by the puts below: number at 0 in 4 bytes, then each text as a length byte and
    // its characters: designation from 4 with 10 characters of room, line one from 15 with 48,
    // line two from 64 with 24, bracket from 89 with 16; six filler bytes at 106, then RA at 112
    // and Dec at 120 as doubles.
    std::memcpy(raw.data(), &number, 4);
    const auto put = [&raw](int offset, const QByteArray &text) {
        raw[offset] = char(text.size());
        std::memcpy(raw.data() + offset + 1, text.constData(), text.size());
    };
    put(4, " 224 ");
    put(15, "Andromeda Galaxy");
    put(64, "Galaxy in And");
    put(89, "mag 4.4");
    const double ra = 0.712319, dec = -41.269056;
    std::memcpy(raw.data() + 112, &ra, 8);
    std::memcpy(raw.data() + 120, &dec, 8);

    const ObjectRecord o = decodeObjectRecord(raw.constData());
    QCOMPARE(o.Number, 31);
    QCOMPARE(o.Designation, QStringLiteral(" 224 "));
    QCOMPARE(o.LineOneText, QStringLiteral("Andromeda Galaxy"));
    QCOMPARE(o.LineTwoText, QStringLiteral("Galaxy in And"));
    QCOMPARE(o.BracketText, QStringLiteral("mag 4.4"));
    // The six bytes between the bracket's room and RA come back unchanged as filler.
    QCOMPARE(o.filler, raw.mid(106, 6));
    QCOMPARE(o.RaHours, ra);
    QCOMPARE(o.DecDeg, dec);
    // Re-encoding must give identical bytes, including the unused tail of each text's room, not
    // just equal fields.
    QCOMPARE(encodeObjectRecord(o), raw);

    // A new record: zeros around its fields, texts cut to their capacity.
    const QByteArray fresh = encodeObjectRecord(object(7, "12345678901", 1.5, 2.5, QString(60, u'x')));
    QCOMPARE(fresh.size(), ObjectRecordSize);
    // Number 7 comes out low byte first, the same layout the memcpy above gives 31.
    QCOMPARE(fresh.mid(0, 4), QByteArray("\x07\0\0\0", 4));
    // Eleven characters are cut to ten: length byte 0x0A, then the first ten.
    QCOMPARE(fresh.mid(4, 11), QByteArray("\x0A" "1234567890"));
    // Sixty x's are cut to line one's 48, so the length byte is 0x30 and all 49 bytes of the room
    // are used.
    QCOMPARE(fresh.mid(15, 49), QByteArray("\x30") + QByteArray(48, 'x'));
    QCOMPARE(fresh.mid(106, 6), QByteArray(6, '\0'));

    // A plain record with one stray byte right after a text or at the end of
    // a text's room reads back the same.
    const QByteArray plain = encodeObjectRecord(object(31, "224", 0.7, 41.3, "Andromeda", "Galaxy", "mag 4.4"));
    // Right after each text: 4 + 1 + 3 = 8 for "224", 15 + 1 + 9 = 25 for "Andromeda", 64 + 1 + 6
    // = 71 for "Galaxy", 89 + 1 + 7 = 97 for "mag 4.4"; the last byte of each room is 14, 63, 88
    // and 105.
    for (const int offset : {8, 14, 25, 63, 71, 88, 97, 105}) {
        QByteArray stray = plain;
        stray[offset] = 'x';
        QCOMPARE(encodeObjectRecord(decodeObjectRecord(stray.constData())), stray);
    }
}

void TestObjectCatalogue::loadCatalogues_data()
{
    QTest::addColumn<int>("messierRecords"); // -1: no file
    QTest::addColumn<int>("ngcRecords");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<bool>("messierLoaded");
    QTest::addColumn<bool>("ngcLoaded");
    QTest::newRow("both complete") << 110 << 8183 << false << true << true;
    // Records beyond the 110 and 8183 the tables hold are ignored rather than treated as an error.
    QTest::newRow("longer files, the rest not read") << 111 << 8190 << false << true << true;
    // messier.lst is read first; when it fails, ngc.lst stays unloaded even though it is complete.
    QTest::newRow("no messier.lst") << -1 << 8183 << true << false << false;
    QTest::newRow("short messier.lst") << 109 << 8183 << true << false << false;
    QTest::newRow("no ngc.lst") << 110 << -1 << true << true << false;
    // One record short of 8183 is already a failure.
    QTest::newRow("short ngc.lst") << 110 << 8182 << true << true << false;
}

void TestObjectCatalogue::loadCatalogues()
{
    QFETCH(int, messierRecords);
    QFETCH(int, ngcRecords);
    QFETCH(bool, throws);
    QFETCH(bool, messierLoaded);
    QFETCH(bool, ngcLoaded);
    if (messierRecords >= 0)
        writeRecords(QStringLiteral("messier.lst"), messierRecords);
    if (ngcRecords >= 0)
        writeRecords(QStringLiteral("ngc.lst"), ngcRecords);

    ObjectTables tables;
    QString error;
    try {
        // The tables are filled in place, so a throw leaves whatever was loaded before it.
        LoadObjectCatalogues(m_dir->path(), tables);
    } catch (const KorvaneError &e) {
        error = e.message();
    }
    // Only a thrown KorvaneError counts as failure, and its message must name the file that
    // failed: ngc.lst when Messier loaded, messier.lst otherwise.
    QCOMPARE(!error.isEmpty(), throws);
    if (throws)
        QVERIFY2(error.contains(messierLoaded ? QLatin1String("ngc.lst") : QLatin1String("messier.lst")),
                 qPrintable(error));
    QCOMPARE(tables.MessierTable.size(), MessierCount);
    QCOMPARE(tables.NgcTable.size(), NgcCount);
    // Loaded tables end with the last record's number; zero-filled ones hold 0.
    QCOMPARE(tables.MessierTable.last().Number, messierLoaded ? MessierCount : 0);
    // RaHours 1.0 is what writeRecords stored; a table that was not loaded keeps 0.
    QCOMPARE(tables.MessierTable.first().RaHours, messierLoaded ? 1.0 : 0.0);
    QCOMPARE(tables.NgcTable.last().Designation, ngcLoaded ? QString::number(NgcCount) : QString());
    QCOMPARE(tables.NgcTable.first().DecDeg, ngcLoaded ? 2.0 : 0.0);
}

void TestObjectCatalogue::messierSearch_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::newRow("M31") << "Messier" << "M31" << true;
    QTest::newRow("m31") << "Messier" << "m31" << true;
    QTest::newRow("blanks around and inside") << "Messier" << "  m 31  " << true;
    // These rows record the accepted forms: an extra M and a bare number find M31, while a leading
    // zero does not.
    QTest::newRow("MM31") << "Messier" << "MM31" << true;
    QTest::newRow("bare number") << "Messier" << "31" << true;
    QTest::newRow("leading zero") << "Messier" << "M031" << false;
    QTest::newRow("empty") << "Messier" << "" << false;
    QTest::newRow("only M") << "Messier" << "M" << false;
    // The catalogue argument is matched exactly: "messier" and "IC" find nothing, even for M31.
    QTest::newRow("catalogue name is case-sensitive") << "messier" << "M31" << false;
    QTest::newRow("other catalogue") << "IC" << "M31" << false;
}

void TestObjectCatalogue::messierSearch()
{
    QFETCH(QString, catalogue);
    QFETCH(QString, text);
    QFETCH(bool, found);
    const ObjectTables tables = messierTables();
    double ra = -1, dec = -1;
    // Sentinel values show that a miss writes neither the coordinates nor the object.
    FoundObjectData object{-1, -1, QStringLiteral("before")};
    int questions = 0;
    // Counts calls; Messier lookups must not ask, so the count stays 0 whether or not a match is
    // found.
    const auto confirm = [&questions](const QString &) { ++questions; return true; };
    QCOMPARE(SearchObject(tables, catalogue, text, confirm, ra, dec, object), found);
    QCOMPARE(questions, 0);
    if (found) {
        QCOMPARE(ra, 0.712);
        QCOMPARE(dec, 41.269);
        QCOMPARE(object.RaHours, 0.712);
        QCOMPARE(object.DecDeg, 41.269);
        // The text is "M " + number + " " + line one, then CRLF, then line two + " (" + bracket +
        // ")".
        QCOMPARE(object.Text, QStringLiteral("M 31 Andromeda Galaxy (NGC 224)\r\nGalaxy in And (mag 4.4, 178')"));
    } else {
        QCOMPARE(ra, -1.0);
        QCOMPARE(dec, -1.0);
        QCOMPARE(object.Text, QStringLiteral("before"));
    }
}

void TestObjectCatalogue::unloadedMessierTableMatchesZero()
{
    // Default-constructed tables hold zero records, so Messier number 0 exists and "0" finds it,
    // with RA and Dec 0.
    const ObjectTables unloaded;
    double ra = -1, dec = -1;
    FoundObjectData object;
    QVERIFY(SearchObject(unloaded, QStringLiteral("Messier"), QStringLiteral("0"),
                         [](const QString &) { return true; }, ra, dec, object));
    QCOMPARE(ra, 0.0);
    QCOMPARE(dec, 0.0);
    // Empty texts still keep their frame: "M 0 ", CRLF, " ()".
    QCOMPARE(object.Text, QStringLiteral("M 0 \r\n ()"));
}

void TestObjectCatalogue::ngcSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("acceptedIndex"); // -1: nothing found
    QTest::newRow("OK") << "224" << QList<bool>{true} << 1 << 1;
    QTest::newRow("Cancel") << "224" << QList<bool>{false} << 1 << -1;
    QTest::newRow("prefix is not removed") << "NGC224" << QList<bool>{} << 0 << -1;
    QTest::newRow("blanks around the text") << " 224 " << QList<bool>{true} << 1 << 1;
    // Typed text is compared upper-cased against the designation as stored: "61a" finds "61A",
    // while "61b" finds nothing because the stored "61b" is lower case.
    QTest::newRow("lower-case text, upper-case designation") << "61a" << QList<bool>{true} << 1 << 2;
    QTest::newRow("lower-case designation never matches") << "61b" << QList<bool>{} << 0 << -1;
    // Every match is asked about in table order; the last one accepted wins (index 5 when both
    // are), and a cancelled one is skipped.
    QTest::newRow("both duplicates accepted: the last counts") << "7000" << QList<bool>{true, true} << 2 << 5;
    QTest::newRow("second duplicate cancelled") << "7000" << QList<bool>{true, false} << 2 << 4;
    QTest::newRow("first duplicate cancelled") << "7000" << QList<bool>{false, true} << 2 << 5;
    QTest::newRow("empty text asks nothing") << "" << QList<bool>{} << 0 << -1;
}

void TestObjectCatalogue::ngcSearch()
{
    QFETCH(QString, text);
    QFETCH(QList<bool>, answers);
    QFETCH(int, questions);
    QFETCH(int, acceptedIndex);

    ObjectTables tables; // the rest stays empty: padding, never asked about
    tables.NgcTable.set(0, object(1, "1", 0.12, 27.7));
    // Stored with blanks around it, yet "224" and " 224 " both find it.
    tables.NgcTable.set(1, object(224, " 224 ", 0.712319, 41.269056, "Andromeda Galaxy (M 31)", "Galaxy in And",
                                "mag 4.4, 178'"));
    tables.NgcTable.set(2, object(61, "61A", 0.27, -6.32));
    tables.NgcTable.set(3, object(61, "61b", 0.28, -6.33));
    tables.NgcTable.set(4, object(7000, "7000", 20.98, 44.3, "North America Nebula"));
    tables.NgcTable.set(5, object(7000, "7000", 20.99, 44.4, "Second record"));

    QStringList asked;
    const auto confirm = [&](const QString &question) {
        asked << question;
        // Questions beyond the scripted answers count as Cancel.
        return answers.value(asked.size() - 1, false);
    };
    double ra = -1, dec = -1;
    FoundObjectData object{-1, -1, QStringLiteral("before")};
    const bool found = SearchObject(tables, QStringLiteral("NGC"), text, confirm, ra, dec, object);
    QCOMPARE(asked.size(), questions);
    QCOMPARE(found, acceptedIndex >= 0);
    if (acceptedIndex < 0) {
        QCOMPARE(ra, -1.0);
        QCOMPARE(object.Text, QStringLiteral("before"));
        return;
    }
    const ObjectRecord accepted = tables.NgcTable.at(acceptedIndex);
    QCOMPARE(ra, accepted.RaHours);
    QCOMPARE(dec, accepted.DecDeg);
    QCOMPARE(object.RaHours, accepted.RaHours);
    QCOMPARE(object.DecDeg, accepted.DecDeg);
    // The found text uses the trimmed designation, while the question below shows it as stored,
    // "NGC  224 ".
    QCOMPARE(object.Text, QStringLiteral("NGC ") + accepted.Designation.trimmed() + u' ' + accepted.LineOneText
                              + QStringLiteral("\r\n") + accepted.LineTwoText + QStringLiteral(" (")
                              + accepted.BracketText + u')');
    if (text == QLatin1String("224")) {
        // The question is a header, "NGC " + designation, line two with its bracket, line one, a
        // blank line, then RA 0.712319 and Dec 41.269056 rounded to three decimals.
        QCOMPARE(asked.first(), QStringLiteral("Found Object:\r\nNGC  224 \r\nGalaxy in And (mag 4.4, 178')\r\n"
                                               "Andromeda Galaxy (M 31)\r\n\r\nSlew to RA 0.712 Dec 41.269 ?"));
        QCOMPARE(object.Text, QStringLiteral("NGC 224 Andromeda Galaxy (M 31)\r\nGalaxy in And (mag 4.4, 178')"));
    }
}

void TestObjectCatalogue::questionFollowsLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("slew");
    // -5.389667 rounds to -5.390 and keeps its trailing zero; only the decimal separator changes
    // with the default locale.
    QTest::newRow("point") << QLocale(QLocale::English, QLocale::UnitedStates) << "Slew to RA 5.588 Dec -5.390 ?";
    QTest::newRow("comma") << QLocale(QLocale::Italian, QLocale::Italy) << "Slew to RA 5,588 Dec -5,390 ?";
}

void TestObjectCatalogue::questionFollowsLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, slew);
    QLocale::setDefault(locale);
    // Calls ngcQuestionText directly, with no search and no tables.
    const QString question = ngcQuestionText(object(1976, "1976", 5.587911, -5.389667, "Orion Nebula (M 42)",
                                                    "Nebula in Ori", "mag 4.0, 90'"));
    QCOMPARE(question, QStringLiteral("Found Object:\r\nNGC 1976\r\nNebula in Ori (mag 4.0, 90')\r\n"
                                      "Orion Nebula (M 42)\r\n\r\n")
                           + slew);
}

QTEST_APPLESS_MAIN(TestObjectCatalogue)
#include "tst_objectcatalogue.moc"
