/*
 * Runs one plate solve at a time in three stages. start checks the setup and makes a temporary
 * folder, a worker thread writes the shrunk picture and the config there, and launch runs
 * solve-field on them. The child's output becomes stage messages and a short log, and processEnded
 * turns its exit, the marker file and the solution into one Result. Every path ends in finish,
 * which removes the folder and emits finished, and m_stopped holds the first stop request for that
 * path to read.
 */
#include "platesolver.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr qsizetype MaxLogBytes = 4096;
// After the time limit solve-field's own CPU limit has had its chance; a
// little later the whole group is ended.
constexpr int GraceMs = 3000;

void signalGroup(qint64 pid, int sig)
{
    // A process that has not started or has ended has id 0, and kill with 0 would signal this
    // program's own group. The negative id reaches the group the child made with setpgid.
    if (pid > 0)
        ::kill(-pid_t(pid), sig);
}

} // namespace

PlateSolver::PlateSolver(QObject *parent)
    : QObject(parent)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { stop(Outcome::TimedOut); });
}

// The picture as the solver reads it, written by the worker.
struct PlateSolver::Prepared
{
    bool written = false;
    int factor = 1;
    QString fitsPath;
    QString configPath;
};

PlateSolver::~PlateSolver()
{
    if (m_preparing) {
        // Its result goes nowhere; the folder goes when it is done.
        m_preparing->disconnect(this);
        // Blocks until the worker returns, so m_folder, destroyed after this body, is not removed
        // under its writes.
        m_preparing->wait();
    }
    if (m_process) {
        m_process->disconnect(this);
        // The whole group is signalled, since the solver may have started children;
        // waitForFinished then waits at most two seconds before the object is deleted.
        signalGroup(m_process->processId(), SIGKILL);
        m_process->waitForFinished(2000);
        delete m_process;
    }
}

bool PlateSolver::start(const QImage &picture, const solvefield::SolveHints &hints, const solvefield::SolverSetup &setup)
{
    if (isRunning())
        return false;
    m_stopped.reset();
    m_pending.clear();
    m_log.clear();
    m_size = picture.size();
    const QString problem = solvefield::availabilityProblem(setup);
    if (!problem.isEmpty()) {
        // An early failure emits finished before start returns, and start still answers true, so a
        // caller connects to finished before calling start.
        finish({Outcome::Failed, {}, {}, problem});
        return true;
    }
    if (picture.isNull()) {
        finish({Outcome::Failed, {}, {}, QStringLiteral("There is no picture to solve.")});
        return true;
    }
    // QTemporaryDir fills in the X's with a unique name and removes the folder and its files when
    // it is reset in finish.
    m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/korvane-solve-XXXXXX"));
    if (!m_folder->isValid()) {
        finish({Outcome::Failed, {}, {}, QStringLiteral("No temporary folder for the solver: %1").arg(m_folder->errorString())});
        return true;
    }
    const QDir folder(m_folder->path());
    emit stageChanged(QStringLiteral("Preparing the picture..."));
    auto prepared = std::make_shared<Prepared>();
    prepared->fitsPath = folder.filePath(QStringLiteral("picture.fits"));
    prepared->configPath = folder.filePath(QStringLiteral("solver.cfg"));
    const QByteArray config = solvefield::configText(solvefield::indexFolder(setup));
    // The picture and config are captured by value and `prepared` through a shared pointer, so the
    // worker touches no member of this object.
    m_preparing.reset(QThread::create([prepared, picture, config] {
        QFile fits(prepared->fitsPath);
        QFile configFile(prepared->configPath);
        const QByteArray fitsBytes = solvefield::solverFits(picture, &prepared->factor);
        // True only when both files opened and were written in full; a failed FITS write leaves
        // the config unwritten.
        prepared->written = fits.open(QIODevice::WriteOnly) && fits.write(fitsBytes) == fitsBytes.size()
                            && configFile.open(QIODevice::WriteOnly) && configFile.write(config) == config.size();
    }));
    connect(m_preparing.get(), &QThread::finished, this, [this, prepared, hints, setup] {
        m_preparing->wait(); // its function has returned; the thread ends now
        m_preparing.release()->deleteLater(); // not within its own signal
        // Only a cancel can be recorded while preparing, since the deadline is started only in
        // launch.
        if (m_stopped == Outcome::Cancelled) {
            finish({Outcome::Cancelled, {}, {}, QStringLiteral("Solving was cancelled.")});
            return;
        }
        if (!prepared->written) {
            finish({Outcome::Failed, {}, {}, QStringLiteral("The picture could not be written for the solver.")});
            return;
        }
        launch(*prepared, hints, setup);
    });
    m_preparing->start();
    return true;
}

