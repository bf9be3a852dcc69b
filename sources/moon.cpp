/*
 * Reads and presents NASA SVS Dial-a-Moon replies. Lookup helpers fetch each named member and
 * raise KorvaneError naming it when absent or of the wrong JSON type, and replyObject first tells
 * JSON that is no object from text that is no JSON. ParseMoonReply fills a MoonReply with them,
 * the picture helpers map the page's two choices to a rendering, its scale and its member name,
 * and MoonNumberText rounds the values MoonInfoLines writes into the description.
 */
#include "moon.h"

#include "numbertext.h"
#include "settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

namespace {

// Undefined means the key is absent; a JSON null passes here and fails the caller's type check.
QJsonValue member(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = object.value(name);
    if (value.isUndefined())
        throw KorvaneError(QStringLiteral("Value '%1' not found").arg(name));
    return value;
}

// Any JSON number is held as a double, so integers pass; a number sent as text, such as "12", is
// rejected.
double number(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = member(object, name);
    if (!value.isDouble())
        throw KorvaneError(QStringLiteral("Value '%1' is not a number").arg(name));
    return value.toDouble();
}

QString text(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = member(object, name);
    if (!value.isString())
        throw KorvaneError(QStringLiteral("Value '%1' is not a text").arg(name));
    return value.toString();
}

QJsonObject object(const QJsonObject &parent, const QString &name)
{
    const QJsonValue value = member(parent, name);
    if (!value.isObject())
        throw KorvaneError(QStringLiteral("Value '%1' is not an object").arg(name));
    return value.toObject();
}

// The reply as an object; any other JSON value is a type error, and text
// that is no JSON value at all is MoonReplyNotJson.
QJsonObject replyObject(const QString &body)
{
    const QByteArray bytes = body.toUtf8();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError) {
        if (document.isObject())
            return document.object();
        throw KorvaneError(QStringLiteral("The Dial-a-Moon reply is not a JSON object"));
    }
    // A bare number or text is JSON too, though not a document: wrapped in
    // an array it parses.
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + bytes + "]", &error);
    // Example: the body 42 fails the first parse, which takes only an object or array, but "[42]"
    // gives one element: JSON, yet no object. An empty body gives "[]" and "1,2" two elements;
    // both count as not JSON.
    if (error.error == QJsonParseError::NoError && wrapped.array().size() == 1)
        throw KorvaneError(QStringLiteral("The Dial-a-Moon reply is not a JSON object"));
    throw MoonReplyNotJson();
}

// Digits before the point of a rounded value (0 for |value| < 1).
int integerDigits(double value)
{
    const double magnitude = std::fabs(value);
    return magnitude < 1 ? 0 : int(std::floor(std::log10(magnitude))) + 1;
}

// Inserts the locale's group separator every three digits leftward from the point, stopping before
// a leading non-digit such as a minus; inserting right to left leaves the positions still to visit
// unchanged. Example with ',': "-384400" has start 1, end 7, so one goes in at 4: "-384,400".
QString withThousands(const QString &fixedText, const QLocale &locale)
{
    const QString point = locale.decimalPoint();
    qsizetype end = fixedText.indexOf(point);
    if (end < 0)
        end = fixedText.size();
    qsizetype start = 0;
    while (start < end && !fixedText[start].isDigit())
        ++start;
    QString result = fixedText;
    for (qsizetype i = end - 3; i > start; i -= 3)
        result.insert(i, locale.groupSeparator());
    return result;
}

} // namespace

// Date and hour are used as the value holds them, with no conversion to UTC; minutes and seconds
// are dropped.
QString DialAMoonUrl(const QDateTime &utc)
{
    const QDate date = utc.date();
    return "https://" + settings().dialAMoon + "/api/dialamoon/"
         + QString::asprintf("%04d-%02d-%02dT%02d:00", date.year(), date.month(), date.day(), utc.time().hour());
}

MoonPicture ChooseMoonPicture(bool northUp, bool highResolution)
{
    if (northUp)
        return highResolution ? MoonPicture::ImageHighres : MoonPicture::Image;
    return highResolution ? MoonPicture::SuImageHighres : MoonPicture::SuImage;
}

bool IsHighResolution(MoonPicture picture)
{
    return picture == MoonPicture::ImageHighres || picture == MoonPicture::SuImageHighres;
}

