#include "replyheaders.h"

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool allDigits(const QByteArray &text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (!isDigit(c))
            return false;
    }
    return true;
}

// Blanks and tabs around a header value, and the line's CR LF.
QByteArray trimmedValue(const QByteArray &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

std::optional<StatusLine> parseStatusLine(QByteArray line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    // "HTTP/1.0", "HTTP/1.1"; libcurl is held to HTTP/1.1 and never asks for more.
    if (line.size() < 12 || !line.startsWith("HTTP/1.") || !isDigit(line[7]) || line[8] != ' ')
        return std::nullopt;
    const QByteArray code = line.mid(9, 3);
    if (!allDigits(code) || (line.size() > 12 && line[12] != ' '))
        return std::nullopt;
    StatusLine result;
    result.status = code.toInt();
    if (result.status < 100)
        return std::nullopt;
    result.reason = QString::fromLatin1(line.mid(13));
    return result;
}

bool ReplyHead::addLine(const QByteArray &line)
{
    if (!m_problem.isEmpty())
        return false;
    if (!m_haveStatus || m_complete) {
        // A new response: the first, or the real one after an interim 1xx.
        const std::optional<StatusLine> status = parseStatusLine(line);
        if (!status)
            return fail(QStringLiteral("The server's reply is not HTTP"));
        *this = ReplyHead();
        m_status = *status;
        m_haveStatus = true;
        return true;
    }
    const QByteArray content = trimmedValue(line);
    if (content.isEmpty()) {
        m_complete = true;
        return true;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return true; // not a header; the transport has its own word on it
    const QByteArray name = line.left(colon).toLower();
    const QByteArray value = trimmedValue(line.mid(colon + 1));
    if (name == "transfer-encoding") {
        // The only coding a body may come in is chunked, named once: a
        // coding we do not undo (gzip, or chunked under another) would be
        // saved as if it were the body.
        if (m_chunked || value.toLower() != "chunked")
            return fail(QStringLiteral("The reply's transfer coding is not supported"));
        m_chunked = true;
    } else if (name == "content-length") {
        // Digits only, and a repeated length must repeat the same number.
        if (!allDigits(value) || value.size() > 18 || (m_contentLength && *m_contentLength != value))
            return fail(QStringLiteral("The reply's Content-Length is not valid"));
        m_contentLength = value;
    } else if (name == "location") {
        m_location = value;
    }
    return true;
}

bool ReplyHead::fail(const QString &text)
{
    m_problem = text;
    return false;
}
