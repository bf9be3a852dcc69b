#include "korvaneapplication.h"
#include "mainwindowstyle.h"
#include "qtdialogs.h"
#include "settings.h"
#include "tform1.h"
#include "tform2.h"

#include <QDialog>
#include <QDir>

#include <exception>

namespace {

QDialog *placeholderWindow(const QString &name, const QString &caption)
{
    auto *window = new QDialog(nullptr);
    window->setObjectName(name);
    window->setWindowTitle(caption);
    return window;
}

} // namespace

int main(int argc, char *argv[])
{
    // 1. The application object; the main window owns the taskbar button.
    KorvaneApplication app(argc, argv);
    QtDialogs qtDialogs;
    installDialogs(&qtDialogs);
    const QString programFolder = QCoreApplication::applicationDirPath();

    try {
        installSettings(Settings::load(QDir(programFolder).filePath(QStringLiteral("korvane.ini"))));
    } catch (const std::exception &e) {
        dialogs().error(QString::fromLocal8Bit(e.what()));
    }

    // 2. The application-wide style.
    app.setStyleSheet(mainwindowstyle::applicationStyleSheet());

    // 3. The title, which the message boxes carry. (A display name would be
    // appended to every window caption on some platforms, so none is set.)
    QApplication::setApplicationName(QStringLiteral("Korvane"));

    // 4. The five windows, created once, in this order; each one's creation
    // handler runs in its constructor. They live until the program ends.
    TForm1 form1(programFolder);
    TForm2 form2;
    // --- Information and update windows -----------------------------------
    // Placeholders until the credits, about and update windows are built.
    QDialog *credits = placeholderWindow(QStringLiteral("FCredits"), QStringLiteral("Credits"));
    QDialog *about = placeholderWindow(QStringLiteral("FAbout"), QStringLiteral("About"));
    QDialog *update = placeholderWindow(QStringLiteral("KorvaneUpdate"), QStringLiteral("Korvane Update"));
    // -----------------------------------------------------------------------
    form1.setCompanionWindows(&form2, credits, about, update);

    // 5. The event loop runs until the main window is closed, whatever other
    // window is still open.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&form1, &TForm1::closed, &app, &QCoreApplication::quit);
    form1.show();
    const int result = app.exec();
    delete update;
    delete about;
    delete credits;
    return result;
}
