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
    } catch (const std::exception &e) {
        dialogs().error(QString::fromLocal8Bit(e.what()));
    }

    // The application-wide style.
    qApp->setStyleSheet(applicationStyleSheet());

    // The title, which the message boxes carry. (A display name would be
    // appended to every window caption on some platforms, so none is set.)
    QApplication::setApplicationName(QStringLiteral("Korvane"));
}
