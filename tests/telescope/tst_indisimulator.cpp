// The client, the mount and the rotator against the real INDI simulators:
// slews read back at the place sent, Stop, the rotator's angles, and a
// server that dies mid-slew.
#include "apparentplace.h"
#include "indiclient.h"
#include "indiserverfixture.h"
#include "korvaneerror.h"
#include "mountsession.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

constexpr double ArcsecDeg = 1.0 / 3600.0;
// The simulators move a few degrees a second; the longest slew here
// crosses some 100 degrees.
constexpr int MotionMs = 60000;

double raDifferenceDeg(double a, double b)
{
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180 ? 360 - d : d;
}

} // namespace

class TestIndiSimulator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void slewReadsBackThePlaceSent_data();
    void slewReadsBackThePlaceSent();
    void stopEndsTheSlew();
    void rotatorReadsBackTheAngleSent_data();
    void rotatorReadsBackTheAngleSent();
    void serverKilledMidSlewIsSaidAndNothingHangs();

private:
    void waitForMountUpdates(int count);

    IndiServerProcess m_server;
    indi::Client *m_client = nullptr;
    MountSession *m_session = nullptr;
    int m_mountUpdates = 0;
};

void TestIndiSimulator::initTestCase()
{
    QVERIFY2(IndiServerProcess::available(), "indiserver is not installed (indi-bin)");
    QVERIFY(m_server.start());
    m_client = new indi::Client({}, this);
    m_session = new MountSession(*m_client, MountSession::systemClock(), this);
    connect(m_session, &MountSession::mountChanged, this, [this] { ++m_mountUpdates; });
    m_client->connectToServer(QStringLiteral("127.0.0.1"), m_server.port());
    QTRY_COMPARE_WITH_TIMEOUT(m_session->mounts(), QStringList{QStringLiteral("Telescope Simulator")}, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_session->rotators(), QStringList{QStringLiteral("Rotator Simulator")}, 20000);
    m_session->setMount(QStringLiteral("Telescope Simulator"));
    m_session->setRotator(QStringLiteral("Rotator Simulator"));
    QTRY_VERIFY_WITH_TIMEOUT(m_session->mountReady() && m_session->mountPosition(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(m_session->rotatorReady() && m_session->rotatorAngle(), 20000);
    // Tracking, as at the telescope before the first slew: the simulator
    // started untracked lets the sky turn under its first slew for a moment.
    m_client->sendSwitches(QStringLiteral("Telescope Simulator"), QStringLiteral("TELESCOPE_TRACK_STATE"),
                           {QStringLiteral("TRACK_ON")}, {QStringLiteral("TRACK_OFF")});
    QTRY_VERIFY_WITH_TIMEOUT(m_client->property(QStringLiteral("Telescope Simulator"), QStringLiteral("TELESCOPE_TRACK_STATE"))
                                 ->switchOn(u"TRACK_ON"), 10000);
    // Settled after its start (it may move to its home first).
    QTRY_VERIFY_WITH_TIMEOUT(!m_session->mountMoving() && !m_session->rotatorMoving(), MotionMs);
    // The simulator takes the place of date.
    QVERIFY(m_session->planSlew({10, 10}).ofDate);
    QVERIFY(!m_session->mountParked());
    // One slew first, not measured: the simulator's first slew after it
    // starts tracking may end a reading (a quarter second of the sky's
    // turn, some 2") behind the place sent; later ones end on it.
    m_session->slew(m_session->planSlew({23.7 * 15.0, 70.0}));
    QTRY_VERIFY_WITH_TIMEOUT(m_session->mountMoving(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_session->mountMoving(), MotionMs);
}

void TestIndiSimulator::cleanupTestCase()
{
    m_server.stop();
}

void TestIndiSimulator::waitForMountUpdates(int count)
{
    const int until = m_mountUpdates + count;
    QTRY_VERIFY_WITH_TIMEOUT(m_mountUpdates >= until, 10000);
}

void TestIndiSimulator::slewReadsBackThePlaceSent_data()
{
    QTest::addColumn<double>("raHours");
    QTest::addColumn<double>("decDeg");
    // In this order each slew is short: the mount starts at the pole.
    QTest::newRow("Dec +60") << 23.8 << 60.0;
    QTest::newRow("Dec 0") << 23.9 << 0.0;
    QTest::newRow("Dec -45") << 23.95 << -45.0;
    QTest::newRow("across RA 0") << 0.1 << -45.0;
}

void TestIndiSimulator::slewReadsBackThePlaceSent()
{
    QFETCH(double, raHours);
    QFETCH(double, decDeg);
    const skyposition::SkyPoint target{raHours * 15.0, decDeg};
    const MountSession::SlewPlan plan = m_session->planSlew(target);
    // The place of date differs from J2000 by the precession since 2000
    // (a quarter of a degree and more), never by as much as a degree.
    QVERIFY(apparentplace::separationDeg(plan.sent, target) > 0.05);
    QVERIFY(apparentplace::separationDeg(plan.sent, target) < 1.0);
    m_session->slew(plan);
    QTRY_VERIFY_WITH_TIMEOUT(m_session->mountMoving(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_session->mountMoving(), MotionMs);

    const indi::Vector *eod = m_client->property(QStringLiteral("Telescope Simulator"), QStringLiteral("EQUATORIAL_EOD_COORD"));
    QVERIFY(eod);
    QCOMPARE(eod->state, indi::State::Ok);
    const double readRa = *eod->number(u"RA") * 15.0;
    const double readDec = *eod->number(u"DEC");
    QVERIFY2(apparentplace::separationDeg({readRa, readDec}, plan.sent) < ArcsecDeg,
             qPrintable(QStringLiteral("read back %1 %2, sent %3 %4").arg(readRa).arg(readDec).arg(plan.sent.raDeg).arg(plan.sent.decDeg)));
    // And carried back to J2000, the place asked for.
    const std::optional<skyposition::SkyPoint> j2000 = m_session->mountPosition();
    QVERIFY(j2000);
    QVERIFY(apparentplace::separationDeg(*j2000, target) < ArcsecDeg);
    QVERIFY(raDifferenceDeg(j2000->raDeg, target.raDeg) * std::cos(decDeg * M_PI / 180) < ArcsecDeg);
    QVERIFY(m_session->slewProgress().value_or(0) > 0.999);
}

void TestIndiSimulator::stopEndsTheSlew()
{
    const skyposition::SkyPoint target{12 * 15.0, 30.0}; // half the sky away
    m_session->slew(m_session->planSlew(target));
    QTRY_VERIFY_WITH_TIMEOUT(m_session->mountMoving() && m_session->slewProgress().value_or(0) > 0.05, 10000);
    m_session->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!m_session->mountMoving(), 10000);
    const skyposition::SkyPoint stoppedAt = *m_session->mountPosition();
    QVERIFY(apparentplace::separationDeg(stoppedAt, target) > 10);
    QVERIFY(m_session->slewProgress().value_or(1) < 0.95);
    // It stays stopped: a few readings later it has not gone on (a stopped
    // mount may drift with the sky, a slew moves degrees a second).
    waitForMountUpdates(4);
    QVERIFY(apparentplace::separationDeg(*m_session->mountPosition(), stoppedAt) < 0.1);
    QVERIFY(!m_session->mountMoving());
}

void TestIndiSimulator::rotatorReadsBackTheAngleSent_data()
{
    QTest::addColumn<double>("angle");
    // In this order each turn is the short way round from the last.
    QTest::newRow("271.5") << 271.5;
    QTest::newRow("0") << 0.0;
    QTest::newRow("90") << 90.0;
}

void TestIndiSimulator::rotatorReadsBackTheAngleSent()
{
    QFETCH(double, angle);
    m_session->turnRotator(angle);
    const indi::Vector *property = m_client->property(QStringLiteral("Rotator Simulator"), QStringLiteral("ABS_ROTATOR_ANGLE"));
    QVERIFY(property);
    if (std::fabs(*m_session->rotatorAngle() - angle) > 1e-9)
        QTRY_VERIFY_WITH_TIMEOUT(m_session->rotatorMoving(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_session->rotatorMoving(), MotionMs);
    QCOMPARE(property->state, indi::State::Ok);
    QVERIFY2(std::fabs(*m_session->rotatorAngle() - angle) < 1e-6,
             qPrintable(QString::number(*m_session->rotatorAngle())));
}

void TestIndiSimulator::serverKilledMidSlewIsSaidAndNothingHangs()
{
    QSignalSpy failed(m_client, &indi::Client::failed);
    m_session->slew(m_session->planSlew({6 * 15.0, 80.0}));
    QTRY_VERIFY_WITH_TIMEOUT(m_session->mountMoving(), 10000);
    m_server.kill();
    QTRY_COMPARE_WITH_TIMEOUT(m_client->status(), indi::Client::Status::Disconnected, 10000);
    QCOMPARE(failed.count(), 1);
    const QString problem = failed.at(0).at(0).toString();
    QVERIFY2(problem.startsWith(QStringLiteral("The INDI server at 127.0.0.1:%1 closed the connection").arg(m_server.port())),
             qPrintable(problem));
    // Nothing is left that looks like a mount.
    QVERIFY(!m_session->mountPosition());
    QVERIFY(!m_session->mountMoving());
    QVERIFY(m_session->mounts().isEmpty());
    QVERIFY_THROWS_EXCEPTION(KorvaneError, m_session->planSlew({0, 0}));
}

QTEST_GUILESS_MAIN(TestIndiSimulator)
#include "tst_indisimulator.moc"
