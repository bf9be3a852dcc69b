#include "shortstring.h"
#include "windows1252.h"

#include <QTest>

#include <array>

class TestShortString : public QObject
{
    Q_OBJECT

private slots:
    void everyByteSurvivesARoundTrip();
    void windows1252Characters();
    void lengthAboveCapacityIsClamped();
    void writeCutsToCapacityInBytes();
    void writeKeepsBytesAfterText();
};

void TestShortString::everyByteSurvivesARoundTrip()
{
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        all.append(char(b));
    QCOMPARE(windows1252::encode(windows1252::decode(all)), all);
}

void TestShortString::windows1252Characters()
{
    QCOMPARE(windows1252::decode("\x80\x93\xB5\xE9"), QString::fromUtf8("€“µé"));
    QCOMPARE(windows1252::encode(QString::fromUtf8("€µ")), QByteArray("\x80\xB5"));
    QCOMPARE(windows1252::encode(QString::fromUtf8("a\u4E2Db\U0001F600")), QByteArray("a?b?"));
}

void TestShortString::lengthAboveCapacityIsClamped()
{
    std::array<char, 5> field = {char(200), 'a', 'b', 'c', 'd'};
    QCOMPARE(shortstring::read(field.data(), 4), QStringLiteral("abcd"));
    field[0] = 2;
    QCOMPARE(shortstring::read(field.data(), 4), QStringLiteral("ab"));
}

void TestShortString::writeCutsToCapacityInBytes()
{
    std::array<char, 11> field{};
    shortstring::write(field.data(), 10, QStringLiteral("ABCDEFGHIJKL"));
    QCOMPARE(int(field[0]), 10);
    QCOMPARE(shortstring::read(field.data(), 10), QStringLiteral("ABCDEFGHIJ"));
}

void TestShortString::writeKeepsBytesAfterText()
{
    std::array<char, 6> field = {5, 'h', 'e', 'l', 'l', 'o'};
    shortstring::write(field.data(), 5, QStringLiteral("ab"));
    QCOMPARE(QByteArray(field.data(), 6), QByteArray("\x02" "abllo", 6));
}

QTEST_APPLESS_MAIN(TestShortString)
#include "tst_shortstring.moc"
