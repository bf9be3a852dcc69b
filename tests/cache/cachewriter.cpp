// Stores one request's entry again and again into a cache folder, for the
// test of two programs writing the same entry at once:
//     cachewriter <folder> <url> <fill byte> <times>
#include "picturecache.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    PictureCache cache(args[1]);
    const QByteArray body(512 * 1024, args[3].toLatin1().at(0));
    for (int i = 0; i < args[4].toInt(); ++i) {
        if (!cache.store({args[2], QDateTime::currentDateTimeUtc(), Freshness::Lasting, args[3].toLatin1(), body}))
            return 1;
    }
    return 0;
}
