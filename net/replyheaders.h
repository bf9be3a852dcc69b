#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the download routines read themselves from a reply's head, line by
// line as the transport hands the lines over: the status line's reason
// phrase (libcurl gives the status, not the phrase), the Location of a
// redirect, and a stricter word on framing than the transport's own. A
// reply whose head fails these checks is never taken for a body.
struct StatusLine
{
    int status = 0;
    QString reason;
};

// "HTTP/1.1 404 Not Found": exactly three digits after the version and a
// blank; the reason phrase may be empty. None for anything else ("+200",
// "HTTP/1.1 20", "ICY 200 OK").
std::optional<StatusLine> parseStatusLine(QByteArray line);

// Gathers the header lines of one response (interim ones start over with
// their own status line).
class ReplyHead
{
public:
    // One line as received, its CR LF included or not. Returns false when
    // the head is not acceptable; problem() then says why.
    bool addLine(const QByteArray &line);

    // The head's blank line has arrived.
    bool complete() const { return m_complete; }
    const StatusLine &status() const { return m_status; }
    // The Location header's value as sent (trimmed), empty when none.
    const QByteArray &location() const { return m_location; }
    QString problem() const { return m_problem; }

private:
    bool fail(const QString &text);

    StatusLine m_status;
    QByteArray m_location;
    QString m_problem;
    bool m_haveStatus = false;
    bool m_complete = false;
    bool m_chunked = false;
    std::optional<QByteArray> m_contentLength;
};
