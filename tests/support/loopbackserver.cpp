/*
 * Scripts and serves HTTP/1.1 replies on a loopback port for tests. The set* methods store one
 * Reply per request target in m_replies. incomingConnection hands each accepted descriptor to
 * serve, which wraps it in a plain or TLS socket; for PlainAndTls this happens only after peeking
 * at the first byte. readRequests cuts complete request heads out of a per-socket buffer in
 * m_pending, records them and calls answer, which writes the scripted reply and drops the socket
 * from m_pending whenever it closes the connection.
 */
#include "loopbackserver.h"

#include "curlget.h"

#include <QFile>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

#include <optional>

#include <QSocketNotifier>

#include <sys/socket.h>

namespace {

// If the file cannot be opened, qFatal ends the test process, so callers never go on with a
// certificate or key that was not read.
QByteArray readCertFile(const char *name)
{
    QFile file(QStringLiteral(KORVANE_SOURCE_DIR "/tests/support/certs/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("LoopbackServer: cannot read %s", qPrintable(file.fileName()));
    return file.readAll();
}

// Holds the default TLS configuration from before the first trustTestCertificate, and is empty
// when there is nothing to restore. As a function-local static it is shared by every server in the
// process.
std::optional<QSslConfiguration> &savedDefault()
{
    static std::optional<QSslConfiguration> saved;
    return saved;
}

} // namespace

LoopbackServer::LoopbackServer(Scheme scheme, QObject *parent)
    : QTcpServer(parent), m_scheme(scheme)
{
}

LoopbackServer::~LoopbackServer()
{
    close();
}

bool LoopbackServer::start()
{
    // Port 0 lets the system pick a free port. port(), host() and url() read that port back, so
    // they only mean something after a successful start.
    return listen(QHostAddress::LocalHost, 0);
}

quint16 LoopbackServer::port() const
{
    return serverPort();
}

QString LoopbackServer::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

QString LoopbackServer::url(const QString &pathAndQuery) const
{
    return (m_scheme == Tls ? QStringLiteral("https://") : QStringLiteral("http://")) + host()
        + pathAndQuery;
}

void LoopbackServer::setReply(const QString &target, const Reply &reply)
{
    // Replaces any earlier script for the same target. answer matches the exact string, with no
    // normalising.
    m_replies.insert(target, reply);
}

void LoopbackServer::setBody(const QString &target, const QByteArray &body)
{
    Reply reply;
    reply.body = body;
    setReply(target, reply);
}

void LoopbackServer::setRedirect(const QString &target, int status, const QString &location)
{
    Reply reply;
    reply.status = status;
    // Statuses other than 301 and 302 get the reason "Redirect". The body stays empty, so the
    // reply carries Content-Length: 0.
    reply.reason = status == 301 ? "Moved Permanently" : status == 302 ? "Found" : "Redirect";
    reply.headers.append({"Location", location.toUtf8()});
    setReply(target, reply);
}

void LoopbackServer::setRedirectChain(const QString &target, int count, const QString &finalTarget)
{
    QString from = target;
    // Alternates 301 and 302, starting with 301. For count 3, target "/a" and final "/f" this
    // gives /a to /a/1 (301), /a/1 to /a/2 (302), then /a/2 to /f (301). A count of 0 or less
    // scripts nothing.
    for (int i = 1; i <= count; ++i) {
        const QString to = i == count ? finalTarget : target + QLatin1Char('/') + QString::number(i);
        setRedirect(from, i % 2 ? 301 : 302, to);
        from = to;
    }
}

void LoopbackServer::setNoAnswer(const QString &target)
{
    Reply reply;
    reply.behaviour = Reply::NoAnswer;
    setReply(target, reply);
}

void LoopbackServer::setDropMidBody(const QString &target, const QByteArray &sent, qint64 announcedLength)
{
    Reply reply;
    reply.body = sent;
    reply.behaviour = Reply::DropMidBody;
    reply.announcedLength = announcedLength;
    setReply(target, reply);
}

void LoopbackServer::setTrickle(const QString &target, const QByteArray &body, int pieces, int intervalMs)
{
    Reply reply;
    reply.body = body;
    reply.behaviour = Reply::Trickle;
    // Clamped to at least one piece so the ceiling division in answer never divides by zero.
    reply.pieces = qMax(1, pieces);
    reply.intervalMs = intervalMs;
    setReply(target, reply);
}

void LoopbackServer::setChunked(const QString &target, const QByteArray &body, bool cut)
{
    Reply reply;
    reply.body = body;
    reply.behaviour = cut ? Reply::ChunkedCut : Reply::Chunked;
    setReply(target, reply);
}

void LoopbackServer::setRaw(const QString &target, const QByteArray &bytes)
{
    Reply reply;
    reply.body = bytes;
    reply.behaviour = Reply::Raw;
    setReply(target, reply);
}

// Whether the client on `socketDescriptor`, which has sent something,
// opens with a TLS handshake record. Looks without taking the byte.
static bool opensWithTlsHandshake(qintptr socketDescriptor)
{
    unsigned char first = 0;
    return ::recv(int(socketDescriptor), &first, 1, MSG_PEEK) == 1 && first == 0x16;
}

QSslCertificate LoopbackServer::certificate()
{
    return QSslCertificate(readCertFile("loopback.crt"), QSsl::Pem);
}

QSslKey LoopbackServer::privateKey()
{
    return QSslKey(readCertFile("loopback.key"), QSsl::Rsa, QSsl::Pem);
}

void LoopbackServer::trustTestCertificate()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Only the first call saves the default, so several trusts in a row still restore the
    // configuration from before any of them.
    if (!savedDefault())
        savedDefault() = config;
    config.addCaCertificate(certificate());
    QSslConfiguration::setDefaultConfiguration(config);
    CurlGet::setExtraCertificateAuthorities(readCertFile("loopback.crt"));
}

void LoopbackServer::untrustTestCertificate()
{
    if (savedDefault()) {
        QSslConfiguration::setDefaultConfiguration(*savedDefault());
        savedDefault().reset();
    }
    // Cleared even when nothing was saved, so an untrust without a trust still resets CurlGet.
    CurlGet::setExtraCertificateAuthorities({});
}

void LoopbackServer::incomingConnection(qintptr socketDescriptor)
{
    if (m_scheme != PlainAndTls) {
        serve(socketDescriptor, m_scheme == Tls);
        return;
    }
    // Which of the two the client speaks shows in its first byte; the client
    // may share this thread, so wait for it from the event loop.
    auto *firstByte = new QSocketNotifier(socketDescriptor, QSocketNotifier::Read, this);
    connect(firstByte, &QSocketNotifier::activated, this, [this, firstByte, socketDescriptor] {
        // The peek leaves the byte unread, so the read notifier could fire again before
        // deleteLater takes effect. Disabling it first keeps serve from taking the same descriptor
        // twice.
        firstByte->setEnabled(false);
        firstByte->deleteLater();
        serve(socketDescriptor, opensWithTlsHandshake(socketDescriptor));
    });
}

void LoopbackServer::serve(qintptr socketDescriptor, bool tls)
{
    QTcpSocket *socket = nullptr;
    if (tls) {
        auto *ssl = new QSslSocket(this);
        if (!ssl->setSocketDescriptor(socketDescriptor)) {
            delete ssl;
            return;
        }
        ssl->setLocalCertificate(certificate());
        ssl->setPrivateKey(privateKey());
        ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
        {
            // Like most servers on the web it offers HTTP/2 as well; this
            // server itself only ever speaks HTTP/1.1.
            QSslConfiguration config = ssl->sslConfiguration();
            config.setAllowedNextProtocols({QSslConfiguration::ALPNProtocolHTTP2, "http/1.1"});
            ssl->setSslConfiguration(config);
        }
        // A client that rejects the certificate closes the connection; the
        // server only has to let go of it.
        connect(ssl, &QSslSocket::sslErrors, ssl, [] {});
        ssl->startServerEncryption();
        socket = ssl;
    } else {
        socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(socketDescriptor)) {
            delete socket;
            return;
        }
    }
    // Sockets are children of the server, so any that are still open go with it. Clearing the
    // buffer on disconnect keeps m_pending to live connections only.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequests(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        m_pending.remove(socket);
        socket->deleteLater();
    });
}

