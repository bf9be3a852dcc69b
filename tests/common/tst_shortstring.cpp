/*
 * Checks shortstring::read and write on a fixed byte field. The first byte holds the length, and
 * up to the given capacity of bytes after it hold the text.
 */
#include "shortstring.h"

#include <QTest>

#include <array>

class TestShortString : public QObject
{
    Q_OBJECT

private slots:
    void lengthAboveCapacityIsClamped();
    void writeCutsToCapacityInBytes();
    void writeKeepsBytesAfterText();
};

void TestShortString::lengthAboveCapacityIsClamped()
{
    // A length byte of 200 is above the capacity of 4, so read stops at 4 bytes ("abcd"). A length
    // of 2 then gives "ab".
    std::array<char, 5> field = {char(200), 'a', 'b', 'c', 'd'};
    QCOMPARE(shortstring::read(field.data(), 4), QStringLiteral("abcd"));
    field[0] = 2;
    QCOMPARE(shortstring::read(field.data(), 4), QStringLiteral("ab"));
}

void TestShortString::writeCutsToCapacityInBytes()
{
    std::array<char, 11> field{};
    // Twelve characters with a capacity of 10 are cut to 10. The length byte becomes 10, and read
    // gives "ABCDEFGHIJ".
    shortstring::write(field.data(), 10, QStringLiteral("ABCDEFGHIJKL"));
    QCOMPARE(int(field[0]), 10);
    QCOMPARE(shortstring::read(field.data(), 10), QStringLiteral("ABCDEFGHIJ"));
}

void TestShortString::writeKeepsBytesAfterText()
{
    std::array<char, 6> field = {5, 'h', 'e', 'l', 'l', 'o'};
    // Writing "ab" over "hello" sets the length to 2 and changes only the first two text bytes,
    // leaving "llo" behind them: "\x02abllo".
    shortstring::write(field.data(), 5, QStringLiteral("ab"));
    QCOMPARE(QByteArray(field.data(), 6), QByteArray("\x02" "abllo", 6));
}

QTEST_APPLESS_MAIN(TestShortString)
#include "tst_shortstring.moc"
