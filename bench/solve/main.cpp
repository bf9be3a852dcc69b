// solvebench [PICTURE SCALE RA DEC]: by default M33 of the catalogue at its
// wcs.csv scale and centre. Prints the three times, the ratios, the longest
// event-loop gap during the hinted solve and the peak memory.

#include "platesolver.h"
#include "processmemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// A run's wall-clock seconds and outcome; longestGapMs is filled only by solveWith.
struct Run
{
    double seconds = 0;
    bool solved = false;
    qint64 longestGapMs = 0;
};

// Runs PlateSolver inside a local event loop until it reports finished, while a 5 ms timer records
// the widest gap between its ticks; ticks at 5, 10 and 240 ms give 230, a sign the solver held the
// thread.
Run solveWith(const QImage &picture, const solvefield::SolveHints &hints, const solvefield::SolverSetup &setup)
{
    PlateSolver solver;
    QEventLoop loop;
    Run run;
    QObject::connect(&solver, &PlateSolver::finished, &loop, [&](const PlateSolver::Result &r) {
        run.solved = r.outcome == PlateSolver::Outcome::Solved;
        loop.quit();
    });
    QElapsedTimer clock, tick;
    QTimer beat;
    beat.setInterval(5);
    qint64 last = 0;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        // last starts at 0, so the first gap is measured from when tick started.
        run.longestGapMs = std::max(run.longestGapMs, tick.elapsed() - last);
        last = tick.elapsed();
    });
    clock.start();
    tick.start();
    beat.start();
    solver.start(picture, hints, setup);
    // Entered only while the solver is still running, so a result delivered during start does not
    // leave exec waiting.
    if (solver.isRunning())
        loop.exec();
    run.seconds = clock.elapsed() / 1000.0;
    return run;
}

// solve-field alone on the same FITS picture with the same arguments.
Run solveFieldAlone(const QImage &picture, const solvefield::SolveHints &hints, const solvefield::SolverSetup &setup)
{
    QTemporaryDir dir;
    int factor = 1;
    // factor starts at 1 and divides the picture size passed to the arguments, so the size matches
    // the FITS written.
    const QByteArray fits = solvefield::solverFits(picture, &factor);
    QFile file(dir.filePath(QStringLiteral("picture.fits")));
    file.open(QIODevice::WriteOnly);
    file.write(fits);
    file.close();
    QFile config(dir.filePath(QStringLiteral("solver.cfg")));
    config.open(QIODevice::WriteOnly);
    config.write(solvefield::configText(solvefield::indexFolder(setup)));
    config.close();
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(solvefield::solverPath(setup),
                  solvefield::arguments(file.fileName(), dir.path(), config.fileName(),
                                        QSize(picture.width() / factor, picture.height() / factor), hints,
                                        setup.timeLimitSeconds));
    // No limit of its own here; the time limit in the arguments bounds the run.
    process.waitForFinished(-1);
    Run run;
    run.seconds = clock.elapsed() / 1000.0;
    // Solved means the output folder, dir.path(), holds picture.solved.
    run.solved = QFile::exists(dir.filePath(QStringLiteral("picture.solved")));
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Defaults; exactly four arguments replace the picture, scale and centre, while the 3-degree
    // radius stays.
    QString path = QStringLiteral(KORVANE_SOURCE_DIR "/data/pictures/m33.jpg");
    solvefield::SolveHints hints;
    hints.scaleArcsecPerPixel = 4.5302;
    hints.centre = SkyPoint{23.482941, 30.662606};
    hints.radiusDeg = 3;
    if (args.size() == 5) {
        path = args[1];
        hints.scaleArcsecPerPixel = args[2].toDouble();
        hints.centre = SkyPoint{args[3].toDouble(), args[4].toDouble()};
    }
    const QImage picture(path);
    if (picture.isNull()) {
        std::fprintf(stderr, "solvebench: cannot read %s\n", qPrintable(path));
        return 1;
    }
    solvefield::SolverSetup setup;
    // The 600 s limit applies to all three runs.
    setup.timeLimitSeconds = 600;
    const QString problem = solvefield::availabilityProblem(setup);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "solvebench: %s\n", qPrintable(problem));
        return 1;
    }
    // Reset once before all three solves, so the peak printed is the highest of the three, not of
    // one solve.
    resetPeakMemory();
    const Run alone = solveFieldAlone(picture, hints, setup);
    const Run hinted = solveWith(picture, hints, setup);
    // Empty hints: the same picture solved with no scale or centre.
    const Run unhinted = solveWith(picture, {}, setup);
    std::printf("solve-field alone, hinted arguments: %7.2f s %s\n", alone.seconds, alone.solved ? "solved" : "NOT solved");
    std::printf("PlateSolver, hinted:                 %7.2f s %s, longest event-loop gap %lld ms\n", hinted.seconds,
                hinted.solved ? "solved" : "NOT solved", static_cast<long long>(hinted.longestGapMs));
    std::printf("PlateSolver, no hints:               %7.2f s %s\n", unhinted.seconds, unhinted.solved ? "solved" : "NOT solved");
    std::printf("hinted / alone:   %.2fx (goal <= 1.1)\n", hinted.seconds / alone.seconds);
    std::printf("no hints / hinted: %.1fx (goal >= 5)\n", unhinted.seconds / hinted.seconds);
    std::printf("peak resident memory: %ld kB\n", processStatusKb("VmHWM:"));
    return 0;
}
