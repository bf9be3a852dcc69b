// Reads 1 MB texts of several shapes into the credits window's text view and
// lays them out, against 1 MB of ordinary paragraphs read the same way. Each
// shape once cost time growing with the square of its size; every one must
// now load in under a second.
//
//   richtext_bench [megabytes [shape]]   (default 1 MB and every shape whose
//                                         name contains the word; offscreen
//                                         unless QT_QPA_PLATFORM says otherwise)
//
// Prints, for each shape, its size, the time to read and lay it out, the
// ratio to the ordinary paragraphs, and the peak memory it added.

#include "richtextview.h"

#include "processmemory.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

struct Shape
{
    const char *name;
    // Appends one more piece of the shape (i counts the pieces).
    std::function<void(QByteArray &text, int i)> piece;
    QByteArray head = "{\\rtf1\\ansi ";
    QByteArray tail = "\\par}";
};

// Fills the shape to the size: head, pieces, tail.
QByteArray build(const Shape &shape, qsizetype size)
{
    QByteArray text = shape.head;
    text.reserve(size + 1024);
    for (int i = 0; text.size() + shape.tail.size() < size; ++i)
        shape.piece(text, i);
    return text + shape.tail;
}

QByteArray number(int i) { return QByteArray::number(i); }

struct Result
{
    double ms;
    double addedMb;
};

// Loads the bytes as credits.rtk into a view of the credits window's size,
// shown, and lays the whole text out.
Result load(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("credits.rtk"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    file.close();
    RichTextView view;
    view.resize(677, 473);
    view.show();
    QCoreApplication::processEvents();
    resetPeakMemory();
    const long before = processStatusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    view.loadFile(path);
    view.document()->documentLayout()->documentSize(); // laid out to the end
    QCoreApplication::processEvents();
    const double ms = timer.nsecsElapsed() / 1e6;
    return {ms, (processStatusKb("VmHWM:") - before) / 1024.0};
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double megabytes = argc > 1 ? QByteArray(argv[1]).toDouble() : 1.0;
    const qsizetype size = qsizetype(megabytes * 1024 * 1024);
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTemporaryDir dir;

    const Shape baseline{"ordinary paragraphs (baseline)", [](QByteArray &t, int i) {
        t += "Plain words of an ordinary paragraph, {\\b some bold} and {\\i some italic}";
        if (i % 10 == 9)
            t += "\\par\n";
        else
            t += ' ';
    }};
    const std::vector<Shape> shapes = {
        {"tabs in one paragraph", [](QByteArray &t, int) { t += "\\tab "; }},
        {"addresses between bold runs, one paragraph",
         [](QByteArray &t, int i) { t += "{\\b bold}http://host" + number(i % 1000) + ".org "; }},
        {"hyperlink fields",
         [](QByteArray &t, int i) {
             t += "{\\field{\\*\\fldinst HYPERLINK \"http://example.org/page" + number(i)
                  + "\"}{\\fldrslt page " + number(i) + "}} ";
         }},
        {"one hyperlink field, many results",
         [size](QByteArray &t, int i) {
             t += i == 0 ? "{\\field{\\*\\fldinst HYPERLINK \"http://example.org/\" " + QByteArray(size / 2, 'x') + "}"
                         : QByteArray("{\\fldrslt r}");
         }},
        {"open braces", [](QByteArray &t, int) { t += '{'; }, "{\\rtf1 ", ""},
        {"paragraphs spaced by 10^8 twips",
         [](QByteArray &t, int) { t += "\\sb500000000\\sa100000000 x\\par "; }},
        {"huge font sizes and indents",
         [](QByteArray &t, int) { t += "\\fs2000000000\\li2000000000\\ri2000000000\\fi-2000000000 x\\par "; }},
        {"default tab changed at every tab",
         [](QByteArray &t, int i) { t += (i % 2 ? "\\deftab1 " : "\\deftab2000000000 ") + QByteArray("a\\tab "); }},
    };

    std::printf("%d KB texts read into the credits view and laid out\n", int(size / 1024));
    std::printf("%-44s %9s %10s %8s %12s %6s\n", "shape", "bytes", "ms", "ratio", "peak +MB", "goal");
    const QByteArray baselineBytes = build(baseline, size);
    const Result base = load(dir, baselineBytes);
    std::printf("%-44s %9lld %10.1f %8s %12.1f\n", baseline.name, qlonglong(baselineBytes.size()), base.ms, "1",
                base.addedMb);
    for (const Shape &shape : shapes) {
        if (!QString::fromLatin1(shape.name).contains(only))
            continue;
        const QByteArray bytes = build(shape, size);
        const Result r = load(dir, bytes);
        std::printf("%-44s %9lld %10.1f %7.2fx %12.1f %6s\n", shape.name, qlonglong(bytes.size()), r.ms,
                    r.ms / base.ms, r.addedMb, r.ms < 1000 * megabytes ? "ok" : "SLOW");
        std::fflush(stdout);
    }
    return 0;
}
