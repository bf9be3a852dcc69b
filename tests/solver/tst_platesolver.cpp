// The solver's process and its failure modes: fake solve-field scripts put
// first on the PATH crash, print garbage, write hostile solutions, outlast
// the time limit or are cancelled; nothing they start outlives the solve.

#include "platesolver.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {

// A fake solve-field: finds its --dir, then runs `body` there.
void writeFake(const QTemporaryDir &dir, const QByteArray &body)
{
    // The script lands in bin/ under the test's folder, which init() puts first on PATH, so the
    // solver starts this fake and not an installed solve-field.
    QFile file(dir.filePath(QStringLiteral("bin/solve-field")));
    QDir(dir.path()).mkpath(QStringLiteral("bin"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The loop walks every argument and keeps the one after --dir. The fake then enters that
    // folder, exiting 9 if it can't, so names in `body` such as picture.wcs or picture.solved are
    // written where the solver reads its results.
    file.write("#!/bin/sh\n"
               "out=\n"
               "while [ $# -gt 0 ]; do [ \"$1\" = --dir ] && out=$2; shift; done\n"
               "cd \"$out\" || exit 9\n"
               + body + "\n");
    file.close();
    // Only the owner may read, write and run it; without the execute bit the solver could not
    // start it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The solution a fake hands back, in a file of the test's that the fake
// copies ($SOLUTION): the cards' quotes never pass through the shell.
void writeSolution(const QTemporaryDir &dir, const QByteArray &cards)
{
    QFile file(dir.filePath(QStringLiteral("solution.wcs")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(cards);
    file.close();
    // The file's path goes into the environment as SOLUTION, the name a fake's `cp "$SOLUTION"
    // picture.wcs` reads; the cards themselves never appear in the script text.
    qputenv("SOLUTION", file.fileName().toLocal8Bit());
}

bool processAlive(qint64 pid)
{
    // Signal 0 delivers nothing and only asks whether the pid can be signalled; a pid of 0 or
    // below would name a process group, so it counts as gone.
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    // A zombie no one has reaped yet is gone all the same.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // A pid with no /proc entry is treated as gone.
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The command name in parentheses may itself hold ')' or blanks, so the last ')' is used; the
    // state letter sits two bytes after it, e.g. "1234 (sh) Z 1" has ')' at 8 and "Z" at 10.
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) != "Z";
}

qint64 pidIn(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // A missing file or unreadable number gives 0, which processAlive reports as not alive.
    return file.readAll().trimmed().toLongLong();
}

QByteArray card(const char *key, const QByteArray &value)
{
    // Builds one FITS card: key padded to 8, "= ", value right-aligned in 20 columns, all padded
    // to 80. card("CRVAL1", "83.6") puts "83.6" in columns 27-30. A value longer than 20 is not
    // cut.
    return (QByteArray(key).leftJustified(8) + "= " + value.rightJustified(20)).leftJustified(80);
}

} // namespace

class TestPlateSolver : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void failuresAreSaid_data();
    void failuresAreSaid();
    void solutionIsTakenBack();
    void timeLimitEndsEveryProcess();
    void cancelEndsEveryProcess();
    void cancelWhileThePictureIsPrepared();
    void missingSolverFinishesAtOnce();

private:
    PlateSolver::Result solve(PlateSolver &solver, const solvefield::SolverSetup &setup, int waitMs = 20000);

    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_path;
    QImage m_picture;
    solvefield::SolverSetup m_setup;
};

void TestPlateSolver::init()
{
    // init() runs before every test function, so each gets an empty folder of its own.
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = qgetenv("PATH");
    qputenv("PATH", m_dir->filePath(QStringLiteral("bin")).toLocal8Bit() + ':' + m_path);
    QDir(m_dir->path()).mkpath(QStringLiteral("index"));
    // An empty file with an index name is enough for the solver's check for index files to pass.
    QFile index(m_dir->filePath(QStringLiteral("index/index-4110.fits")));
    QVERIFY(index.open(QIODevice::WriteOnly));
    // Cleared because a test may have changed it, e.g. the time limit.
    m_setup = {};
    m_setup.indexFolder = m_dir->filePath(QStringLiteral("index"));
    m_picture = QImage(64, 48, QImage::Format_Grayscale8);
    m_picture.fill(20);
}

void TestPlateSolver::cleanup()
{
    // Restored here because missingSolverFinishesAtOnce replaces PATH entirely.
    qputenv("PATH", m_path);
    m_dir.reset();
}

PlateSolver::Result TestPlateSolver::solve(PlateSolver &solver, const solvefield::SolverSetup &setup, int waitMs)
{
    // The spy exists before start(), so a finished signal emitted inside start() itself is still
    // caught.
    QSignalSpy done(&solver, &PlateSolver::finished);
    solver.start(m_picture, {}, setup);
    // Waits only if the end has not come yet; with waitMs 0 a solve that does not end inside
    // start() fails.
    if (done.isEmpty())
        done.wait(waitMs);
    // A made-up Failed result whose message shows up in the failing comparison.
    if (done.isEmpty())
        return {PlateSolver::Outcome::Failed, {}, {}, QStringLiteral("no end")};
    return done.first().first().value<PlateSolver::Result>();
}

void TestPlateSolver::failuresAreSaid_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("solution"); // the file $SOLUTION names
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("said");
    // The fakes touch picture.solved to report a match; rows that do so reach the reading of
    // picture.wcs.
    const QByteArray solved = "touch picture.solved\n";
    // The shell sends itself SIGSEGV, so it ends by a signal and not by an exit code.
    QTest::newRow("crash") << QByteArray("kill -SEGV $$") << QByteArray() << int(PlateSolver::Outcome::Failed) << "crashed";
    QTest::newRow("error exit") << QByteArray("echo oops; exit 3") << QByteArray() << int(PlateSolver::Outcome::Failed) << "exit code 3";
    QTest::newRow("no match") << QByteArray("echo 'Did not solve (or no WCS file was written).'")
                              << QByteArray() << int(PlateSolver::Outcome::NotSolved) << "could not be solved";
    // 200,000 random bytes on the output try the stage parsing, and a random picture.wcs has no
    // END card.
    QTest::newRow("garbage output and solution")
        << QByteArray("head -c 200000 /dev/urandom; " + solved + "head -c 5000 /dev/urandom > picture.wcs")
        << QByteArray() << int(PlateSolver::Outcome::Failed) << "no FITS header";
    // A match reported but no picture.wcs written.
    QTest::newRow("solved without a solution") << solved << QByteArray() << int(PlateSolver::Outcome::Failed) << "no solution";
    // Three million spaces, each 80 a well-formed blank card, but far more than the read allows.
    QTest::newRow("huge solution")
        << QByteArray(solved + "head -c 3000000 /dev/zero | tr '\\0' ' ' > picture.wcs")
        << QByteArray() << int(PlateSolver::Outcome::Failed) << "too large";
    // A quote that runs on past its card, then a singular matrix.
    const QByteArray hostile = card("CTYPE1", "'RA---TAN") + card("CTYPE2", "'DEC--TAN'") + card("CD1_1", "0")
                               + card("CD1_2", "0") + card("CD2_1", "0") + card("CD2_2", "0")
                               + QByteArray("END").leftJustified(80);
    // cp from $SOLUTION keeps the stray quote away from the shell.
    QTest::newRow("hostile solution") << QByteArray(solved + "cp \"$SOLUTION\" picture.wcs") << hostile
                                      << int(PlateSolver::Outcome::Failed) << "not usable";
}

void TestPlateSolver::failuresAreSaid()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, solution);
    QFETCH(int, outcome);
    QFETCH(QString, said);
    // Written even when empty, so SOLUTION is always set for the fake.
    writeSolution(*m_dir, solution);
    writeFake(*m_dir, body);
    PlateSolver solver;
    const PlateSolver::Result result = solve(solver, m_setup);
    QCOMPARE(int(result.outcome), outcome);
    QVERIFY2(result.message.contains(said), qPrintable(result.message));
    // Whatever the failure, no partial solution is handed back.
    QVERIFY(!result.wcs.hasSkyCoordinates());
    QVERIFY(!solver.isRunning());
}

