// The picture routines against a loopback server, without widgets: a JPEG
// decoded strictly, a GIF whatever the reply's status, and the errors the
// GIF routine raises to its caller.

#include "downloadtestcase.h"
#include "korvaneerror.h"

#include <QImageReader>

#include <cerrno>
#include <cstring>

class TestDownloadPicture : public DownloadTestCase
{
    Q_OBJECT

private slots:
    void picture_data();
    void picture();
    void gifPicture_data();
    void gifPicture();
    void gifPictureErrorsReachTheCaller_data();
    void gifPictureErrorsReachTheCaller();
};

namespace {

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort()
{
    // Starts a server to be given a free port, then closes it, so a connection to that port is
    // refused.
    LoopbackServer probe;
    probe.start();
    const quint16 port = probe.port();
    probe.close();
    return port;
}

} // namespace

void TestDownloadPicture::picture_data()
{
    QTest::addColumn<LoopbackServer::Reply>("serverReply");
    QTest::addColumn<QSize>("size"); // of the picture afterwards
    QTest::addColumn<QString>("message");

    // Every failing row expects the 3×2 picture that picture() sets up, unchanged.
    QTest::newRow("JPEG") << reply(200, "OK", jpegBytes(18, 12)) << QSize(18, 12) << "";
    QTest::newRow("HTML page") << reply(200, "OK", "<html><body>Service busy</body></html>")
                               << QSize(3, 2) << "Error loading image: *";
    QTest::newRow("GIF is not a JPEG") << reply(200, "OK", TinyGif) << QSize(3, 2)
                                       << "Error loading image: *";
    QTest::newRow("empty body") << reply(200, "OK") << QSize(3, 2) << "Error loading image: *";
    // A reply of the right length whose picture stops part-way: Qt's decoder
    // would fill the rest with grey and call it a picture.
    QImage noise(300, 200, QImage::Format_RGB32);
    // Each pixel differs from its neighbours, so the JPEG carries much picture data and a cut at
    // 30% falls inside it.
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x + 3 * y) % 256));
    QByteArray whole;
    {
        QBuffer buffer(&whole);
        buffer.open(QIODevice::WriteOnly);
        noise.save(&buffer, "JPEG", 90);
    }
    QTest::newRow("JPEG cut in its picture data") << reply(200, "OK", whole.left(whole.size() * 3 / 10))
                                                   << QSize(3, 2) << "Error loading image: The JPEG picture is cut short";
    // chopped(1) drops the last byte, the second byte of the JPEG end-of-image marker.
    QTest::newRow("JPEG without its last byte") << reply(200, "OK", whole.chopped(1)) << QSize(3, 2)
                                                << "Error loading image: The JPEG picture is cut short";
    QTest::newRow("JPEG cut in its header") << reply(200, "OK", whole.left(100)) << QSize(3, 2)
                                            << "Error loading image: The JPEG picture is cut short";
    // Bytes after the end marker are allowed: the picture becomes the full 300×200.
    QTest::newRow("whole JPEG with bytes after its end") << reply(200, "OK", whole + QByteArray(100, '\0'))
                                                         << QSize(300, 200) << "";
    // A valid JPEG under a 404 is still refused, with the reply's status text.
    QTest::newRow("404 with a JPEG body") << reply(404, "Not Found", jpegBytes(18, 12))
                                          << QSize(3, 2) << "Error: Not Found";
}

void TestDownloadPicture::picture()
{
    QFETCH(LoopbackServer::Reply, serverReply);
    QFETCH(QSize, size);
    QFETCH(QString, message);
    // Spaces become dashes, e.g. "/pic/JPEG-cut-in-its-header".
    const QString path = "/pic/" + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
    m_https.setReply(path, serverReply);
    // A red 3×2 picture and a copy of it show that a failed download leaves the caller's picture
    // as it was.
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QImage before = picture;
    ScriptedDialogs dialogs;

    const bool ok = DownloadPicture(m_https.url(path), picture);

    // The download succeeds exactly when the row expects no message.
    QCOMPARE(ok, message.isEmpty());
    QCOMPARE(picture.size(), size);
    if (!ok)
        QCOMPARE(picture, before);
    checkMessage(dialogs, message);
}

void TestDownloadPicture::gifPicture_data()
{
    QTest::addColumn<QString>("path");
    // Routes are set once on the shared server in the _data function and serve every row of
    // gifPicture.
    m_https.setBody("/gif/ok", TinyGif);
    m_https.setReply("/gif/404", reply(404, "Not Found", TinyGif));
    m_https.setRedirect("/gif/moved", 302, "/gif/ok");
    QTest::newRow("200") << "/gif/ok";
    QTest::newRow("status not looked at") << "/gif/404";
    QTest::newRow("after a redirect") << "/gif/moved";
}

void TestDownloadPicture::gifPicture()
{
    QFETCH(QString, path);
    ScriptedDialogs dialogs;

    const QImage image = DownloadGifPicture(m_https.url(path));

    // The routine gives the 1×1 GIF for each row, even under a 404 and after a redirect.
    QCOMPARE(image.size(), QSize(1, 1));
    // No dialog is shown: errors go to the caller instead.
    QCOMPARE(dialogs.shown, QStringList());
}

void TestDownloadPicture::gifPictureErrorsReachTheCaller_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    // The status is not looked at: the error page fails as a picture, with
    // the decoder's own text.
    const QByteArray page = "<html>Not Found</html>";
    m_https.setReply("/gif/error-page", reply(404, "Not Found", page));
    // The expected text is made by decoding the same page with Qt's GIF reader, held to the gif
    // format with no detection from name or content.
    QBuffer pageBuffer;
    pageBuffer.setData(page);
    QImageReader pageReader(&pageBuffer, "gif");
    pageReader.setAutoDetectImageFormat(false);
    pageReader.setDecideFormatFromContent(false);
    QVERIFY(pageReader.read().isNull());
    QTest::newRow("404 error page") << m_https.url("/gif/error-page") << pageReader.errorString();
    QTest::newRow("connection refused")
        << QStringLiteral("https://127.0.0.1:%1/gif").arg(closedPort())
        << QString::fromLocal8Bit(std::strerror(ECONNREFUSED)); // the system's text, in the user's language
}

void TestDownloadPicture::gifPictureErrorsReachTheCaller()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    ScriptedDialogs dialogs;
    QString error;
    // DownloadGifPicture reports its failure by throwing KorvaneError; its message is kept for the
    // checks below.
    try {
        DownloadGifPicture(url);
    } catch (const KorvaneError &e) {
        error = e.message();
    }
    // The expected text need only appear inside the message, in any case.
    QVERIFY2(error.contains(expected, Qt::CaseInsensitive), qPrintable(error));
    // The reply's status text must not leak into the error.
    QVERIFY2(!error.contains(QLatin1String("Not Found")), qPrintable(error));
    QCOMPARE(dialogs.shown, QStringList());
}

QTEST_GUILESS_MAIN(TestDownloadPicture)
#include "tst_downloadpicture.moc"
