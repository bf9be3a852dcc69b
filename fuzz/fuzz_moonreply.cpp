// The Dial-a-Moon JSON reply, as the service (or anyone in its place) may
// answer: reading it either raises KorvaneError or gives a reply whose
// numbers are finite where the page shows or uses them, and whose picture
// address is the text of the chosen picture's "url" member.

#include "fuzzsupport.h"
#include "korvaneerror.h"
#include "moon.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const auto picture = static_cast<MoonPicture>(data[0] % 4);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString text = QString::fromUtf8(bytes);
    MoonReply reply;
    try {
        reply = ParseMoonReply(text, picture);
    } catch (const KorvaneError &) {
        return 0; // refused, with a message for the user
    }
    for (const double value : {reply.phase, reply.age, reply.diameter, reply.distance, reply.posangle})
        fuzzsupport::require(std::isfinite(value), "the numbers shown are finite");
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    const QJsonValue url = object.value(MoonPictureMember(picture)).toObject().value(QStringLiteral("url"));
    fuzzsupport::require(url.isString() && url.toString() == reply.pictureUrl,
                         "the picture address is the chosen member's url text");
    return 0;
}
