// datagen: turns the text sources under data/ into the program's data files.
//
//   datagen sensors SENSORS.csv OUT/sensor.lst
//   datagen settings OUT/korvane.ini
//   datagen pictures CATALOGUE.csv PICTURES-FOLDER OUT-FOLDER   (images.lst and the pictures)
//   datagen sky WCS.csv CATALOGUE.csv PICTURES-FOLDER OUT/images.wcs
//   datagen messier MESSIER.csv OUT/messier.lst
//   datagen ngc NGC.csv MESSIER.csv OUT/ngc.lst
//   datagen placeholder OUT/fov.jpg
//   datagen targets MESSIER.csv NGC.csv OUT/targets.lst

#include "korvaneerror.h"
#include "objectsource.h"
#include "picturesource.h"
#include "placeholder.h"
#include "savefile.h"
#include "sensorfile.h"
#include "sensorsource.h"
#include "settings.h"
#include "targetsource.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

int usage()
{
    std::fputs("usage: datagen sensors SENSORS.csv OUT.lst\n"
               "       datagen settings OUT.ini\n"
               "       datagen pictures CATALOGUE.csv PICTURES-FOLDER OUT-FOLDER\n"
               "       datagen sky WCS.csv CATALOGUE.csv PICTURES-FOLDER OUT.wcs\n"
               "       datagen messier MESSIER.csv OUT.lst\n"
               "       datagen ngc NGC.csv MESSIER.csv OUT.lst\n"
               "       datagen placeholder OUT.jpg\n"
               "       datagen targets MESSIER.csv NGC.csv OUT.lst\n",
               stderr);
    return 2;
}

int run(const QStringList &args)
{
    const QString command = args.value(0);
    if (command == QLatin1String("sensors") && args.size() == 3) {
        sensorfile::write(args[2], sensorsFromCsv(args[1]));
        return 0;
    }
    if (command == QLatin1String("settings") && args.size() == 2) {
        Settings::writeDefaults(args[1]);
        return 0;
    }
    if (command == QLatin1String("pictures") && args.size() == 4) {
        writePictureCatalogue(args[3], picturesFromCsv(args[1], args[2]), args[2]);
        return 0;
    }
    if (command == QLatin1String("sky") && args.size() == 5) {
        writeFileAtomically(args[4], pictureSkyFromCsv(args[1], picturesFromCsv(args[2], args[3]), args[3]));
        return 0;
    }
    if (command == QLatin1String("messier") && args.size() == 3) {
        writeObjectFile(args[2], messierFromCsv(args[1]));
        return 0;
    }
    if (command == QLatin1String("ngc") && args.size() == 4) {
        int padded = 0;
        writeObjectFile(args[3], ngcFromCsv(args[1], args[2], &padded));
        if (padded > 0)
            std::fprintf(stderr, "datagen: %s has %d rows fewer than %d; padded with empty records\n",
                         qPrintable(args[1]), padded, NgcCount);
        return 0;
    }
    if (command == QLatin1String("targets") && args.size() == 4) {
        writeTargetFile(args[3], targetsFromCsv(args[1], args[2]));
        return 0;
    }
    if (command == QLatin1String("placeholder") && args.size() == 2) {
        writePlaceholder(args[1]);
        return 0;
    }
    return usage();
}

} // namespace

int main(int argc, char *argv[])
{
    // Only the placeholder draws text, which needs a GUI application; the
    // offscreen platform needs no display.
    std::unique_ptr<QCoreApplication> app;
    if (argc > 1 && std::strcmp(argv[1], "placeholder") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    try {
        return run(app->arguments().mid(1));
    } catch (const KorvaneError &e) {
        std::fprintf(stderr, "datagen: %s\n", qPrintable(e.message()));
        return 1;
    }
}
