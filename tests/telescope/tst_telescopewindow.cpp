// The "Telescope" window against the real INDI simulators: connecting, the
// confirmation before every motion, the refusals (horizon, parked), Stop on
// Escape, the marker's refresh while the mount moves, the rotator with its
// offset and reverse flag, and a server that dies.
#include "accessibility.h"
#include "apparentplace.h"
#include "captionfit.h"
#include "indiserverfixture.h"
#include "numberbox.h"
#include "numbertext.h"
#include "scripteddialogs.h"
#include "telescopesettings.h"
#include "telescopewindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The longest wait for a slew or a turn to end.
constexpr int MotionMs = 60000;
// The device names the simulators report.
const QString Mount = QStringLiteral("Telescope Simulator");
const QString Rotator = QStringLiteral("Rotator Simulator");

// What the window asks of the other windows, recorded.
class RecordingLink : public TelescopeLink
{
public:
    // The fields are what the window reads through the link, and a record of what it hands back.
    std::optional<skyposition::SkyPoint> centre;
    std::optional<Panel> panel;
    double angle = 0;
    std::optional<ObservingSite> observingSite;
    // Every angle passed to setCameraAngle, in order.
    QList<double> anglesTaken;
    // Counts the calls to showMountPosition. The refresh-rate check and the no-rotator check count
    // these.
    int positionsShown = 0;
    // Empty after a call with nullopt, meaning the mark was taken away.
    std::optional<skyposition::SkyPoint> lastShown;

    std::optional<skyposition::SkyPoint> frameCentre() const override { return centre; }
    std::optional<Panel> selectedPanel() const override { return panel; }
    double cameraAngle() const override { return angle; }
    // Also updates `angle`, so cameraAngle returns what was last set.
    void setCameraAngle(double angleDeg) override
    {
        anglesTaken << angleDeg;
        angle = angleDeg;
    }
    std::optional<ObservingSite> site() const override { return observingSite; }
    void showMountPosition(const std::optional<skyposition::SkyPoint> &j2000) override
    {
        ++positionsShown;
        lastShown = j2000;
    }
};

// A site at the given latitude. Only the latitude varies between callers.
ObservingSite siteAt(double latitudeDeg)
{
    ObservingSite site;
    site.name = QStringLiteral("Hill");
    site.latitudeDeg = latitudeDeg;
    site.longitudeDeg = 11.6;
    site.elevationM = 500;
    site.timeZoneId = "Europe/Berlin";
    return site;
}

} // namespace

// The slots run in their declared order and share one server, window and link. Each test starts
// from what the ones before it left behind: connected, slewed, parked or unparked.
class TestTelescopeWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void connectsAndRemembersTheServer();
    void nothingMovesWithoutConfirmation();
    void slewFollowedAndStoppedByEscape();
    void targetBelowHorizonRefused();
    void parkedMountStaysParkedUntilAsked();
    void rotatorTurnsToTheCameraAngle();
    void serverKilledIsSaid();

private:
    bool mountMoving() const { return m_window->session().mountMoving(); }

    IndiServerProcess m_server;
    QTemporaryDir m_folder;
    RecordingLink m_link;
    // Records each dialog as "kind: text" in `shown` and answers each confirmation from
    // `confirmAnswers`, using up one answer per confirmation.
    ScriptedDialogs *m_dialogs = nullptr;
    TelescopeWindow *m_window = nullptr;
    QString m_settingsFile;
};

