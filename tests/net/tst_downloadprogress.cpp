#include "download.h"
#include "downloadprogress.h"
#include "loopbackserver.h"
#include "qtdialogs.h"
#include "scripteddialogs.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

// The user interface while a download runs, with widgets: other windows take
// no input, the progress dialog appears and its Cancel fails the download
// with the client's own text.
class TestDownloadProgress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void inputIsBlockedAndCancelFailsTheDownload();
    void dialogFollowsASlowBody();
    void boxRaisedMidDownloadCanBeAnswered();

private:
    LoopbackServer m_server;
    DownloadProgress m_progress;
};

namespace {

QProgressDialog *visibleProgressDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QProgressDialog *>(widget);
        if (dialog && dialog->objectName() == QLatin1String(DownloadProgress::DialogName)
            && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Runs `step` from the event loop every 20 ms until it returns true.
void poll(QObject *context, std::function<bool()> step)
{
    auto *timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, context, [timer, step] {
        if (step())
            timer->deleteLater();
    });
    timer->start(20);
}

QMessageBox *visibleMessageBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->isVisible())
            return box;
    }
    return nullptr;
}

} // namespace

void TestDownloadProgress::initTestCase()
{
    QVERIFY(m_server.start());
    m_server.setNoAnswer("/slow");
    installDownloadObserver(&m_progress);
}

void TestDownloadProgress::inputIsBlockedAndCancelFailsTheDownload()
{
    // A safety net only: the download ends by the Cancel below.
    download::setTimeoutMs(30000);
    QPushButton button("Get Image");
    int clicks = 0;
    connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    ScriptedDialogs dialogs;

    bool dialogBeforeFirstClick = false;
    bool clickedBeforeDialog = false;
    bool clickedUnderDialog = false;
    Qt::WindowModality modality = Qt::NonModal;
    QString label;
    QObject context;
    // As soon as the request runs, and before the dialog exists, the button
    // is clicked; once the dialog shows, the button is clicked again and
    // then Cancel.
    poll(&context, [&] {
        if (m_server.requestLines().isEmpty())
            return false;
        if (!clickedBeforeDialog) {
            dialogBeforeFirstClick = visibleProgressDialog() != nullptr;
            QTest::mouseClick(&button, Qt::LeftButton);
            QTest::keyClick(&button, Qt::Key_Space);
            clickedBeforeDialog = true;
        }
        QProgressDialog *dialog = visibleProgressDialog();
        if (!dialog)
            return false;
        modality = dialog->windowModality();
        label = dialog->labelText();
        QTest::mouseClick(&button, Qt::LeftButton);
        clickedUnderDialog = true;
        auto *cancel = dialog->findChild<QPushButton *>();
        if (cancel)
            QTest::mouseClick(cancel, Qt::LeftButton);
        return true;
    });

    QString text;
    QVERIFY(!DownloadText(m_server.url("/slow"), text, BodyKind::MoonReply));

    QVERIFY(clickedBeforeDialog);
    QVERIFY(!dialogBeforeFirstClick);
    QVERIFY(clickedUnderDialog);
    QCOMPARE(clicks, 0);
    QCOMPARE(modality, Qt::ApplicationModal);
    QVERIFY2(label.contains("bytes"), qPrintable(label));
    QCOMPARE(dialogs.shown, QStringList{"message: Error downloading : Operation canceled"});
    QCOMPARE(m_server.requestLines(), QStringList{"GET /slow HTTP/1.1"});
    QVERIFY(!visibleProgressDialog());

    // The same click reaches the button once the download is over.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 1);
}

// A body that takes over a second: the dialog appears, shows the bytes
// against the announced total while it arrives (each update of the modal
// dialog runs the event loop in the middle of the transfer), and the body
// still arrives whole and in order.
void TestDownloadProgress::dialogFollowsASlowBody()
{
    download::setTimeoutMs(30000);
    QByteArray body;
    for (int i = 0; i < 64 * 1024; ++i)
        body += char('a' + (i + i / 26) % 26);
    m_server.setTrickle("/trickle", body, 60, 25);
    ScriptedDialogs dialogs;
    QStringList labels;
    QObject context;
    poll(&context, [&] {
        if (QProgressDialog *dialog = visibleProgressDialog()) {
            if (labels.isEmpty() || labels.last() != dialog->labelText())
                labels << dialog->labelText();
        }
        return false;
    });

    QString text;
    QVERIFY(DownloadText(m_server.url("/trickle"), text, BodyKind::MoonReply));

    QCOMPARE(text.toLatin1(), body);
    QCOMPARE(dialogs.shown, QStringList());
    QVERIFY2(labels.size() >= 2, qPrintable(labels.join(" | ")));
    QVERIFY2(labels.last().endsWith(QLocale().toString(body.size()) + " bytes"), qPrintable(labels.last()));
    QVERIFY(!visibleProgressDialog());
}

// A box the program raises while a download runs (an error escaping a
// handler, a question) is a real modal box over the progress dialog: it
// must take the user's mouse and keys, or nothing could ever close it and
// the download it holds up would never end.
void TestDownloadProgress::boxRaisedMidDownloadCanBeAnswered()
{
    // Ends the download should the boxes never close.
    download::setTimeoutMs(5000);
    m_server.setNoAnswer("/held");
    QtDialogs boxes;
    Dialogs *previous = installDialogs(&boxes);

    enum class Step { WaitForDialog, MessageShown, QuestionShown, Done };
    Step step = Step::WaitForDialog;
    bool messageReturned = false;
    std::optional<bool> answer;
    int forcedClosed = 0;
    int boxTicks = 0;
    QObject context;
    // Answers whatever box is up: the message with a mouse click on OK, the
    // question with Return. A box still up after a second is closed by the
    // test itself and counted, so a swallowed click fails instead of hanging.
    poll(&context, [&] {
        QMessageBox *box = visibleMessageBox();
        if (!box) {
            boxTicks = 0;
            return step == Step::Done;
        }
        // Once it is on screen, and again every few ticks until it closes.
        if (++boxTicks % 10 == 3) {
            if (step == Step::MessageShown)
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            else
                QTest::keyClick(box, Qt::Key_Return);
        } else if (boxTicks > 50) {
            ++forcedClosed;
            box->hide(); // ends its exec()
        }
        return false;
    });
    // Once the progress dialog is up, the program raises a message and then a
    // question from the event loop, as an escaped error would; then cancels.
    poll(&context, [&] {
        QProgressDialog *dialog = visibleProgressDialog();
        if (step != Step::WaitForDialog || !dialog)
            return false;
        step = Step::MessageShown;
        dialogs().error("Out of memory");
        messageReturned = true;
        step = Step::QuestionShown;
        answer = dialogs().confirm("Go on?");
        step = Step::Done;
        if (auto *cancel = dialog->findChild<QPushButton *>())
            QTest::mouseClick(cancel, Qt::LeftButton);
        return true;
    });

    QString text;
    const bool ok = DownloadText(m_server.url("/held"), text, BodyKind::MoonReply);
    installDialogs(previous);

    QVERIFY(!ok);
    QVERIFY(messageReturned);
    QCOMPARE(forcedClosed, 0);
    QCOMPARE(answer, std::optional<bool>(true));
    QVERIFY(!visibleProgressDialog());
}

QTEST_MAIN(TestDownloadProgress)
#include "tst_downloadprogress.moc"
