/*
 * Checks the 616-byte sensor record and the sensor file built from such records. sensorrecord
 * encodes and decodes one record, and the record layout, the survival of every byte no field
 * shows, and cut texts are checked byte by byte. sensorfile reads whole records and drops a short
 * tail. Its errors arrive as KorvaneError naming the path. A write that fails part-way leaves the
 * previous file and no leftovers. CompareSensors ordering and the database shipped with the
 * program are checked too.
 */
#include "korvaneerror.h"
#include "sensorfile.h"
#include "sensorfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "filesizelimit.h"

#include <QDir>

#include <cstring>

class TestSensorFile : public QObject
{
    Q_OBJECT

private slots:
    void recordLayout();
    void reservedBytesSurviveRewrite();
    void oneStrayByteSurvivesRewrite_data();
    void oneStrayByteSurvivesRewrite();
    void incompleteTailIgnored();
    void missingFileNamesFileAndReason();
    void failedWriteKeepsPreviousFile();
    void compareSensors_data();
    void compareSensors();
    void shippedDatabaseIsCompleteAndSorted();
};

namespace {

// A missing or unreadable file reads as empty.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates or truncates the file with exactly the given bytes.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

void TestSensorFile::recordLayout()
{
    sensore s = makeSensor(QStringLiteral("Panasonic"), QStringLiteral("MN34230"), 4656, 3520, 3.8, 3.75,
                           QStringLiteral("CMOS 4/3in"));
    s.usato = QString::fromUtf8("ZWO ASI1600 µ");
    const QByteArray r = sensorrecord::encode(s);
    // The layout shown here: a length byte and room for 10 characters from byte 0, the model's
    // length byte at 11, pixel counts as 4-byte integers at 28 and 32, pixel sizes as doubles at
    // 40 and 48, the characteristics at 120 and the cameras text at 157.
    QCOMPARE(r.size(), 616);
    QCOMPARE(r.mid(0, 10), QByteArray("\x09Panasonic"));
    QCOMPARE(r.mid(11, 8), QByteArray("\x07MN34230"));
    QCOMPARE(r.mid(28, 4), QByteArray("\x30\x12\x00\x00", 4)); // 4656 little-endian
    QCOMPARE(r.mid(32, 4), QByteArray("\xC0\x0D\x00\x00", 4)); // 3520
    double x, y;
    std::memcpy(&x, r.constData() + 40, 8);
    std::memcpy(&y, r.constData() + 48, 8);
    QCOMPARE(x, 3.8);
    QCOMPARE(y, 3.75);
    // The length byte 10 is written as a separate literal, so the following letter is not read as
    // part of the escape.
    QCOMPARE(r.mid(120, 11), QByteArray("\x0A" "CMOS 4/3in"));
    // 13 characters take 13 bytes, and µ is stored as one byte.
    QCOMPARE(r.mid(157, 14), QByteArray("\x0DZWO ASI1600 \xB5"));
    // a new record is zero outside its written text
    QCOMPARE(r.mid(36, 4), QByteArray(4, '\0'));
    QCOMPARE(r.mid(56, 64), QByteArray(64, '\0'));
    QCOMPARE(r.mid(413), QByteArray(616 - 413, '\0'));
    QCOMPARE(sensorrecord::decode(r.constData()).usato, s.usato);
}

void TestSensorFile::reservedBytesSurviveRewrite()
{
    QByteArray original(616, '\0');
    for (int i = 0; i < 616; ++i)
        original[i] = char(i * 7 + 3);
    // valid texts, the rest (gap, reserved fields, bytes after texts) noise
    original[0] = 3;
    original[11] = 2;
    original[120] = 4;
    original[157] = 1;
    const sensore s = sensorrecord::decode(original.constData());
    QCOMPARE(sensorrecord::encode(s), original);

    QTemporaryDir dir;
    const QString path = dir.filePath("sensor.lst");
    // A file of two records is the two encoded records back to back.
    sensorfile::write(path, {s, s});
    QCOMPARE(fileBytes(path), original + original);
}

// A plain record (texts, numbers, zeros elsewhere) with one byte changed at
// the edges of what the fields show: every such record reads back the same.
void TestSensorFile::oneStrayByteSurvivesRewrite_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<char>("value");
    QTest::addColumn<char>("rewritten");

