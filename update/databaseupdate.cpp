#include "databaseupdate.h"

#include "dialogs.h"
#include "download.h"
#include "updateserver.h"

namespace {

const QString NotDownloaded = QStringLiteral("Error .... Updated File not downloaded");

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
    // Reported before the image window reads the new catalogue.
    dialogs().message(QStringLiteral("File successfully downloaded to:\r\nimages.lst"));
    if (catalogueChanged)
        catalogueChanged();
}
