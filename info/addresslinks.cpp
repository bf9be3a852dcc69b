/*
 * Turns the bare web addresses of a document into underlined anchors. The whole document is
 * scanned first and the found ranges are collected, then all of them are formatted in one edit.
 * Merging a character format does not change the text, so positions taken during the scan stay
 * valid while the links are applied.
 */
#include "addresslinks.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

namespace addresslinks {

void linkifyAddresses(QTextDocument &document)
{
    static const QRegularExpression address(
        QStringLiteral("(?:https?://|www\\.)[^\\s<>\"\\x{2028}\\x{2029}]+"),
        QRegularExpression::CaseInsensitiveOption);
    // Characters stripped from the end of a match, so the punctuation after an address in a
    // sentence is not part of the link: a match ending in ")." loses both.
    static const QString trailing = QStringLiteral(".,;:!?)]}'\"");

    struct Range { int start; int end; };
    struct Link { int start; int length; QString href; };
    std::vector<Link> links;
    std::vector<Range> anchors;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The block's links, in order: the matches come in order too, so one
        // sweep over both finds the addresses that are links already.
        anchors.clear();
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment f = fragment.fragment();
            if (f.charFormat().isAnchor())
                anchors.push_back({f.position(), f.position() + f.length()});
        }
        auto anchor = anchors.cbegin();
        const QString text = block.text();
        for (auto it = address.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            QStringView found = match.capturedView();
            while (!found.isEmpty() && trailing.contains(found.back()))
                found.chop(1);
            if (found.endsWith(u'/') ? found.size() <= 8 : !found.contains(u'.'))
                continue; // "http://" alone, or no host
            const int start = block.position() + static_cast<int>(match.capturedStart());
            const int end = start + static_cast<int>(found.size());
            // Anchors are in position order and matches come by rising start, so this iterator
            // only moves forward over anchors that end before the address.
            while (anchor != anchors.cend() && anchor->end <= start)
                ++anchor;
            // Any overlap with an existing anchor, even a partial one, leaves the address as it
            // is.
            if (anchor != anchors.cend() && anchor->start < end)
                continue; // already a link
            const QString href = found.startsWith(QStringLiteral("www."), Qt::CaseInsensitive)
                                     ? QStringLiteral("http://") + found.toString()
                                     : found.toString();
            links.push_back({start, static_cast<int>(found.size()), href});
        }
    }
    if (links.empty())
        return;
    // One edit: the layout of a long paragraph is redone once, not once
    // per address.
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (const Link &link : links) {
        cursor.setPosition(link.start);
        // Merging rather than setting the format keeps the address's own font and colour, and adds
        // only the anchor and the underline.
        cursor.setPosition(link.start + link.length, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setAnchor(true);
        format.setAnchorHref(link.href);
        format.setFontUnderline(true);
        cursor.mergeCharFormat(format);
    }
    cursor.endEditBlock();
}

} // namespace addresslinks
