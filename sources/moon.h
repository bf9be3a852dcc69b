#pragma once

#include "infolines.h"
#include "korvaneerror.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

// The "Moon" page: NASA SVS Dial-a-Moon. One JSON reply describes the Moon
// at a whole hour and names four renderings; one of them is then fetched.

// The reply address for the picker's value, taken as UTC and cut to the
// hour: ".../api/dialamoon/2024-07-06T05:00".
QString DialAMoonUrl(const QDateTime &utc);

enum class MoonPicture { Image, ImageHighres, SuImage, SuImageHighres };

// North up or down, normal or "HiRes and Labeled".
MoonPicture ChooseMoonPicture(bool northUp, bool highResolution);
bool IsHighResolution(MoonPicture picture);
// 2.86 arc-seconds per pixel for the normal pictures, 0.644 for the others.
double MoonPictureScale(MoonPicture picture);
// The reply member that names the picture: "image", "su_image_highres", ...
QString MoonPictureMember(MoonPicture picture);

struct MoonReply
{
    QString time;
    double phase = 0; // per cent illuminated
    double obscuration = 0;
    double age = 0;      // days
    double diameter = 0; // arc-seconds
    double distance = 0; // km
    double j2000Ra = 0;
    double j2000Dec = 0;
    double subsolarLon = 0;
    double subsolarLat = 0;
    double subearthLon = 0;
    double subearthLat = 0;
    double posangle = 0; // degrees
    QString pictureUrl;  // "url" of the chosen picture
};

// The reply is not JSON at all (an empty body included). The page shows
// "Error Downloading Json Data" in a message box for it.
class MoonReplyNotJson : public KorvaneError
{
public:
    MoonReplyNotJson() : KorvaneError(QStringLiteral("Error Downloading Json Data")) {}
};

// Reads the reply. The members are checked in this order: time, phase,
// obscuration, age, diameter, distance, j2000_ra, j2000_dec, subsolar_lon,
// subsolar_lat, subearth_lon, subearth_lat, posangle, then the chosen picture
// object and its "url"; the other three pictures may be absent. The first
// fault raises KorvaneError: "Value 'age' not found" for a missing member,
// "Value 'age' is not a number" (or "... is not a text", "... is not an
// object") for a wrong type, and a reply that is JSON but no object is
// rejected as such. Non-JSON raises MoonReplyNotJson.
MoonReply ParseMoonReply(const QString &text, MoonPicture picture);

// A shown value: rounded at `decimals` decimals or at `significantDigits`
// significant digits, whichever comes first, then written with exactly
// `decimals` decimals in `locale` (thousands separators on request). A value
// whose integer part has more digits than `significantDigits` is written in
// scientific form, "1.23E+4".
QString MoonNumberText(double value, int decimals, int significantDigits, bool thousands,
                       const QLocale &locale = QLocale());

// Author, Object, Equipment, Exposure Data and Others/Credits for the reply.
InfoLines MoonInfoLines(const MoonReply &reply, const QLocale &locale = QLocale());
