/*
 * Checks ParseMoonReply, MoonNumberText and MoonInfoLines against JSON bodies built in the test
 * itself. fullReply gives a complete body and text serialises it; each test removes or replaces
 * members before parsing, and errorOf turns whatever ParseMoonReply throws into one comparable
 * string. The number and info-line rows run under two fixed locales so both decimal and group
 * separators are checked. infoLines also swaps the default locale and puts it back before it
 * compares.
 */
#include "moon.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTest>

// Registering MoonPicture lets it serve as a QTest data column and a QFETCH type in
// otherPicturesMayBeAbsent.
Q_DECLARE_METATYPE(MoonPicture)

// The Dial-a-Moon reply: every member checked in order with the reader's
// errors, the chosen picture, and the info lines with their number formats
// under a point and a comma locale.
class TestMoonReply : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryMember();
    void otherPicturesMayBeAbsent_data();
    void otherPicturesMayBeAbsent();
    void missingMember_data();
    void missingMember();
    void firstMissingMemberInTableOrder();
    void wrongType_data();
    void wrongType();
    void notJson_data();
    void notJson();
    void jsonButNoObject_data();
    void jsonButNoObject();
    void numberText_data();
    void numberText();
    void infoLines_data();
    void infoLines();
};

namespace {

// Both locales are fixed rather than taken from the machine, so the expected texts hold wherever
// the tests run.
const QLocale PointLocale(QLocale::English, QLocale::UnitedStates); // 1,234.5
const QLocale CommaLocale(QLocale::German, QLocale::Germany);       // 1.234,5

// Only "url" is ever compared; the size and alt text give each picture object extra members that a
// successful parse has to tolerate.
QJsonObject picture(const QString &url)
{
    return QJsonObject{{"url", url}, {"width", 730}, {"height", 730}, {"alt_text", "The Moon"}};
}

// A reply as the service sends it, with every member the program reads and
// some it ignores.
QJsonObject fullReply()
{
    return QJsonObject{
        {"image", picture("https://svs.test/moon.730x730_1x1_30p.jpg")},
        {"image_highres", picture("https://svs.test/moon.5760x3240.tif")},
        {"su_image", picture("https://svs.test/su_moon.730x730_1x1_30p.jpg")},
        {"su_image_highres", picture("https://svs.test/su_moon.5760x3240.tif")},
        {"time", "06 Jul 2024 05:00 UT"},
        {"phase", 3.04},
        {"obscuration", 0.0},
        {"age", 27.456},
        {"diameter", 1861.7},
        {"distance", 385123.4},
        {"j2000_ra", 6.9921},
        {"j2000_dec", 21.8},
        {"subsolar_lon", -85.3},
        {"subsolar_lat", 1.2},
        {"subearth_lon", 4.8},
        {"subearth_lat", -6.3},
        {"posangle", 355.96},
        {"elongation", 10.2},
    };
}

// QJsonDocument::toJson writes indented text by default, so bodies span several lines; notJson
// cuts this same text to make a truncated body.
QString text(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson());
}

// The thirteen scalar members, in the same order as fullReply; each becomes one missingMember row.
// The picture members are not listed here, as otherPicturesMayBeAbsent covers them.
const QStringList TableMembers = {"time", "phase", "obscuration", "age", "diameter", "distance", "j2000_ra",
                                  "j2000_dec", "subsolar_lon", "subsolar_lat", "subearth_lon", "subearth_lat",
                                  "posangle"};

// Handlers are tried in order, so MoonReplyNotJson is matched before the general KorvaneError, and
// a body that is not JSON yields "not JSON" instead of its message. A body that parses returns "no
// error", which fails any comparison against an expected message. Any other exception type escapes
// and fails the test.
QString errorOf(const QString &body, MoonPicture chosen = MoonPicture::Image)
{
    try {
        ParseMoonReply(body, chosen);
    } catch (const MoonReplyNotJson &) {
        return "not JSON";
    } catch (const KorvaneError &error) {
        return error.message();
    }
    return "no error";
}

} // namespace