void PlateSolver::launch(const Prepared &prepared, const solvefield::SolveHints &hints,
                         const solvefield::SolverSetup &setup)
{
    m_factor = prepared.factor;
    // This is integer division, as blockAveraged drops partial blocks: 9,001 x 6,000 with factor 2
    // is solved as 4,500 x 3,000.
    const QSize solvedSize = m_factor > 1 ? QSize(m_size.width() / m_factor, m_size.height() / m_factor) : m_size;
    const QDir folder(m_folder->path());
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setWorkingDirectory(folder.path());
    // Its own process group: Cancel reaches whatever solve-field starts.
    m_process->setChildProcessModifier([] { ::setpgid(0, 0); });
    connect(m_process, &QProcess::readyRead, this, &PlateSolver::readOutput);
    connect(m_process, &QProcess::finished, this, &PlateSolver::processEnded);
    // Qt emits no finished for a program that never started, so this one error ends the run here;
    // other errors are followed by finished.
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            processEnded();
    });
    m_process->start(solvefield::solverPath(setup), solvefield::arguments(prepared.fitsPath, folder.path(),
                                                                          prepared.configPath, solvedSize, hints,
                                                                          setup.timeLimitSeconds));
    // Three seconds past solve-field's own --cpulimit: a 60-second limit fires at 63,000 ms. A
    // limit of 0 or less counts as 1 second.
    m_deadline.start(std::max(1, setup.timeLimitSeconds) * 1000 + GraceMs);
    emit stageChanged(QStringLiteral("Starting the solver..."));
}

void PlateSolver::cancel()
{
    stop(Outcome::Cancelled);
}

void PlateSolver::stop(Outcome outcome)
{
    // While the worker runs there is no process to signal, and only the first request is kept.
    if (m_preparing && !m_stopped) {
        // The worker cannot be stopped midway; its end finishes as cancelled.
        m_stopped = outcome;
        return;
    }
    if (!m_process || m_stopped)
        return;
    m_stopped = outcome;
    // The pid is taken now, since m_process is nulled when the process ends. The kill timer below
    // has m_process as its context and is dropped if that object is deleted first.
    const qint64 pid = m_process->processId();
    signalGroup(pid, SIGTERM);
    // A solver that ignores the request is ended for good.
    QTimer::singleShot(1000, m_process, [pid] { signalGroup(pid, SIGKILL); });
}

void PlateSolver::readOutput()
{
    if (!m_process)
        return;
    m_pending += m_process->readAll();
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        m_log += line + '\n';
        const QString stage = solvefield::stageOfLine(line);
        if (!stage.isEmpty())
            emit stageChanged(stage);
    }
    // A line without an end, however long, is not held whole.
    if (m_pending.size() > MaxLogBytes)
        m_pending = m_pending.right(MaxLogBytes);
    // The log keeps its last 4,096 bytes, the end of the output, where the CPU-limit notice is
    // looked for.
    if (m_log.size() > MaxLogBytes)
        m_log = m_log.right(MaxLogBytes);
}

void PlateSolver::processEnded()
{
    if (!m_process)
        return;
    m_deadline.stop();
    QProcess *process = m_process;
    m_process = nullptr;
    readOutput();
    process->disconnect(this);
    // The group may still hold what solve-field started.
    signalGroup(process->processId(), SIGKILL);
    const bool failedToStart = process->error() == QProcess::FailedToStart;
    const bool crashed = process->exitStatus() == QProcess::CrashExit;
    const int code = process->exitCode();
    process->deleteLater();

    // A stop wins over the exit status, since a solver ended by SIGTERM or SIGKILL would otherwise
    // read as a crash.
    if (m_stopped == Outcome::Cancelled) {
        finish({Outcome::Cancelled, {}, {}, QStringLiteral("Solving was cancelled.")});
        return;
    }
    if (m_stopped == Outcome::TimedOut) {
        finish({Outcome::TimedOut, {}, {}, QStringLiteral("The picture could not be solved within the time limit.")});
        return;
    }
    if (failedToStart) {
        finish({Outcome::Failed, {}, {}, QStringLiteral("The plate solver could not be started.")});
        return;
    }
    const QDir folder(m_folder->path());
    // The marker file decides success, so a nonzero exit with the marker present still goes on to
    // read the solution.
    const bool solved = QFile::exists(folder.filePath(QStringLiteral("picture.solved")));
    if (crashed || (code != 0 && !solved)) {
        finish({Outcome::Failed, {}, {}, QStringLiteral("The plate solver stopped with an error (%1).")
                                             .arg(crashed ? QStringLiteral("crashed") : QStringLiteral("exit code %1").arg(code))});
        return;
    }
    if (!solved) {
        const bool outOfTime = m_log.contains("CPU time limit reached");
        finish({outOfTime ? Outcome::TimedOut : Outcome::NotSolved, {}, {},
                outOfTime ? QStringLiteral("The picture could not be solved within the time limit.")
                          : QStringLiteral("The picture could not be solved: the solver found no match for its stars.")});
        return;
    }
    QString problem;
    // The solution was found on the shrunk picture, so its cards are scaled by m_factor before
    // fromHeader is given the full-size m_size.
    const QByteArray cards = solvefield::fullSizeCards(
        solvefield::readWcsCards(folder.filePath(QStringLiteral("picture.wcs")), &problem), m_factor);
    if (!problem.isEmpty()) {
        finish({Outcome::Failed, {}, {}, QStringLiteral("The picture could not be solved: %1.").arg(problem)});
        return;
    }
    PictureWcs wcs = PictureWcs::fromHeader(cards, m_size.width(), m_size.height());
    if (!wcs.hasSkyCoordinates()) {
        finish({Outcome::Failed, {}, {},
                QStringLiteral("The picture could not be solved: the solver's solution is not usable. %1").arg(wcs.reason()).trimmed()});
        return;
    }
    finish({Outcome::Solved, std::move(wcs), cards, {}});
}

void PlateSolver::finish(Result result)
{
    // The folder and the solution files in it are removed before the result goes out, so the
    // result carries cards and never paths.
    m_folder.reset();
    emit finished(result);
}
