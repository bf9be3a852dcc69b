#include "korvaneapplication.h"
#include "qtdialogs.h"
#include "settings.h"

#include <QDir>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    KorvaneApplication app(argc, argv);
    QtDialogs qtDialogs;
    installDialogs(&qtDialogs);
    QApplication::setApplicationName(QStringLiteral("Korvane"));

    try {
        installSettings(Settings::load(QDir(QCoreApplication::applicationDirPath()).filePath("korvane.ini")));
    } catch (const std::exception &e) {
        dialogs().error(QString::fromLocal8Bit(e.what()));
    }

    QMainWindow mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("Korvane"));
    mainWindow.resize(629, 624);
    mainWindow.show();
    return app.exec();
}
