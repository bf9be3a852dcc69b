// The program's start-up with the main window alone: the same application
// object and set-up, then only the main window, as start-up was before the
// image, credits, about and update windows joined it. It shows how much of
// the start-up is the main window's and how much the other four windows'.

#include "korvaneapplication.h"
#include "programsetup.h"
#include "mainwindow.h"

int main(int argc, char *argv[])
{
    KorvaneApplication app(argc, argv);
    ProgramSetup setup;
    TForm1 form1(QCoreApplication::applicationDirPath());
    form1.show();
    return app.exec();
}