void TestPlateSolver::solutionIsTakenBack()
{
    // The arguments reach the solver whole, and its solution comes back.
    const QByteArray header = card("CTYPE1", "'RA---TAN'") + card("CTYPE2", "'DEC--TAN'") + card("CRVAL1", "83.6")
                              + card("CRVAL2", "-5.4") + card("CRPIX1", "32.5") + card("CRPIX2", "24.5")
                              + card("CD1_1", "-0.001") + card("CD1_2", "0") + card("CD2_1", "0") + card("CD2_2", "0.001")
                              + QByteArray("END").leftJustified(80);
    writeSolution(*m_dir, header);
    // The two echo lines mimic the solver's output; the expected stage texts come from them.
    writeFake(*m_dir, "echo 'simplexy: found 40 sources'\necho 'Solving...'\ntouch picture.solved\ncp \"$SOLUTION\" picture.wcs\n");
    PlateSolver solver;
    QSignalSpy stages(&solver, &PlateSolver::stageChanged);
    const PlateSolver::Result result = solve(solver, m_setup);
    QCOMPARE(int(result.outcome), int(PlateSolver::Outcome::Solved));
    QVERIFY(result.wcs.hasSkyCoordinates());
    QVERIFY(std::abs(result.wcs.centre().raDeg - 83.6) < 1e-9);
    QVERIFY(std::abs(result.wcs.scaleArcsecPerPixel() - 3.6) < 1e-6);
    QStringList said;
    // Each emission's first argument is the stage text.
    for (const auto &s : stages)
        said << s.first().toString();
    QVERIFY2(said.contains(QStringLiteral("Finding stars...")), qPrintable(said.join(u'|')));
    QVERIFY(said.contains(QStringLiteral("Matching stars with the index...")));
}

