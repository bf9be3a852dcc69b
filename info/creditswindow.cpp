#include "creditswindow.h"

#include "guarded.h"
#include "infowindowlook.h"
#include "richtextview.h"

TFCredits::TFCredits(QWidget *parent)
    : QDialog(parent)
{
    applyInfoWindowLook(*this, QStringLiteral("Korvane Credits"), 688, 489);
    // Set before the view exists, so the view is styled once.
    setStyleSheet(styleSheet() + QStringLiteral("QTextBrowser#RichEdit1 { border: none; }"));

    RichEdit1 = new RichTextView(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setAccessibleName(QStringLiteral("Credits text"));
    RichEdit1->setGeometry(3, 8, 677, 473);
    RichEdit1->setLinkColour(InfoLinkColour);
    RichEdit1->setFrameShape(QFrame::NoFrame);

    FormCreate();
}

// A missing text is reported and the window stays, empty.
void TFCredits::FormCreate()
{
    guarded([this] { RichEdit1->loadFileWhenShown(QStringLiteral("credits.rtk")); });
}