void TestMoonReply::readsEveryMember()
{
    // SuImageHighres is chosen rather than the default Image, so the last comparison proves the
    // URL comes from the member that was asked for and not from "image".
    const MoonReply reply = ParseMoonReply(text(fullReply()), MoonPicture::SuImageHighres);
    QCOMPARE(reply.time, QString("06 Jul 2024 05:00 UT"));
    QCOMPARE(reply.phase, 3.04);
    QCOMPARE(reply.obscuration, 0.0);
    QCOMPARE(reply.age, 27.456);
    QCOMPARE(reply.diameter, 1861.7);
    QCOMPARE(reply.distance, 385123.4);
    QCOMPARE(reply.j2000Ra, 6.9921);
    QCOMPARE(reply.j2000Dec, 21.8);
    QCOMPARE(reply.subsolarLon, -85.3);
    QCOMPARE(reply.subsolarLat, 1.2);
    QCOMPARE(reply.subearthLon, 4.8);
    QCOMPARE(reply.subearthLat, -6.3);
    QCOMPARE(reply.posangle, 355.96);
    QCOMPARE(reply.pictureUrl, QString("https://svs.test/su_moon.5760x3240.tif"));
}

// One row per MoonPicture value, each paired with the URL that fullReply puts under that member.
void TestMoonReply::otherPicturesMayBeAbsent_data()
{
    QTest::addColumn<MoonPicture>("chosen");
    QTest::addColumn<QString>("url");
    QTest::newRow("image") << MoonPicture::Image << "https://svs.test/moon.730x730_1x1_30p.jpg";
    QTest::newRow("image_highres") << MoonPicture::ImageHighres << "https://svs.test/moon.5760x3240.tif";
    QTest::newRow("su_image") << MoonPicture::SuImage << "https://svs.test/su_moon.730x730_1x1_30p.jpg";
    QTest::newRow("su_image_highres") << MoonPicture::SuImageHighres << "https://svs.test/su_moon.5760x3240.tif";
}

void TestMoonReply::otherPicturesMayBeAbsent()
{
    QFETCH(MoonPicture, chosen);
    QFETCH(QString, url);
    QJsonObject reply = fullReply();
    // Every picture member except the chosen one is dropped, so a successful parse shows that the
    // other three are optional.
    for (const char *name : {"image", "image_highres", "su_image", "su_image_highres"}) {
        if (name != MoonPictureMember(chosen))
            reply.remove(name);
    }
    QCOMPARE(ParseMoonReply(text(reply), chosen).pictureUrl, url);

    // and the chosen one may not
    reply.remove(MoonPictureMember(chosen));
    // The error names the chosen member, e.g. "Value 'su_image' not found" for the SuImage row.
    QCOMPARE(errorOf(text(reply), chosen), QString("Value '%1' not found").arg(MoonPictureMember(chosen)));
}

void TestMoonReply::missingMember_data()
{
    QTest::addColumn<QString>("member");
    // qPrintable makes the member name the row tag, so a failing row names the member it removed.
    for (const QString &member : TableMembers)
        QTest::newRow(qPrintable(member)) << member;
}

void TestMoonReply::missingMember()
{
    QFETCH(QString, member);
    QJsonObject reply = fullReply();
    reply.remove(member);
    // Each member's absence alone must produce the not-found message naming it; the default
    // picture, Image, is still present.
    QCOMPARE(errorOf(text(reply)), QString("Value '%1' not found").arg(member));
}

void TestMoonReply::firstMissingMemberInTableOrder()
{
    QJsonObject reply = fullReply();
    // Three members go, yet only subearth_lat is named. Parsing stops at the first absence and
    // looks for subearth_lat before both posangle and image.
    reply.remove("subearth_lat");
    reply.remove("posangle");
    reply.remove("image");
    QCOMPARE(errorOf(text(reply)), QString("Value 'subearth_lat' not found"));

    QJsonObject noUrl = fullReply();
    // The picture object is present but lacks url, and the message names the inner "url" rather
    // than "image", so nested members use the same wording.
    noUrl["image"] = QJsonObject{{"width", 730}};
    QCOMPARE(errorOf(text(noUrl)), QString("Value 'url' not found"));
}