double MoonPictureScale(MoonPicture picture)
{
    return IsHighResolution(picture) ? 0.644 : 2.86;
}

QString MoonPictureMember(MoonPicture picture)
{
    switch (picture) {
    case MoonPicture::Image: return QStringLiteral("image");
    case MoonPicture::ImageHighres: return QStringLiteral("image_highres");
    case MoonPicture::SuImage: return QStringLiteral("su_image");
    case MoonPicture::SuImageHighres: return QStringLiteral("su_image_highres");
    }
    return {};
}

MoonReply ParseMoonReply(const QString &body, MoonPicture picture)
{
    const QJsonObject json = replyObject(body);
    MoonReply reply;
    reply.time = text(json, "time");
    reply.phase = number(json, "phase");
    reply.obscuration = number(json, "obscuration");
    reply.age = number(json, "age");
    reply.diameter = number(json, "diameter");
    reply.distance = number(json, "distance");
    reply.j2000Ra = number(json, "j2000_ra");
    reply.j2000Dec = number(json, "j2000_dec");
    reply.subsolarLon = number(json, "subsolar_lon");
    reply.subsolarLat = number(json, "subsolar_lat");
    reply.subearthLon = number(json, "subearth_lon");
    reply.subearthLat = number(json, "subearth_lat");
    reply.posangle = number(json, "posangle");
    reply.pictureUrl = text(object(json, MoonPictureMember(picture)), "url");
    return reply;
}

QString MoonNumberText(double value, int decimals, int significantDigits, bool thousands, const QLocale &locale)
{
    if (!std::isfinite(value))
        return locale.toString(value);
    // The last kept digit: the decimals' or the significant digits', the
    // nearer to the point.
    int roundAt = decimals;
    // Zero has no first digit and rounds at `decimals` only. Example: 12.345 with 1 decimal and 3
    // significant digits has leading 1, so roundAt = min(1, 3 - 1 - 1) = 1.
    if (value != 0) {
        const int leading = int(std::floor(std::log10(std::fabs(value)))); // power of the first digit
        roundAt = std::min(decimals, significantDigits - 1 - leading);
    }
    double rounded = 0;
    if (roundAt >= 0) {
        rounded = numbertext::roundToDecimals(value, roundAt);
    } else {
        const double unit = std::pow(10.0, -roundAt);
        rounded = numbertext::roundHalfEven(value / unit) * unit;
    }
    // Continuing the example, 123500 has 6 integer digits, more than 4, so exponent 5 and mantissa
    // 1.235 give "1.235E+5".
    if (integerDigits(rounded) > significantDigits) {
        // Scientific: the significant digits, "E", the signed exponent.
        const int exponent = int(std::floor(std::log10(std::fabs(rounded))));
        double mantissa = numbertext::roundToDecimals(rounded / std::pow(10.0, exponent), significantDigits - 1);
        int shownExponent = exponent;
        // Rounding the mantissa can carry to 10, as 9.9996 to three decimals gives 10.000; it
        // becomes 1.000 with the exponent one higher.
        if (std::fabs(mantissa) >= 10) {
            mantissa /= 10;
            ++shownExponent;
        }
        return numbertext::fixed(mantissa, significantDigits - 1, locale) + "E"
             + (shownExponent < 0 ? "-" : "+") + QString::number(std::abs(shownExponent));
    }
    // Digits cut by significant-digit rounding come back as zeros: 12.345 with 3 decimals and 3
    // significant digits rounds to 12.3 and shows "12.300".
    const QString fixedText = numbertext::fixed(rounded, decimals, locale);
    return thousands ? withThousands(fixedText, locale) : fixedText;
}

InfoLines MoonInfoLines(const MoonReply &reply, const QLocale &locale)
{
    InfoLines lines;
    lines.author = "NASA SVS";
    lines.object = "Moon " + MoonNumberText(reply.age, 1, 3, false, locale) + " days (UTC " + reply.time + ")"
                 + "\r\nPhase " + MoonNumberText(reply.phase, 1, 4, false, locale) + "%   -   Diam. "
                 + MoonNumberText(reply.diameter, 0, 4, false, locale) + " ArcSec";
    lines.credits = "Distance " + MoonNumberText(reply.distance, 0, 6, true, locale) + " km"
                  + "\r\nPosition Angle " + MoonNumberText(reply.posangle, 1, 4, false, locale) + "°";
    return lines;
}
