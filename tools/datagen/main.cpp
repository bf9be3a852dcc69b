// datagen: turns the text sources under data/ into the program's data files.
//
//   datagen sensors SENSORS.csv OUT/sensor.lst
//   datagen settings OUT/korvane.ini

#include "korvaneerror.h"
#include "sensorfile.h"
#include "sensorsource.h"
#include "settings.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

int usage()
{
    std::fputs("usage: datagen sensors SENSORS.csv OUT.lst\n"
               "       datagen settings OUT.ini\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.size() == 3 && args[0] == QLatin1String("sensors")) {
            sensorfile::write(args[2], sensorsFromCsv(args[1]));
            return 0;
        }
        if (args.size() == 2 && args[0] == QLatin1String("settings")) {
            Settings::writeDefaults(args[1]);
            return 0;
        }
        return usage();
    } catch (const KorvaneError &e) {
        std::fprintf(stderr, "datagen: %s\n", qPrintable(e.message()));
        return 1;
    }
}
