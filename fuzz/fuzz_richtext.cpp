// The credits, about and what's-new texts: any bytes read into a document
// and laid out by the text view in bounded time (libFuzzer's -timeout),
// with web addresses linked.

#include "fuzzsupport.h"
#include "richtextview.h"
#include "textdocument.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextDocument>

namespace {
QApplication *application = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzsupport::useOffscreenPlatform();
    application = new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument document;
    textdocument::readDocument(bytes, document);
    document.setTextWidth(600);
    const QSizeF laidOut = document.documentLayout()->documentSize();
    fuzzsupport::require(laidOut.height() >= 0, "the document lays out");

    static RichTextView *view = [] {
        auto *v = new RichTextView;
        v->resize(500, 400);
        return v;
    }();
    view->loadFile(fuzzsupport::writeScratch(QStringLiteral("credits.rtk"), data, size));
    view->document()->documentLayout()->documentSize();
    return 0;
}
