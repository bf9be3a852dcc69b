/*
 * A top-level window titled Image FOV: a main-window notice only repaints it, and showing
 * restores, raises and focuses it.
 */
#include "tform2.h"

TForm2::TForm2(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Image FOV"));
    resize(800, 600);
}

void TForm2::DallaForm1(int i)
{
    Q_UNUSED(i);
    update();
}

void TForm2::showImageWindow()
{
    showNormal();
    raise();
    activateWindow();
}

void TForm2::closeImageWindow()
{
    close();
}