    // Writing the length byte of "ZWO" with its own value leaves the record unchanged.
    QTest::newRow("plain record") << 0 << char(3) << char(3);
    QTest::newRow("after manufacturer text") << 4 << 'x' << 'x';
    QTest::newRow("last byte of manufacturer room") << 10 << 'x' << 'x';
    QTest::newRow("after model text") << 14 << 'x' << 'x';
    QTest::newRow("last byte of model room") << 27 << 'x' << 'x';
    QTest::newRow("alignment gap") << 36 << 'x' << 'x';
    QTest::newRow("end of alignment gap") << 39 << 'x' << 'x';
    QTest::newRow("first reserved byte") << 56 << 'x' << 'x';
    QTest::newRow("last reserved byte") << 119 << 'x' << 'x';
    QTest::newRow("after characteristics text") << 125 << 'x' << 'x';
    QTest::newRow("last byte of characteristics room") << 156 << 'x' << 'x';
    QTest::newRow("after cameras text") << 161 << 'x' << 'x';
    QTest::newRow("first byte past the texts") << 413 << 'x' << 'x';
    QTest::newRow("last byte of the record") << 615 << 'x' << 'x';
    // A length past the room reads as a text cut to the room, and is
    // written back as that; the bytes after the text all stay.
    QTest::newRow("manufacturer longer than its room") << 0 << char(11) << char(10);
    QTest::newRow("characteristics longer than their room") << 120 << char(37) << char(36);
}

void TestSensorFile::oneStrayByteSurvivesRewrite()
{
    QFETCH(int, offset);
    QFETCH(char, value);
    QFETCH(char, rewritten);

    sensore plain;
    plain.produtt = QStringLiteral("ZWO");
    plain.modello = QStringLiteral("A1");
    plain.numpx = 4656;
    plain.numpy = 3520;
    plain.micpx = 3.8;
    plain.micpy = 3.8;
    plain.caratt = QStringLiteral("CMOS");
    plain.usato = QStringLiteral("ASI");
    QByteArray record = sensorrecord::encode(plain);
    record[offset] = value;

    const sensore read = sensorrecord::decode(record.constData());
    // The expected record holds the value that is written back, which differs from the poked value
    // only when the length was cut.
    record[offset] = rewritten;
    QCOMPARE(sensorrecord::encode(read), record);
    QTemporaryDir dir;
    const QString path = dir.filePath("sensor.lst");
    // The file write must give the same bytes as encode.
    sensorfile::write(path, {read});
    QCOMPARE(fileBytes(path), record);
}

void TestSensorFile::incompleteTailIgnored()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sensor.lst");
    QByteArray bytes;
    for (const char *model : {"A", "B", "C"})
        bytes += sensorrecord::encode(makeSensor("Maker", model));
    // 100 bytes are less than a record, so only the three whole records are read.
    writeBytes(path, bytes + QByteArray(100, 'x'));
    const QVector<sensore> records = sensorfile::read(path);
    QCOMPARE(records.size(), 3);
    QCOMPARE(records[2].modello, QStringLiteral("C"));

    // An empty file gives no records and no error.
    writeBytes(path, QByteArray());
    QCOMPARE(sensorfile::read(path).size(), 0);
}

void TestSensorFile::missingFileNamesFileAndReason()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sensor.lst");
    try {
        sensorfile::read(path);
        QFAIL("no error raised");
    } catch (const KorvaneError &e) {
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
        // The message carries the system's reason as well as the path.
        QVERIFY2(e.message().contains("No such file"), qPrintable(e.message()));
    }
}

