#include "commandline.h"
#include "dialogs.h"
#include "localpictureopener.h"
#include "programversion.h"
#include "korvaneapplication.h"
#include "programfolder.h"
#include "programsetup.h"
#include "deferredsourcepages.h"
#include "startupfiles.h"
#include "mainwindow.h"
#include "imagewindow.h"

#include "nightlinks.h"
#include "nightwindows.h"
#include "telescopelinks.h"
#include "telescopesettings.h"
#include "updatemenu.h"
#include "updatewindow.h"
#include "aboutwindow.h"
#include "creditswindow.h"

#include <QDir>
#include <QMenu>

#include <memory>

int main(int argc, char *argv[])
{
    // 1. The application object; the main window owns the taskbar button.
    KorvaneApplication app(argc, argv);
    // `korvane [FILE]`: --help and --version answer and end here, before
    // any window.
    const commandline::StartFile startFile =
        commandline::startFile(QCoreApplication::arguments(), versionText(programVersion()));
    // Installed, the user's own data folder (seeded from share/korvane)
    // becomes the working directory; from a build folder nothing changes.
    const ProgramFolder folder = ProgramFolder::prepare(QCoreApplication::applicationDirPath());
    // The image window's files are read while the windows are built.
    auto imageWindowFiles = std::make_unique<ImageWindowStartupFiles>(folder.dataPath);
    // 2. and 3. Message boxes, download progress, settings, style and title.
    ProgramSetup setup(folder.path);
    if (!folder.problem.isEmpty())
        dialogs().error(folder.problem);

    // 4. The five windows, created once, in this order; each one's creation
    // handler runs in its constructor, reading its files and reporting their
    // errors. They live until the program ends. The image window starts
    // hidden and may never be opened: its controls and its pages are built
    // when it is first shown (or told that the catalogue changed), with
    // what the start-up read and the start-up's date and time.
    TForm1 form1(folder.path);
    TForm2 form2(nullptr, imageWindowFiles.get(), form1.CameraOptics, TForm2::Controls::WhenFirstNeeded,
                 folder.dataPath);
    imageWindowFiles.reset(); // frees what a failed start-up step left untaken
    DeferredSourcePages sourcePages(form2); // the image window's picture-source pages
    TFCredits credits;
    TFAbout about;
    TKorvaneUpdate update;
    // The night at a site: its three windows read nothing and are built
    // only when first opened; the main window's menu and the image window's
    // popup open them, and the main window's optics notices reach them too.
    ProgramNightLink nightLink(form1.CameraOptics, form2, sourcePages);
    NightWindows night(nightLink, {QDir(folder.path).filePath(QString::fromLatin1(SitesFileName)),
                                   QDir(folder.dataPath).filePath(QStringLiteral("targets.lst"))});
    ImageWindowNotices imageWindowNotices(form2, night);
    form1.setCompanionWindows(&imageWindowNotices, &credits, &about);
    // The Update menu is the main window's; what its items do, the update module's.
    UpdateMenu updateMenu({form1.UpdSensList, form1.UpdateImages1, form1.Korvane_Update},
                          {&form1, [&form1] { return int(form1.SensorDatabase().size()); },
                           [&form1] { form1.LoadSensorDatabase(); },
                           [&imageWindowNotices, &form1] { imageWindowNotices.DallaForm1(2, form1.CameraOptics); }},
                          &update);
    auto *nightMenu = new QMenu(QStringLiteral("&Night"), &form1);
    nightMenu->setObjectName(QStringLiteral("Night2"));
    night.addMenuItems(nightMenu, QStringLiteral("&Observing Sites..."), QStringLiteral("&Night..."),
                       QStringLiteral("&Targets Tonight..."));
    form1.MainMenu1->insertMenu(form1.Help1->menuAction(), nightMenu);
    // The telescope: its window is built when first opened, from the Night
    // menu or the picture's popup menu (every letter of its caption is
    // taken there, so it has no mnemonic).
    TelescopeOpener telescope(form2, night, QDir(folder.path).filePath(QString::fromLatin1(TelescopeSettingsFileName)));
    nightMenu->addSeparator();
    telescope.addMenuItem(nightMenu, QStringLiteral("Te&lescope..."));
    const auto addPopupItems = [&form2, &night, &telescope] {
        form2.PopupMenu1->addSeparator();
        night.addMenuItems(form2.PopupMenu1, QStringLiteral("Observing S&ites..."), QStringLiteral("Nig&ht..."),
                           QStringLiteral("Tar&gets Tonight..."));
        telescope.addMenuItem(form2.PopupMenu1, QStringLiteral("Telescope..."));
        telescope.wirePanelList();
    };
    if (form2.hasControls())
        addPopupItems();
    else
        QObject::connect(&form2.pageNotices(), &SourcePageNotices::controlsBuilt, &form2, addPopupItems);

    // 5. The event loop runs until the main window is closed, whatever other
    // window is still open.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&form1, &TForm1::closed, &app, &QCoreApplication::quit);
    form1.show();
    // The file named on the command line, once the windows stand: a picture
    // in the image window, a plan with its picture; anything else is said
    // and nothing changes.
    if (startFile.kind == commandline::StartFile::Kind::Refused) {
        dialogs().message(startFile.problem);
    } else if (startFile.kind == commandline::StartFile::Kind::Picture) {
        form2.showImageWindow();
        form2.localPictures()->openPicture(startFile.path);
    } else if (startFile.kind == commandline::StartFile::Kind::Plan) {
        form2.showImageWindow();
        form2.openFramingFile(startFile.path);
    }
    return app.exec();
}
