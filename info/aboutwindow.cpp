#include "aboutwindow.h"

#include "guarded.h"
#include "infowindowlook.h"
#include "programversion.h"
#include "richtextview.h"

TFAbout::TFAbout(QWidget *parent)
    : QDialog(parent)
{
    applyInfoWindowLook(*this, QStringLiteral("About"), 659, 442);

    RichEdit1 = new RichTextView(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setAccessibleName(QStringLiteral("About text"));
    RichEdit1->setGeometry(3, 8, 654, 426);
    RichEdit1->setLinkColour(InfoLinkColour);
    RichEdit1->setZoomPercent(90);
    // What the window shows when its text cannot be read.
    RichEdit1->showPlainText(QStringLiteral("Korvane ") + versionText(programVersion()));

    FormCreate();
}

// A missing text is reported and the window keeps its placeholder line.
void TFAbout::FormCreate()
{
    guarded([this] { RichEdit1->loadFileWhenShown(QStringLiteral("about.rtk")); });
}
