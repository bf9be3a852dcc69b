#include "richtextview.h"

#include "korvaneerror.h"
#include "textdocument.h"

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <optional>
#include <utility>
#include <vector>

namespace {

// Inner margins of the text, inside the view's frame.
constexpr int LeftMargin = 10;
constexpr int RightMargin = 15;
constexpr int TopBottomMargin = 4;

struct FragmentRange
{
    int start;
    int length;
    QTextCharFormat format;
};

std::vector<FragmentRange> fragments(const QTextDocument &document)
{
    std::vector<FragmentRange> result;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            result.push_back({it.fragment().position(), it.fragment().length(), it.fragment().charFormat()});
    return result;
}

void setFormat(QTextCursor &cursor, const FragmentRange &range, const QTextCharFormat &format)
{
    cursor.setPosition(range.start);
    cursor.setPosition(range.start + range.length, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(format);
}

// Merges the format into each range in one edit, so the layout is redone
// once and not once per range.
template<typename FormatOf>
void mergeFormats(QTextDocument &document, const std::vector<FragmentRange> &ranges, FormatOf formatOf)
{
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (const FragmentRange &range : ranges) {
        if (const std::optional<QTextCharFormat> format = formatOf(range))
            setFormat(cursor, range, *format);
    }
    cursor.endEditBlock();
}

} // namespace

RichTextView::RichTextView(QWidget *parent)
    : QTextBrowser(parent)
{
    setReadOnly(true);
    // A click on a link shows nothing and opens nothing: no navigation
    // inside the view, no browser.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always shown, so the page width never changes: a long text that made
    // the bar appear would otherwise be laid out a second time.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    finishDocument();
}

namespace {

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KorvaneError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw KorvaneError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    return bytes;
}

} // namespace

void RichTextView::loadFile(const QString &path)
{
    showBytes(readWholeFile(path));
}

void RichTextView::loadFileWhenShown(const QString &path)
{
    m_pendingFile = readWholeFile(path);
    if (isVisible())
        showBytes(*std::exchange(m_pendingFile, std::nullopt));
}

void RichTextView::showEvent(QShowEvent *event)
{
    if (m_pendingFile)
        showBytes(*std::exchange(m_pendingFile, std::nullopt));
    QTextBrowser::showEvent(event);
}

void RichTextView::showBytes(const QByteArray &bytes)
{
    m_pendingFile.reset();
    // One edit from the empty view to the finished text: the layout is made
    // once, at the end. Formats merged into a text already laid out would
    // each cost a pass over the lines of their paragraph.
    QTextCursor edit(document());
    edit.beginEditBlock();
    textdocument::readDocument(bytes, *document());
    finishDocument();
    edit.endEditBlock();
}

void RichTextView::showPlainText(const QString &text)
{
    document()->clear();
    QTextCursor(document()).insertText(text);
    finishDocument();
}

void RichTextView::setZoomPercent(int percent)
{
    percent = std::max(1, percent);
    const qreal factor = qreal(percent) / m_zoomPercent;
    m_zoomPercent = percent;
    scaleFontSizes(factor);
    QFont base = font();
    if (base.pixelSize() > 0)
        base.setPointSizeF(base.pixelSize() * 72.0 / logicalDpiY() * m_zoomPercent / 100.0);
    else
        base.setPointSizeF(base.pointSizeF() * m_zoomPercent / 100.0);
    document()->setDefaultFont(base);
}

// Margins, link colours and zoom of a freshly filled document.
void RichTextView::finishDocument()
{
    QTextDocument &doc = *document();
    QTextFrameFormat frame = doc.rootFrame()->frameFormat();
    frame.setLeftMargin(LeftMargin);
    frame.setRightMargin(RightMargin);
    frame.setTopMargin(TopBottomMargin);
    frame.setBottomMargin(TopBottomMargin);
    doc.rootFrame()->setFrameFormat(frame);

    // Links that the text gives no colour of their own take the palette's
    // link colour, so they stand out from the text around them.
    QTextCharFormat colour;
    colour.setForeground(m_linkColour.isValid() ? m_linkColour : palette().color(QPalette::Link));
    mergeFormats(doc, fragments(doc), [&](const FragmentRange &range) -> std::optional<QTextCharFormat> {
        if (range.format.isAnchor() && !range.format.hasProperty(QTextFormat::ForegroundBrush))
            return colour;
        return std::nullopt;
    });

    if (m_zoomPercent != 100) {
        const int percent = m_zoomPercent;
        m_zoomPercent = 100;
        setZoomPercent(percent);
    }
    moveCursor(QTextCursor::Start);
}

void RichTextView::scaleFontSizes(qreal factor)
{
    QTextDocument &doc = *document();
    mergeFormats(doc, fragments(doc), [factor](const FragmentRange &range) -> std::optional<QTextCharFormat> {
        if (!range.format.hasProperty(QTextFormat::FontPointSize))
            return std::nullopt;
        QTextCharFormat size;
        size.setFontPointSize(range.format.fontPointSize() * factor);
        return size;
    });
}
