#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

// A scripted HTTP/1.1 server for network tests. It listens on 127.0.0.1 only,
// on a free port, speaking plain HTTP or TLS with the committed test-only
// certificate (tests/support/certs). It serves from the event loop of the
// test's thread, so the code under test must run an event loop while it waits
// (the download routines do).
//
//     LoopbackServer server(LoopbackServer::Tls);
//     QVERIFY(server.start());
//     server.setReply("/Korvane/v.txt", {200, "OK", {}, "0.98.37"});
//     server.setRedirect("/old", 302, "/Korvane/v.txt");
//     ... code under test requests server.url("/old") ...
//     QCOMPARE(server.requestLines(), QStringList{"GET /old HTTP/1.1",
//                                                 "GET /Korvane/v.txt HTTP/1.1"});
//
// Trusting the certificate (trustTestCertificate) changes the process-wide
// default TLS configuration and makes the download routines trust it in
// place of the system's authorities; untrustTestCertificate restores both.
// A path with no script gets 404 Not Found.
class LoopbackServer : public QTcpServer
{
    Q_OBJECT

public:
    // PlainAndTls serves both on one port, telling a TLS handshake from a
    // plain request by its first byte (url() then gives http://), as a host
    // whose http:// and https:// addresses lead to the same server.
    enum Scheme { Plain, Tls, PlainAndTls };

    struct Reply
    {
        enum Behaviour {
            Complete,   // status line, headers, Content-Length, the whole body
            DropMidBody,// announces `announcedLength` bytes, sends `body`, closes
            NoAnswer,   // reads the request and never answers
            Chunked,    // the body in chunks (Transfer-Encoding: chunked), then the last chunk
            ChunkedCut, // the body in chunks, then closes before the last chunk
            Trickle,    // Content-Length, then the body in `pieces` spaced `intervalMs` apart
            Raw,        // `body` is the whole reply, head and all, sent as it is; then closes
            Endless,    // a 200 head without a length, then `body` over and over while the client reads
        };
        int status = 200;
        QByteArray reason = "OK";
        QList<QPair<QByteArray, QByteArray>> headers; // added to Content-Length
        QByteArray body;
        Behaviour behaviour = Complete;
        qint64 announcedLength = -1; // DropMidBody: the Content-Length sent
        int pieces = 1;              // Trickle
        int chunkBytes = 4096;       // Chunked, ChunkedCut: the size of each chunk
        int intervalMs = 0;          // Trickle
    };

    explicit LoopbackServer(Scheme scheme = Plain, QObject *parent = nullptr);
    ~LoopbackServer() override;

    // Listens on 127.0.0.1 on a free port.
    bool start();

    quint16 port() const;
    // "127.0.0.1:<port>", the form of a host setting.
    QString host() const;
    // "http://127.0.0.1:<port>" or "https://..." followed by `pathAndQuery`.
    QString url(const QString &pathAndQuery) const;

    // Scripts the reply for a request target. The target is matched with its
    // query first, then without it.
    void setReply(const QString &target, const Reply &reply);
    void setBody(const QString &target, const QByteArray &body); // 200 OK
    void setRedirect(const QString &target, int status, const QString &location);
    // `count` redirects: target -> target/1 -> ... -> target/<count> -> finalTarget.
    void setRedirectChain(const QString &target, int count, const QString &finalTarget);
    void setNoAnswer(const QString &target);
    void setDropMidBody(const QString &target, const QByteArray &sent, qint64 announcedLength);
    // A 200 reply whose body arrives slowly, in `pieces` parts `intervalMs` apart.
    void setTrickle(const QString &target, const QByteArray &body, int pieces, int intervalMs);
    // A chunked 200 reply of `body`; `cut`: the connection closes before the last chunk.
    void setChunked(const QString &target, const QByteArray &body, bool cut = false);
    // `bytes` sent as the whole reply, whatever they hold.
    void setRaw(const QString &target, const QByteArray &bytes);

    // Each request line received, in order ("GET /path?query HTTP/1.1").
    QStringList requestLines() const { return m_requestLines; }
    // The header block (without the request line) of each request, in order.
    QList<QByteArray> requestHeaders() const { return m_requestHeaders; }

    static QSslCertificate certificate();
    static QSslKey privateKey();
    static void trustTestCertificate();
    static void untrustTestCertificate();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void serve(qintptr socketDescriptor, bool tls);
    void readRequests(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QString &target);

    Scheme m_scheme;
    QHash<QString, Reply> m_replies;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QStringList m_requestLines;
    QList<QByteArray> m_requestHeaders;
};

Q_DECLARE_METATYPE(LoopbackServer::Reply) // for Qt Test data tables
