// The download routines and the observer the program's progress dialog is
// installed as, without widgets: each download's start and end, its
// progress, a cancel, and an observer that runs the event loop.

#include "downloadobserver.h"
#include "downloadtestcase.h"

#include <QEventLoop>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

class TestDownloadObserver : public DownloadTestCase
{
    Q_OBJECT

private slots:
    void observerSeesEachDownloadAndCancels();
    void observerRunningTheEventLoopNeverMakesACutBodyWhole();
    void cancelOfAHungFetchIsSaidOnceAndNeverAgain();
};

// What the program's progress dialog relies on, without widgets: one start
// and one end per download (redirects included), the body's progress with
// its total, and a cancel that fails the download with the client's text.
void TestDownloadObserver::observerSeesEachDownloadAndCancels()
{
    struct Recorder : DownloadObserver
    {
        QStringList events;
        qint64 lastReceived = -1;
        qint64 lastTotal = 0;
        bool cancelOnProgress = false;
        std::function<void()> cancel;
        void started(std::function<void()> c) override
        {
            events << "started";
            cancel = std::move(c);
        }
        void progressed(qint64 received, qint64 total) override
        {
            lastReceived = received;
            lastTotal = total;
            if (cancelOnProgress && received > 0)
                cancel();
        }
        void finished() override { events << "finished"; }
    } recorder;
    DownloadObserver *previous = installDownloadObserver(&recorder);
    const auto restore = qScopeGuard([previous] { installDownloadObserver(previous); });
    const QByteArray body(300000, 'p');
    m_https.setBody("/observed", body);
    m_https.setRedirect("/observed-moved", 302, "/observed");
    ScriptedDialogs dialogs;
    QString text;

    QVERIFY(DownloadText(m_https.url("/observed-moved"), text, BodyKind::Picture));
    QCOMPARE(recorder.events, QStringList({"started", "finished"}));
    QCOMPARE(recorder.lastReceived, qint64(body.size()));
    QCOMPARE(recorder.lastTotal, qint64(body.size()));

    m_http.setChunked("/observed-chunked", body);
    recorder.cancelOnProgress = true;
    QVERIFY(!DownloadText(m_http.url("/observed-chunked"), text, BodyKind::Picture));
    QCOMPARE(recorder.events, QStringList({"started", "finished", "started", "finished"}));
    QCOMPARE(recorder.lastTotal, qint64(-1));
    QCOMPARE(dialogs.shown, QStringList{"message: Error downloading : Operation canceled"});
    QCOMPARE(text, QString());
}

// The progress dialog runs the event loop when it is told of progress; more
// of the body, and the connection's end, arrive meanwhile. A body cut short
// still fails.
void TestDownloadObserver::observerRunningTheEventLoopNeverMakesACutBodyWhole()
{
    struct Spinner : DownloadObserver
    {
        int reports = 0;
        void started(std::function<void()>) override {}
        void progressed(qint64, qint64) override
        {
            if (++reports > 1)
                return;
            QEventLoop loop;
            QTimer::singleShot(300, &loop, &QEventLoop::quit);
            loop.exec();
        }
        void finished() override {}
    } spinner;
    DownloadObserver *previous = installDownloadObserver(&spinner);
    const auto restore = qScopeGuard([previous] { installDownloadObserver(previous); });
    QByteArray body(4 * 1024 * 1024, 'r');
    m_http.setChunked("/spun-chunked", body, true);
    m_http.setDropMidBody("/spun-length", body, body.size() + 1);

    for (const QString path : {"/spun-chunked", "/spun-length"}) {
        ScriptedDialogs dialogs;
        QTemporaryDir dir;
        writeFile(dir.filePath("sensor.lst"), "old");
        spinner.reports = 0;
        QVERIFY2(!DownloadFile(m_http.url(path), dir.filePath("sensor.lst")), qPrintable(path));
        QVERIFY(spinner.reports >= 1);
        checkMessage(dialogs, "Error downloading file: Connection closed before*");
        QCOMPARE(readFile(dir.filePath("sensor.lst")), QByteArray("old"));
    }
}

QTEST_GUILESS_MAIN(TestDownloadObserver)
// A server that never answers, the user's Cancel: one message, at once.
// Nothing of the canceled request is left to speak later: not its idle
// time-out, not the hung connection closing, not over the next download.
void TestDownloadObserver::cancelOfAHungFetchIsSaidOnceAndNeverAgain()
{
    struct CancelSoon : DownloadObserver
    {
        int starts = 0;
        void started(std::function<void()> cancel) override
        {
            if (++starts == 1)
                QTimer::singleShot(150, [cancel] { cancel(); });
        }
        void progressed(qint64, qint64) override {}
        void finished() override {}
    } observer;
    DownloadObserver *previous = installDownloadObserver(&observer);
    const int timeout = download::timeoutMs();
    download::setTimeoutMs(400);
    const auto restore = qScopeGuard([previous, timeout] {
        installDownloadObserver(previous);
        download::setTimeoutMs(timeout);
    });
    auto hung = std::make_unique<LoopbackServer>(LoopbackServer::Plain);
    QVERIFY(hung->start());
    hung->setNoAnswer("/hung");
    m_http.setBody("/next", "next body");
    ScriptedDialogs dialogs;
    const QStringList canceled{"message: Error downloading : Operation canceled"};
    QString text;

    QVERIFY(!DownloadText(hung->url("/hung"), text, BodyKind::Picture));
    QCOMPARE(dialogs.shown, canceled);

    // Past the idle time-out, and the hung server gone.
    QEventLoop wait;
    QTimer::singleShot(900, &wait, &QEventLoop::quit);
    wait.exec();
    hung.reset();
    QTimer::singleShot(200, &wait, &QEventLoop::quit);
    wait.exec();
    QCOMPARE(dialogs.shown, canceled);

    QVERIFY(DownloadText(m_http.url("/next"), text, BodyKind::Picture));
    QCOMPARE(text, QStringLiteral("next body"));
    QCOMPARE(dialogs.shown, canceled);
}

#include "tst_downloadobserver.moc"
