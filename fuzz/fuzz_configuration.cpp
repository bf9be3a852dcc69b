// Configuration files, as a user may have edited them: values come back in
// the fields' ranges, and the file the program rewrites reads back with the
// values it wrote.

#include "configuration.h"
#include "fuzzsupport.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzsupport::writeScratch(QStringLiteral("set.ini"), data, size);
    const Configuration read = configuration::read(path);
    fuzzsupport::require(std::isfinite(read.focalLength) && read.focalLength >= 1 && read.focalLength <= 40000,
                         "focal length within the field's limits");
    fuzzsupport::require(std::isfinite(read.aperture) && read.aperture >= 1 && read.aperture <= 2000,
                         "aperture within the field's limits");

    Configuration written = read;
    written.binning = 3;
    written.focalLength = 1234.5;
    configuration::write(path, written);
    const Configuration again = configuration::read(path);
    fuzzsupport::require(again.binning == 3 && again.focalLength == 1234.5 && again.aperture == read.aperture,
                         "rewritten values read back");
    return 0;
}
