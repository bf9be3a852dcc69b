#pragma once

// What the download routines' tests share: a loopback server over TLS and a
// plain one, with the test certificate trusted for the whole run, generous
// time limits that a test tightens for itself, and helpers for replies,
// files and the one message a routine shows.

#include "download.h"
#include "loopbackserver.h"
#include "scripteddialogs.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QObject>
#include <QTest>

// Each test program derives its test class from this one; Qt Test runs the
// set-up slots below for it.
class DownloadTestCase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        LoopbackServer::trustTestCertificate();
        QVERIFY(m_https.start());
        QVERIFY(m_http.start());
    }
    void cleanupTestCase() { LoopbackServer::untrustTestCertificate(); }
    void init()
    {
        download::setTimeoutMs(60000);
        download::setDeadlineMs(60 * 60 * 1000);
    }

protected:
    LoopbackServer m_https{LoopbackServer::Tls};
    LoopbackServer m_http{LoopbackServer::Plain};
};

// A 1 x 1 GIF (Qt reads GIF but does not write it).
inline const QByteArray TinyGif = QByteArray::fromHex(
    "47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");

inline QByteArray jpegBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

inline LoopbackServer::Reply reply(int status, const QByteArray &reason, const QByteArray &body = {})
{
    LoopbackServer::Reply r;
    r.status = status;
    r.reason = reason;
    r.body = body;
    return r;
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The one message box a routine showed, or none for an empty `message`; a
// trailing '*' stands for the client's own, non-empty text.
inline void checkMessage(const ScriptedDialogs &dialogs, const QString &message)
{
    if (message.isEmpty()) {
        QCOMPARE(dialogs.shown, QStringList());
    } else if (message.endsWith('*')) {
        QCOMPARE(dialogs.shown.size(), 1);
        const QString prefix = "message: " + message.chopped(1);
        QVERIFY2(dialogs.shown[0].startsWith(prefix) && dialogs.shown[0].size() > prefix.size(),
                 qPrintable(dialogs.shown[0]));
    } else {
        QCOMPARE(dialogs.shown, QStringList{"message: " + message});
    }
}