void TestTelescopeWindow::initTestCase()
{
    QVERIFY2(IndiServerProcess::available(), "indiserver is not installed (indi-bin)");
    QVERIFY(m_server.start());
    // Created before the window, whose questions and messages the tests then read from it.
    m_dialogs = new ScriptedDialogs;
    // A fresh temporary folder, so the window starts with nothing remembered.
    m_settingsFile = m_folder.filePath(QStringLiteral("telescope.ini"));
    m_window = new TelescopeWindow(m_link, m_settingsFile);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestTelescopeWindow::cleanupTestCase()
{
    // The window is deleted before the dialogs it used and before the server stops.
    delete m_window;
    delete m_dialogs;
    m_server.stop();
}

void TestTelescopeWindow::connectsAndRemembersTheServer()
{
    // The defaults before anything was remembered.
    QCOMPARE(m_window->hostEdit->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(m_window->portBox->value(), 7624);
    QCOMPARE(m_window->statusLabel->text(), QStringLiteral("Not connected."));
    QVERIFY(!m_window->slewFrameButton->isEnabled());

    // The test server listens on its own port, not the default.
    m_window->portBox->setValue(m_server.port());
    QTest::mouseClick(m_window->connectButton, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->statusLabel->text(),
                              QStringLiteral("Connected to 127.0.0.1:%1.").arg(m_server.port()), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->mountBox->currentText(), Mount, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->rotatorBox->currentText(), Rotator, 20000);
    // Slewing is offered only once the mount is ready.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->slewFrameButton->isEnabled(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(m_window->turnButton->isEnabled(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!mountMoving(), MotionMs); // settled at its home
    QVERIFY(m_window->positionLabel->text().startsWith(QStringLiteral("RA ")));
    QVERIFY(m_link.lastShown.has_value());

    // Every control is named for a screen reader, and every caption can be
    // read whole at the window's own size.
    QVERIFY2(accessibility::namingProblems(m_window).isEmpty(), qPrintable(accessibility::namingProblems(m_window).join(QLatin1Char('\n'))));
    QVERIFY2(captionfit::problems(m_window).isEmpty(), qPrintable(captionfit::problems(m_window).join(QLatin1Char('\n'))));

    // Remembered for the next window.
    const TelescopeSettings read = TelescopeSettings::read(m_settingsFile);
    QCOMPARE(read.host, QStringLiteral("127.0.0.1"));
    QCOMPARE(read.port, m_server.port());
}

void TestTelescopeWindow::nothingMovesWithoutConfirmation()
{
    // RA 83.8221 / 15 = 5.58814 h, which is 05:35:17.3. Dec −5.3911 is −05:23:28. This is the
    // J2000 line the confirmation must show.
    m_link.centre = skyposition::SkyPoint{83.8221, -5.3911}; // M 42
    m_dialogs->shown.clear();
    // A single "no": the confirmation is declined.
    m_dialogs->confirmAnswers = {false};
    QTest::mouseClick(m_window->slewFrameButton, Qt::LeftButton);
    QCOMPARE(m_dialogs->shown.size(), 1);
    const QString question = m_dialogs->shown.at(0);
    QVERIFY2(question.startsWith(QStringLiteral("confirm: Slew the mount \"Telescope Simulator\" to the frame centre and track there?")),
             qPrintable(question));
    QVERIFY2(question.contains(QStringLiteral("Target (J2000): RA 05:35:17.3, Dec -05:23:28")), qPrintable(question));
    // Only "05:3" is checked, because the place of date depends on today's date. It differs from
    // J2000 by a fraction of a degree, about 05:36 here.
    QVERIFY2(question.contains(QStringLiteral("Sent as the place of date (EQUATORIAL_EOD_COORD): RA 05:3")), qPrintable(question));
    QVERIFY(question.endsWith(QStringLiteral("[Slew, Cancel]")));
    // Declined: the mount was never asked, so it never turns Busy.
    QVERIFY(!m_window->session().lastSlew().has_value());
    QVERIFY(!mountMoving());

    // A panel names itself; declined as well.
    m_link.panel = TelescopeLink::Panel{3, {84.0, -5.0}};
    // Makes the window read the link again, which renames the panel button.
    m_window->framingChanged();
    QCOMPARE(m_window->slewPanelButton->text(), QStringLiteral("Slew to &Panel 3"));
    m_dialogs->confirmAnswers = {false};
    QTest::mouseClick(m_window->slewPanelButton, Qt::LeftButton);
    QVERIFY(m_dialogs->shown.last().startsWith(QStringLiteral("confirm: Slew the mount \"Telescope Simulator\" to panel 3 and track there?")));
    QVERIFY(!m_window->session().lastSlew().has_value());
}

void TestTelescopeWindow::slewFollowedAndStoppedByEscape()
{
    const std::optional<skyposition::SkyPoint> start = m_window->session().mountPosition();
    QVERIFY(start);
    // Far enough to take a few seconds.
    m_link.centre = skyposition::SkyPoint{std::fmod(start->raDeg + 150, 360.0), -20};
    m_dialogs->confirmAnswers = {true};
    QTest::mouseClick(m_window->slewFrameButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(mountMoving(), 10000);
    // While the mount moves, the window refreshes its readings; the test later checks this stops
    // after the slew.
    QVERIFY(m_window->refreshing());
    QTRY_VERIFY(m_window->slewProgress->isVisible());
    // The marker follows at least five times a second while it moves.
    const int shownBefore = m_link.positionsShown;
    QElapsedTimer timer;
    timer.start();
    QTRY_VERIFY_WITH_TIMEOUT(timer.elapsed() >= 1000, 5000);
    // For example, 7 updates in 1200 ms is 5.8 a second, which passes.
    const double perSecond = (m_link.positionsShown - shownBefore) * 1000.0 / timer.elapsed();
    QVERIFY2(perSecond >= 5, qPrintable(QString::number(perSecond)));
    QVERIFY(mountMoving());

    // Escape stops it, wherever the focus is in the window.
    m_window->activateWindow();
    m_window->hostEdit->setFocus();
    QTest::keyClick(m_window->hostEdit, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!mountMoving(), 10000);
    // Stopped more than 5° short of the target, so it really was cut off.
    QVERIFY(apparentplace::separationDeg(*m_window->session().mountPosition(), *m_link.centre) > 5);
    QTRY_VERIFY(!m_window->refreshing());
    QVERIFY(!m_window->slewProgress->isVisible());
}

void TestTelescopeWindow::targetBelowHorizonRefused()
{
    // At 50 degrees north a target at -70 never rises.
    m_link.observingSite = siteAt(50);
    m_link.centre = skyposition::SkyPoint{10, -70};
    m_dialogs->shown.clear();
    m_dialogs->confirmAnswers = {true};
    // The last slew before the click, to show below that it did not change.
    const std::optional<skyposition::SkyPoint> before = m_window->session().lastSlew()
        ? std::optional(m_window->session().lastSlew()->j2000) : std::nullopt;
    QTest::mouseClick(m_window->slewFrameButton, Qt::LeftButton);
    QCOMPARE(m_dialogs->shown.size(), 1);
    QVERIFY2(m_dialogs->shown.at(0).startsWith(QStringLiteral("message: The target is below the horizon of Hill now: altitude -")),
             qPrintable(m_dialogs->shown.at(0)));
    QVERIFY(m_dialogs->shown.at(0).endsWith(QStringLiteral("The mount was not moved.")));
    // The one answer is still unused, so no confirmation was asked.
    QCOMPARE(m_dialogs->confirmAnswers.size(), 1); // never asked
    QVERIFY(!mountMoving());
    QCOMPARE(m_window->session().lastSlew() ? std::optional(m_window->session().lastSlew()->j2000) : std::nullopt, before);
    // Cleared so the later tests see no horizon.
    m_link.observingSite.reset();
}

void TestTelescopeWindow::parkedMountStaysParkedUntilAsked()
{
    // Parked directly through the client, outside the window and its confirmation.
    m_window->client().sendSwitches(Mount, QStringLiteral("TELESCOPE_PARK"), {QStringLiteral("PARK")},
                                    {QStringLiteral("UNPARK")});
    // Parked once the park has ended: the simulator ignores an unpark
    // while it is still on its way to the park position.
    const auto parkState = [this] {
        const indi::Vector *park = m_window->client().property(Mount, QStringLiteral("TELESCOPE_PARK"));
        // A missing property counts as Alert, so the wait goes on.
        return park ? park->state : indi::State::Alert;
    };
    QTRY_VERIFY_WITH_TIMEOUT(m_window->session().mountParked() && parkState() == indi::State::Ok, MotionMs);
    QTRY_VERIFY_WITH_TIMEOUT(!mountMoving(), MotionMs);
    QTRY_COMPARE(m_window->mountStateLabel->text(), QStringLiteral("Parked."));
    QVERIFY(m_window->unparkButton->isEnabled());

    m_link.centre = skyposition::SkyPoint{83.8221, -5.3911};
    m_dialogs->shown.clear();
    m_dialogs->confirmAnswers = {true};
    QTest::mouseClick(m_window->slewFrameButton, Qt::LeftButton);
    // Exactly one message and no confirmation: the parked mount is refused before any question is
    // asked.
    QCOMPARE(m_dialogs->shown, QStringList{QStringLiteral("message: The mount \"Telescope Simulator\" is parked, so it "
                                                          "was not moved. Unpark it first (\"Unpark\") if it may move.")});
    QVERIFY(m_window->session().mountParked());

    // Unpark only on the user's word.
    m_dialogs->confirmAnswers = {false};
    QTest::mouseClick(m_window->unparkButton, Qt::LeftButton);
    QVERIFY(m_dialogs->shown.last().startsWith(QStringLiteral("confirm: Unpark the mount \"Telescope Simulator\"?")));
    QVERIFY(m_window->session().mountParked());
    m_dialogs->confirmAnswers = {true};
    QTest::mouseClick(m_window->unparkButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->session().mountParked(), 10000);
}

void TestTelescopeWindow::rotatorTurnsToTheCameraAngle()
{
    // Reversed with offset 100: rotator = 100 − 30 = 70.
    m_link.angle = 30;
    m_window->offsetBox->setValue(100);
    m_window->reverseBox->setChecked(true);
    m_window->framingChanged();
    // The degree sign.
    const QString deg = QString(QChar(0x00B0));
    QCOMPARE(m_window->cameraAngleLabel->text(), QStringLiteral("Framing angle %1%3, rotator for it %2%3")
                                                     .arg(numbertext::fixed(30, 1), numbertext::fixed(70, 1), deg));
    m_dialogs->shown.clear();
    m_dialogs->confirmAnswers = {true};
    QTest::mouseClick(m_window->turnButton, Qt::LeftButton);
    QVERIFY2(m_dialogs->shown.value(0).startsWith(QStringLiteral("confirm: Turn the rotator \"Rotator Simulator\" to %1%2 for the camera angle %3%2?")
                                                      .arg(numbertext::fixed(70, 1), deg, numbertext::fixed(30, 1))),
             qPrintable(m_dialogs->shown.value(0)));
    QTRY_VERIFY_WITH_TIMEOUT(m_window->session().rotatorMoving(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->session().rotatorMoving(), MotionMs);
    QCOMPARE(m_window->session().rotatorAngle().value_or(-1), 70.0);
    QTRY_COMPARE(m_window->rotatorAngleLabel->text(), QStringLiteral("Rotator at %1%3, camera angle %2%3")
                                                          .arg(numbertext::fixed(70, 1), numbertext::fixed(30, 1), deg));

    // The framing takes the rotator's angle back.
    m_link.angle = 0;
    // Takes the camera angle back from the rotator at 70°: 100 − 70 = 30, as the single recorded
    // angle shows.
    QTest::mouseClick(m_window->useAngleButton, Qt::LeftButton);
    QCOMPARE(m_link.anglesTaken, QList<double>{30.0});

    // The calibration is remembered per rotator.
    const rotatorangle::Calibration kept = TelescopeSettings::read(m_settingsFile).calibration(m_settingsFile, Rotator);
    QCOMPARE(kept.offsetDeg, 100.0);
    QVERIFY(kept.reversed);

    // No rotator, by choice: it stands while the server goes on reporting.
    m_window->rotatorBox->setCurrentIndex(0);
    QCOMPARE(m_window->rotatorBox->currentText(), QStringLiteral("(none)"));
    QCOMPARE(m_window->session().rotator(), QString());
    QVERIFY(!m_window->turnButton->isEnabled());
    const int shown = m_link.positionsShown;
    // Three more mount updates pass. The server's reports must not put the rotator choice back.
    QTRY_VERIFY_WITH_TIMEOUT(m_link.positionsShown >= shown + 3, 10000);
    QCOMPARE(m_window->rotatorBox->currentText(), QStringLiteral("(none)"));
    QVERIFY(!m_window->turnButton->isEnabled());
    m_window->rotatorBox->setCurrentText(Rotator);
    QTRY_VERIFY(m_window->turnButton->isEnabled());
}

void TestTelescopeWindow::serverKilledIsSaid()
{
    // Unparked and settled after the tests before.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->session().mountParked() && !mountMoving() && m_window->slewFrameButton->isEnabled(),
                             MotionMs);
    // 120° of RA from where the mount stands, at Dec +40.
    m_link.centre = skyposition::SkyPoint{std::fmod(m_window->session().mountPosition()->raDeg + 120, 360.0), 40};
    m_dialogs->shown.clear();
    m_dialogs->confirmAnswers = {true};
    QTest::mouseClick(m_window->slewFrameButton, Qt::LeftButton);
    // On failure, prints every dialog shown, joined by '|'.
    QTRY_VERIFY2_WITH_TIMEOUT(mountMoving(), qPrintable(m_dialogs->shown.join(QLatin1Char('|'))), 10000);
    m_server.kill();
    const QString said = QStringLiteral("The INDI server at 127.0.0.1:%1 closed the connection.").arg(m_server.port());
    QTRY_COMPARE_WITH_TIMEOUT(m_window->statusLabel->text(), said, 10000);
    // Exactly one message, with the same text as the status line.
    QCOMPARE(m_dialogs->texts(QStringLiteral("message")), QStringList{said});
    QVERIFY(!m_window->slewFrameButton->isEnabled());
    QVERIFY(!m_window->refreshing());
    // The position reads "-" once nothing is connected.
    QCOMPARE(m_window->positionLabel->text(), QStringLiteral("-"));
    QVERIFY(!m_link.lastShown.has_value()); // the marker is gone
    // The button offers to connect again.
    QCOMPARE(m_window->connectButton->text(), QStringLiteral("&Connect"));
}

QTEST_MAIN(TestTelescopeWindow)
#include "tst_telescopewindow.moc"
