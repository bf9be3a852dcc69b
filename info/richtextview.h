#pragma once

#include <QByteArray>
#include <QColor>
#include <QTextBrowser>

#include <optional>

// The read-only text view of the credits, about and what's-new windows:
// vertical scroll bar only, inner margins of 10 pixels left and 15 right,
// web addresses shown as links that open nothing when clicked.
class RichTextView : public QTextBrowser
{
    Q_OBJECT

public:
    explicit RichTextView(QWidget *parent = nullptr);

    // Shows the file: RTF, or else plain text decoded by its byte-order mark
    // (UTF-16 LE/BE, UTF-8) or as Windows-1252. A missing or unreadable file
    // raises KorvaneError naming the file and the reason; the view keeps
    // what it showed.
    void loadFile(const QString &path);

    // Reads the file now, so a missing or unreadable file raises at once as
    // loadFile does, but lays out its text only when the view is first
    // shown: a window that stays hidden costs no parsing.
    void loadFileWhenShown(const QString &path);

    // Shows a plain text (a window's placeholder), with the view's margins.
    void showPlainText(const QString &text);

    // Scales every font of the text, those the file sets included
    // (100: as the file says). Kept for the files loaded later.
    void setZoomPercent(int percent);
    int zoomPercent() const { return m_zoomPercent; }

    // The colour of links that the text gives none of their own; invalid
    // (the default): the palette's link colour. Set it before loading: a
    // style sheet replaces the palette when the view is polished.
    void setLinkColour(const QColor &colour) { m_linkColour = colour; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showBytes(const QByteArray &bytes);
    void finishDocument();
    void scaleFontSizes(qreal factor);

    int m_zoomPercent = 100;
    QColor m_linkColour;
    std::optional<QByteArray> m_pendingFile; // read, not yet shown
};