void TestMoonReply::wrongType_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("error");
    // A numeric string is not converted: "3.04" fails even though it reads as a number. A null
    // counts as not a number either.
    QTest::newRow("number as text") << "phase" << QJsonValue("3.04") << "Value 'phase' is not a number";
    QTest::newRow("null number") << "distance" << QJsonValue(QJsonValue::Null) << "Value 'distance' is not a number";
    QTest::newRow("text as number") << "time" << QJsonValue(5) << "Value 'time' is not a text";
    // An object member given a string fails on its own type before any url inside it is looked
    // for.
    QTest::newRow("picture as text") << "image" << QJsonValue("https://svs.test/moon.jpg")
                                     << "Value 'image' is not an object";
    // A url of the wrong type inside a well-formed picture is reported under the name 'url'.
    QTest::newRow("url as number") << "image" << QJsonValue(QJsonObject{{"url", 7}}) << "Value 'url' is not a text";
}

void TestMoonReply::wrongType()
{
    QFETCH(QString, member);
    QFETCH(QJsonValue, value);
    QFETCH(QString, error);
    QJsonObject reply = fullReply();
    // operator[] replaces the existing member, so the body keeps every other member and only this
    // one wrong type can cause the error.
    reply[member] = value;
    QCOMPARE(errorOf(text(reply)), error);
}

void TestMoonReply::notJson_data()
{
    QTest::addColumn<QString>("body");
    QTest::newRow("empty (failed download)") << "";
    QTest::newRow("error page") << "<html><body>Service unavailable</body></html>";
    // The first 120 characters of the indented text end well before the closing brace, so this
    // body is JSON cut short rather than unrelated text.
    QTest::newRow("cut short") << text(fullReply()).left(120);
}

void TestMoonReply::notJson()
{
    QFETCH(QString, body);
    QCOMPARE(errorOf(body), QString("not JSON"));
    // The second check inspects the exception itself: its message is the fixed "Error Downloading
    // Json Data" whatever the body was.
    try {
        ParseMoonReply(body, MoonPicture::Image);
    } catch (const MoonReplyNotJson &error) {
        QCOMPARE(error.message(), QString("Error Downloading Json Data"));
    }
}

void TestMoonReply::jsonButNoObject_data()
{
    QTest::addColumn<QString>("body");
    // Each body is well-formed JSON whose top level is not an object, so the expected message
    // differs from the notJson rows.
    QTest::newRow("array") << "[1, 2]";
    QTest::newRow("number") << "42";
    QTest::newRow("text") << "\"moon\"";
    QTest::newRow("null") << "null";
}

void TestMoonReply::jsonButNoObject()
{
    QFETCH(QString, body);
    QCOMPARE(errorOf(body), QString("The Dial-a-Moon reply is not a JSON object"));
}

