#include "databaseupdate.h"

#include "cataloguewcs.h"
#include "dialogs.h"
#include "download.h"
#include "korvaneerror.h"
#include "savefile.h"
#include "updateserver.h"

namespace {

const QString NotDownloaded = QStringLiteral("Error .... Updated File not downloaded");

// The catalogue pictures' sky coordinates, beside the catalogue: fetched
// quietly, since an update server that does not publish them is no fault
// (the pictures are then drawn north up, as they always were). Replaced only
// by a file with at least one readable picture line, whole.
void updateCatalogueSky()
{
    const QuietDownload reply =
        DownloadQuietly(updateServerUrl(UpdateServerScheme::Https, QString::fromLatin1(cataloguewcs::FileName)),
                        BodyKind::CatalogueSky);
    if (!reply.ok || reply.status != 200 || cataloguewcs::parse(reply.body).isEmpty())
        return;
    try {
        writeFileAtomically(QString::fromLatin1(cataloguewcs::FileName), reply.body);
    } catch (const KorvaneError &) {
        // The old file stays; the catalogue itself was updated.
    }
}

} // namespace

void UpdateSensorDatabase(const std::function<int()> &sensorCount,
                          const std::function<void()> &reloadDatabase)
{
    const int before = sensorCount();
    if (!DownloadFile(updateServerUrl(UpdateServerScheme::Https, QStringLiteral("sensor.lst")),
                      QStringLiteral("sensor.lst"))) {
        dialogs().message(NotDownloaded);
        return;
    }
    // The report follows the reload since it gives the new count; an error
    // of the reload ends here and is shown by the application instead.
    reloadDatabase();
    dialogs().message(QStringLiteral("File successfully downloaded to:\r\nsensor.lst\r\n\r\n"
                                     "Previuos entries in sensor database: ")
                      + QString::number(before) + QStringLiteral("\r\n") + QStringLiteral("After Update: ")
                      + QString::number(sensorCount()));
}

void UpdateImageDatabase(const std::function<void()> &catalogueChanged)
{
    if (!DownloadFile(updateServerUrl(UpdateServerScheme::Https, QStringLiteral("images.lst")),
                      QStringLiteral("images.lst"))) {
        dialogs().message(NotDownloaded);
        return;
    }
    updateCatalogueSky();
    // Reported before the image window reads the new catalogue.
    dialogs().message(QStringLiteral("File successfully downloaded to:\r\nimages.lst"));
    if (catalogueChanged)
        catalogueChanged();
}