void TestPlateSolver::timeLimitEndsEveryProcess()
{
    // The solver and a process it started both outlast the limit.
    writeFake(*m_dir, "echo $$ > " + QFile::encodeName(m_dir->filePath(QStringLiteral("solver.pid")))
                          + "\nsleep 60 &\necho $! > " + QFile::encodeName(m_dir->filePath(QStringLiteral("child.pid")))
                          + "\nwait\n");
    m_setup.timeLimitSeconds = 1;
    PlateSolver solver;
    QElapsedTimer clock;
    clock.start();
    const PlateSolver::Result result = solve(solver, m_setup);
    QCOMPARE(int(result.outcome), int(PlateSolver::Outcome::TimedOut));
    // Far below the 60-second sleep: the limit, not the fake, ended the solve.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(result.message.contains(QStringLiteral("time limit")));
    // Polled, since the child may be ended and reaped shortly after finished.
    QTRY_VERIFY(!processAlive(pidIn(m_dir->filePath(QStringLiteral("child.pid")))));
    QVERIFY(!processAlive(pidIn(m_dir->filePath(QStringLiteral("solver.pid")))));
}

void TestPlateSolver::cancelEndsEveryProcess()
{
    // A solver that ignores the polite request is ended all the same.
    writeFake(*m_dir, "trap '' TERM\necho 'simplexy: found 3 sources'\nsleep 60 &\necho $! > "
                          + QFile::encodeName(m_dir->filePath(QStringLiteral("child.pid"))) + "\nwait\nwait\n");
    PlateSolver solver;
    QSignalSpy stages(&solver, &PlateSolver::stageChanged);
    QSignalSpy done(&solver, &PlateSolver::finished);
    QVERIFY(solver.start(m_picture, {}, m_setup));
    // Waiting for the stage from "found 3 sources" makes sure the cancel comes while the fake is
    // running.
    QTRY_VERIFY(!stages.isEmpty() && stages.last().first().toString() == QStringLiteral("Finding stars..."));
    // And until the child exists, so its end can be checked.
    QTRY_VERIFY(pidIn(m_dir->filePath(QStringLiteral("child.pid"))) > 0);
    QElapsedTimer clock;
    clock.start();
    solver.cancel();
    QVERIFY(done.wait(10000));
    // Within 5 seconds though SIGTERM is ignored.
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(int(done.first().first().value<PlateSolver::Result>().outcome), int(PlateSolver::Outcome::Cancelled));
    QTRY_VERIFY(!processAlive(pidIn(m_dir->filePath(QStringLiteral("child.pid")))));
    QVERIFY(!solver.isRunning());
}

// The picture is shrunk and written on a worker: start() returns at once,
// and Cancel then ends the solve before the solver is started at all.
void TestPlateSolver::cancelWhileThePictureIsPrepared()
{
    writeFake(*m_dir, "touch " + QFile::encodeName(m_dir->filePath(QStringLiteral("started"))) + "\n");
    // 12000 x 9000 x 4 bytes is 432 MB, big enough that shrinking it is still under way when
    // cancel() is called.
    QImage large(12000, 9000, QImage::Format_RGB32);
    large.fill(Qt::darkGray);
    PlateSolver solver;
    QSignalSpy done(&solver, &PlateSolver::finished);
    QVERIFY(solver.start(large, {}, m_setup));
    // Right after start() the solve is running and has not finished.
    QVERIFY(solver.isRunning());
    QCOMPARE(done.size(), 0);
    solver.cancel();
    QVERIFY(done.wait(30000));
    QCOMPARE(int(done.first().first().value<PlateSolver::Result>().outcome), int(PlateSolver::Outcome::Cancelled));
    // The fake would have made "started"; its absence shows it never ran.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("started"))));
    QVERIFY(!solver.isRunning());

    // And a solve started again afterwards runs to its end.
    QVERIFY(solver.start(m_picture, {}, m_setup));
    QVERIFY(done.wait(30000));
    QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("started"))));
}

void TestPlateSolver::missingSolverFinishesAtOnce()
{
    PlateSolver solver;
    // bin/ holds no fake here (writeFake is never called), so PATH leads to no solve-field.
    qputenv("PATH", m_dir->filePath(QStringLiteral("bin")).toLocal8Bit());
    // A wait of 0 gives no time for a process; the Failed result must come from start() itself.
    const PlateSolver::Result result = solve(solver, m_setup, 0);
    QCOMPARE(int(result.outcome), int(PlateSolver::Outcome::Failed));
    QVERIFY(result.message.contains(QLatin1String(solvefield::InstallCommand)));
}

QTEST_GUILESS_MAIN(TestPlateSolver)
#include "tst_platesolver.moc"