void TestMoonReply::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("digits");
    QTest::addColumn<bool>("thousands");
    QTest::addColumn<QString>("point");
    QTest::addColumn<QString>("comma");

    // The rows show the rule. The value is first rounded to `digits` significant digits and then
    // written with `decimals` decimals, so 123.45 with three digits becomes 123 and prints as
    // 123.0. A value with more integer digits than `digits` is written in exponent form with
    // `digits` significant digits instead: 1234.5 with three gives 1.23E+3, and 1234567.8 with six
    // gives 1.23457E+6. Group separators appear only when `thousands` is true.
    QTest::newRow("age") << 27.456 << 1 << 3 << false << "27.5" << "27,5";
    QTest::newRow("age carries") << 9.96 << 1 << 3 << false << "10.0" << "10,0";
    QTest::newRow("age, digits first") << 123.45 << 1 << 3 << false << "123.0" << "123,0";
    QTest::newRow("age past the limit") << 1234.5 << 1 << 3 << false << "1.23E+3" << "1,23E+3";
    QTest::newRow("phase") << 3.04 << 1 << 4 << false << "3.0" << "3,0";
    QTest::newRow("full phase") << 100.0 << 1 << 4 << false << "100.0" << "100,0";
    // 0.25 is exact in binary, so it is a true tie, and it rounds down to the even digit: 0.2.
    QTest::newRow("phase half to even") << 0.25 << 1 << 4 << false << "0.2" << "0,2";
    QTest::newRow("diameter") << 1861.7 << 0 << 4 << false << "1862" << "1862";
    QTest::newRow("diameter past the limit") << 99999.0 << 0 << 4 << false << "1.000E+5" << "1,000E+5";
    QTest::newRow("distance") << 385123.4 << 0 << 6 << true << "385,123" << "385.123";
    // 999.5 rounds up to 1000, which has four integer digits, within the six allowed, so it is
    // grouped as 1,000 rather than written as an exponent.
    QTest::newRow("short distance") << 999.5 << 0 << 6 << true << "1,000" << "1.000";
    QTest::newRow("small distance") << 356.0 << 0 << 6 << true << "356" << "356";
    QTest::newRow("distance past the limit") << 1234567.8 << 0 << 6 << true << "1.23457E+6" << "1,23457E+6";
    QTest::newRow("position angle") << 355.96 << 1 << 4 << false << "356.0" << "356,0";
    // 359.96 carries into the integer part and reaches 360.0; the angle is not wrapped back to 0.
    QTest::newRow("position angle carries to 360") << 359.96 << 1 << 4 << false << "360.0" << "360,0";
    QTest::newRow("zero") << 0.0 << 1 << 4 << false << "0.0" << "0,0";
    QTest::newRow("negative") << -12.34 << 1 << 3 << false << "-12.3" << "-12,3";
}

void TestMoonReply::numberText()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(int, digits);
    QFETCH(bool, thousands);
    QFETCH(QString, point);
    QFETCH(QString, comma);
    // The locale is passed explicitly, so the default locale plays no part here.
    QCOMPARE(MoonNumberText(value, decimals, digits, thousands, PointLocale), point);
    QCOMPARE(MoonNumberText(value, decimals, digits, thousands, CommaLocale), comma);
}

void TestMoonReply::infoLines_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("credits");
    // Each number follows a numberText row: age 27.456 becomes 27.5, phase 3.04 becomes 3.0,
    // diameter 1861.7 becomes 1862, distance 385123.4 becomes 385,123 with grouping, and the
    // position angle 355.96 becomes 356.0. The time string is copied unchanged after "UTC", and
    // the two lines of each field are joined with \r\n.
    QTest::newRow("point locale") << PointLocale
                                  << "Moon 27.5 days (UTC 06 Jul 2024 05:00 UT)\r\n"
                                     "Phase 3.0%   -   Diam. 1862 ArcSec"
                                  << "Distance 385,123 km\r\nPosition Angle 356.0°";
    QTest::newRow("comma locale") << CommaLocale
                                  << "Moon 27,5 days (UTC 06 Jul 2024 05:00 UT)\r\n"
                                     "Phase 3,0%   -   Diam. 1862 ArcSec"
                                  << "Distance 385.123 km\r\nPosition Angle 356,0°";
}

void TestMoonReply::infoLines()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, object);
    QFETCH(QString, credits);
    const InfoLines lines = MoonInfoLines(ParseMoonReply(text(fullReply()), MoonPicture::Image), locale);
    QCOMPARE(lines.author, QString("NASA SVS"));
    QCOMPARE(lines.object, object);
    // Equipment and exposure are empty strings for this source.
    QCOMPARE(lines.equipment, QString());
    QCOMPARE(lines.exposure, QString());
    QCOMPARE(lines.credits, credits);

    // The default locale is the user's.
    const QLocale previous;
    QLocale::setDefault(locale);
    // Without a locale argument, MoonInfoLines must use QLocale(), i.e. whatever setDefault last
    // set, so the credits match the row's locale.
    const InfoLines byDefault = MoonInfoLines(ParseMoonReply(text(fullReply()), MoonPicture::Image));
    QLocale::setDefault(previous);
    QCOMPARE(byDefault.credits, credits);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, since nothing here needs widgets.
// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestMoonReply)
#include "tst_moonreply.moc"
