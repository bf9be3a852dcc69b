// Configuration files, as a user may have edited them: values come back in
// the fields' ranges, the file the program rewrites reads back with the
// values it wrote, and of the user's lines only the program's four values
// may change.

#include "configuration.h"
#include "fuzzsupport.h"

#include <QHash>

#include <cmath>

namespace {

// The file's lines with their endings, counted.
QHash<QByteArray, int> lineCounts(const QByteArray &content)
{
    QHash<QByteArray, int> counts;
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = content.indexOf('\n', start);
        end = end < 0 ? content.size() : end + 1;
        ++counts[content.mid(start, end - start)];
        start = end;
    }
    return counts;
}

} // namespace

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
    const QHash<QByteArray, int> before =
        lineCounts(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QHash<QByteArray, int> after = lineCounts(fuzzsupport::readScratch(path));
    int lost = 0;
    for (auto it = before.begin(); it != before.end(); ++it)
        lost += qMax(0, it.value() - after.value(it.key()));
    // The four value lines, and the line before an added one when the file
    // did not end in a line break.
    fuzzsupport::require(lost <= 5, "the user's other lines are kept");
    const Configuration again = configuration::read(path);
    fuzzsupport::require(again.binning == 3 && again.focalLength == 1234.5 && again.aperture == read.aperture,
                         "rewritten values read back");
    return 0;
}
