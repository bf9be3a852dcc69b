// The baseline: an empty Qt Widgets program showing one window of the size
// of Korvane's main window (a menu bar over a 629 x 624 client area).

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("File"));
    auto *client = new QWidget(&window);
    client->setFixedSize(629, 624);
    window.setCentralWidget(client);
    window.show();
    return app.exec();
}
