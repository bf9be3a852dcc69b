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
    m_lastNotice = i;
    ++m_noticeCount;
    update();
}
