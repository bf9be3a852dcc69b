#include "programsetup.h"

#include "applicationstyle.h"
#include "settings.h"

#include <QApplication>
#include <QDir>

#include <exception>

ProgramSetup::ProgramSetup(const QString &programFolder)
{
    installDialogs(&m_dialogs);
    installDownloadObserver(&m_downloadProgress);

    try {
        const QString folder = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
        installSettings(Settings::load(QDir(folder).filePath(QStringLiteral("korvane.ini"))));
        setSettingsFile(QDir(folder).filePath(QStringLiteral("korvane.ini")));
    } catch (const std::exception &e) {
        dialogs().error(QString::fromLocal8Bit(e.what()));
    }

    // Fetched pictures are kept in the user's cache folder, made when the
    // first one is kept.
    m_pictureCache = std::make_unique<PictureCache>(PictureCache::defaultFolder(),
                                                    PictureCache::limitFromSetting(settings().cacheSizeLimitMB));
    installPictureCache(m_pictureCache.get());

    // The application-wide style.
    qApp->setStyleSheet(applicationStyleSheet());

    // The title, which the message boxes carry. (A display name would be
    // appended to every window caption on some platforms, so none is set.)
    QApplication::setApplicationName(QStringLiteral("Korvane"));
}

ProgramSetup::~ProgramSetup()
{
    if (pictureCache() == m_pictureCache.get())
        installPictureCache(nullptr);
}
