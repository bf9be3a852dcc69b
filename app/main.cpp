#include "applicationstyle.h"
#include "downloadprogress.h"
#include "korvaneapplication.h"
#include "qtdialogs.h"
#include "settings.h"
#include "sourcepages.h"
#include "startupfiles.h"
#include "tform1.h"
#include "tform2.h"

#include "korvaneupdate.h"
#include "tfabout.h"
#include "tfcredits.h"

#include <QDir>

#include <exception>
#include <memory>

int main(int argc, char *argv[])
{
    // 1. The application object; the main window owns the taskbar button.
    KorvaneApplication app(argc, argv);
    QtDialogs qtDialogs;
    installDialogs(&qtDialogs);
    // What the user sees while a download runs.
    DownloadProgress downloadProgress;
    installDownloadObserver(&downloadProgress);
    const QString programFolder = QCoreApplication::applicationDirPath();
    // The image window's files are read while the windows are built.
    auto imageWindowFiles = std::make_unique<ImageWindowStartupFiles>(QDir::currentPath());

    try {
        installSettings(Settings::load(QDir(programFolder).filePath(QStringLiteral("korvane.ini"))));
    } catch (const std::exception &e) {
        dialogs().error(QString::fromLocal8Bit(e.what()));
    }

    // 2. The application-wide style.
    app.setStyleSheet(applicationStyleSheet());

    // 3. The title, which the message boxes carry. (A display name would be
    // appended to every window caption on some platforms, so none is set.)
    QApplication::setApplicationName(QStringLiteral("Korvane"));

    // 4. The five windows, created once, in this order; each one's creation
    // handler runs in its constructor. They live until the program ends.
    TForm1 form1(programFolder);
    TForm2 form2(nullptr, imageWindowFiles.get());
    imageWindowFiles.reset(); // frees what a failed start-up step left untaken
    SourcePages sourcePages(form2); // the image window's online-source pages
    TFCredits credits;
    TFAbout about;
    TKorvaneUpdate update;
    form1.setCompanionWindows(&form2, &credits, &about, &update);

    // 5. The event loop runs until the main window is closed, whatever other
    // window is still open.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&form1, &TForm1::closed, &app, &QCoreApplication::quit);
    form1.show();
    return app.exec();
}