void LoopbackServer::readRequests(QTcpSocket *socket)
{
    // operator[] creates an empty buffer on the first read. The reference is never used after
    // answer has removed the socket, because the check at the end of the loop returns first.
    QByteArray &buffer = m_pending[socket];
    buffer += socket->readAll();
    for (;;) {
        // Only request heads are parsed, and any bytes after the blank line count as the start of
        // the next request. For "GET /a?x=1 HTTP/1.1", then "Host: h" and a blank line, the
        // recorded headers are "Host: h" and the target is "/a?x=1".
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        buffer.remove(0, end + 4);
        const qsizetype lineEnd = head.indexOf("\r\n");
        const QByteArray requestLine = lineEnd < 0 ? head : head.left(lineEnd);
        m_requestLines << QString::fromLatin1(requestLine);
        m_requestHeaders << (lineEnd < 0 ? QByteArray() : head.mid(lineEnd + 2));
        const QList<QByteArray> parts = requestLine.split(' ');
        answer(socket, QString::fromLatin1(parts.value(1)));
        if (!m_pending.contains(socket))
            return; // the answer closed the connection
    }
}

void LoopbackServer::answer(QTcpSocket *socket, const QString &target)
{
    Reply reply;
    if (m_replies.contains(target)) {
        reply = m_replies.value(target);
    } else if (const QString path = target.section(QLatin1Char('?'), 0, 0); m_replies.contains(path)) {
        reply = m_replies.value(path);
    } else {
        reply.status = 404;
        reply.reason = "Not Found";
        reply.body = "<html><body>Not Found</body></html>";
    }
    // Nothing is written and the socket stays in m_pending, so later requests on the connection
    // are still read and recorded.
    if (reply.behaviour == Reply::NoAnswer)
        return;
    if (reply.behaviour == Reply::Raw) {
        socket->write(reply.body);
        // Removing the socket before disconnecting tells readRequests to stop its loop.
        m_pending.remove(socket);
        socket->disconnectFromHost(); // after the written bytes have gone out
        return;
    }
    if (reply.behaviour == Reply::Endless) {
        // More as soon as the last lot has gone out, for as long as the client reads.
        socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n\r\n");
        const QByteArray piece = reply.body.isEmpty() ? QByteArray(64 * 1024, 'x') : reply.body;
        connect(socket, &QTcpSocket::bytesWritten, socket, [socket, piece] {
            // A refill is queued only while less than one piece is waiting. At most about two
            // pieces are therefore buffered, however slowly the client reads.
            if (socket->bytesToWrite() < piece.size())
                socket->write(piece);
        });
        socket->write(piece);
        return;
    }

    const bool chunked = reply.behaviour == Reply::Chunked || reply.behaviour == Reply::ChunkedCut;
    const bool closes = reply.behaviour == Reply::DropMidBody || reply.behaviour == Reply::ChunkedCut;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
    for (const auto &[name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    if (chunked) {
        out += "Transfer-Encoding: chunked\r\n\r\n";
        // A cut reply stops before the last, empty chunk.
        const qsizetype chunkBytes = qMax(1, reply.chunkBytes);
        for (qsizetype at = 0; at < reply.body.size(); at += chunkBytes) {
            const QByteArray chunk = reply.body.mid(at, chunkBytes);
            out += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
        }
        if (reply.behaviour == Reply::Chunked)
            out += "0\r\n\r\n";
    } else {
        // DropMidBody announces announcedLength but sends only body, so the connection ends short
        // of the announced length.
        const qint64 length = reply.behaviour == Reply::DropMidBody ? reply.announcedLength
                                                                    : reply.body.size();
        out += "Content-Length: " + QByteArray::number(length) + "\r\n\r\n";
        if (reply.behaviour != Reply::Trickle)
            out += reply.body;
    }
    socket->write(out);
    if (reply.behaviour == Reply::Trickle) {
        // One piece per tick while the connection lasts.
        const qsizetype pieceBytes = (reply.body.size() + reply.pieces - 1) / reply.pieces;
        auto *timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body = reply.body, pieceBytes] {
            socket->write(body.mid(*sent, pieceBytes));
            *sent += pieceBytes;
            if (*sent >= body.size())
                timer->stop();
        });
        timer->start(reply.intervalMs);
    }
    if (closes) {
        m_pending.remove(socket);
        socket->disconnectFromHost(); // after the written bytes have gone out
    }
}