void TestSensorFile::failedWriteKeepsPreviousFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sensor.lst");
    sensorfile::write(path, {makeSensor("Old", "One")});
    const QByteArray before = fileBytes(path);

    QString message;
    try {
        const FileSizeLimit fullDisk(1000); // below the two new records
        sensorfile::write(path, {makeSensor("New", "One"), makeSensor("New", "Two")});
    } catch (const KorvaneError &e) {
        message = e.message();
    }

    // The error names the file it failed on.
    QVERIFY2(message.contains(path), qPrintable(message));
    QCOMPARE(fileBytes(path), before);
    // A failed write leaves no temporary file beside sensor.lst.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"sensor.lst"}); // no leftovers
}

void TestSensorFile::compareSensors_data()
{
    QTest::addColumn<QString>("manufacturerA");
    QTest::addColumn<QString>("modelA");
    QTest::addColumn<QString>("manufacturerB");
    QTest::addColumn<QString>("modelB");
    QTest::addColumn<int>("sign");

    // Order is by bytes, manufacturer first: a capital comes before lowercase, Z before a, and a
    // prefix before the longer text.
    QTest::newRow("capitals first") << "ABC" << "x" << "Abc" << "x" << -1;
    QTest::newRow("prefix first") << "Abc" << "x" << "Abcd" << "a" << -1;
    QTest::newRow("Z before a") << "Z" << "x" << "a" << "x" << -1;
    QTest::newRow("models decide") << "Sony" << "IMX571" << "Sony" << "IMX455" << 1;
    // '0' is below 'D', so the first differing byte decides before the length.
    QTest::newRow("byte decides before length") << "Canon" << "EOS 1000D" << "Canon" << "EOS 100D" << -1;
    QTest::newRow("equal") << "Sony" << "IMX571" << "Sony" << "IMX571" << 0;
    // é is stored as a byte above 127, which compares as unsigned and so sorts after z.
    QTest::newRow("unsigned bytes") << QString::fromUtf8("é") << "x" << "z" << "x" << 1;
}

void TestSensorFile::compareSensors()
{
    QFETCH(QString, manufacturerA);
    QFETCH(QString, modelA);
    QFETCH(QString, manufacturerB);
    QFETCH(QString, modelB);
    QFETCH(int, sign);
    const sensore a = makeSensor(manufacturerA, modelA);
    const sensore b = makeSensor(manufacturerB, modelB);
    // CompareSensors may return any magnitude, so only the sign is compared. The swapped call must
    // give the opposite sign.
    const auto signOf = [](int v) { return (v > 0) - (v < 0); };
    QCOMPARE(signOf(CompareSensors(a, b)), sign);
    QCOMPARE(signOf(CompareSensors(b, a)), -sign);
}

void TestSensorFile::shippedDatabaseIsCompleteAndSorted()
{
    const QVector<sensore> records = sensorfile::read(QStringLiteral(KORVANE_PROGRAM_DIR "/sensor.lst"));
    QFile csv(QStringLiteral(KORVANE_SOURCE_DIR "/data/sensors.csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly | QIODevice::Text));
    // n lines hold n − 1 line breaks once trimmed, so a header and 3 rows count 3.
    const int csvRows = int(csv.readAll().trimmed().count('\n')); // lines after the header
    QCOMPARE(records.size(), csvRows);
    bool hasDefault = false;
    for (int i = 0; i < records.size(); ++i) {
        if (i > 0)
            QVERIFY2(CompareSensors(records[i - 1], records[i]) <= 0, qPrintable(records[i].modello));
        // TC-211 is the model of the built-in default sensor shown when no _Default.ini exists.
        hasDefault = hasDefault || records[i].modello == QLatin1String("TC-211");
    }
    QVERIFY(hasDefault);
}

QTEST_APPLESS_MAIN(TestSensorFile)
#include "tst_sensorfile.moc"
