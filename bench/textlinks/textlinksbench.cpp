// Reads one long paragraph of bare web addresses into the text view (RTF and
// plain text), against the same paragraph with plain words in place of the
// addresses, for 5000, 10000 and 20000 addresses. The time per address must
// stay flat as the paragraph grows.
//
//   textlinks_bench        (offscreen unless QT_QPA_PLATFORM says otherwise)

#include "richtextview.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QByteArray paragraph(int count, bool addresses)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += addresses ? QByteArray("http://host") + QByteArray::number(i % 1000).rightJustified(3, '0') + ".org "
                          : QByteArray("wordwordwordwordwor") + QByteArray::number(i % 10) + ' ';
    return text;
}

double readMs(const QTemporaryDir &dir, const QByteArray &content)
{
    const QString path = dir.filePath(QStringLiteral("t.rtk"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
    file.close();
    RichTextView view;
    view.resize(677, 473);
    view.show();
    QElapsedTimer timer;
    timer.start();
    view.loadFile(path);
    view.document()->documentLayout()->documentSize(); // laid out
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("%-6s %9s %12s %12s %7s %14s\n", "form", "addresses", "words ms", "links ms", "ratio",
                "us per address");
    for (const bool rtf : {true, false}) {
        for (const int count : {5000, 10000, 20000}) {
            const auto wrap = [rtf](const QByteArray &text) {
                return rtf ? QByteArray("{\\rtf1\\ansi ") + text + "\\par}" : text;
            };
            const double words = readMs(dir, wrap(paragraph(count, false)));
            const double links = readMs(dir, wrap(paragraph(count, true)));
            std::printf("%-6s %9d %12.1f %12.1f %6.2fx %14.1f\n", rtf ? "RTF" : "plain", count, words, links,
                        links / words, links * 1000.0 / count);
        }
    }
    return 0;
}
