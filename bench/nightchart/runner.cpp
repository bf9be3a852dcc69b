// Runs the three night-chart programs in turn (after one uncounted run of
// each) and prints, for each, the median of its first opening inside the
// process, of the whole process (start, libraries, first paint, exit) and
// its peak memory, with the ratios to the empty widget.
//
//     build/bench/nightchart/nightchart_bench [runs]   (offscreen unless QT_QPA_PLATFORM says)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// One entry per counted run of a kind: inside is the child's own figure, whole the runner's clock
// around the child process.
struct Figures
{
    std::vector<double> inside, whole, peakKb, growthKb;
};

// Returns 0 when there are no samples; for an even count it takes the upper middle, as {1, 2, 3,
// 4} gives 3.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A null into makes this a warm-up run; false on a timeout, a nonzero exit or output that is not
// three fields, and then nothing is recorded.
bool runOnce(const QString &program, Figures *into)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The caller's platform wins; only an unset one becomes offscreen.
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    child.start(program, {});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return false;
    // Read after the child exits, so it covers process start, library loading, the first paint and
    // exit.
    const double whole = double(clock.nsecsElapsed()) / 1e6;
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() != 3)
        return false;
    if (into) {
        into->inside.push_back(parts[0].toDouble());
        into->whole.push_back(whole);
        into->peakKb.push_back(parts[1].toDouble());
        into->growthKb.push_back(parts[2].toDouble());
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    const QString folder = QCoreApplication::applicationDirPath();
    struct Kind
    {
        const char *name;
        QString program;
        Figures figures;
    };
    std::vector<Kind> kinds = {{"empty widget", folder + QStringLiteral("/nightchart_empty"), {}},
                               {"painted chart", folder + QStringLiteral("/nightchart_painted"), {}},
                               {"Qt Charts", folder + QStringLiteral("/nightchart_qtcharts"), {}}};
    // Kinds whose programs were not built are dropped, keeping the order.
    kinds.erase(std::remove_if(kinds.begin(), kinds.end(), [](const Kind &k) { return !QFileInfo::exists(k.program); }),
                kinds.end());
    // One uncounted run of each; any failure here stops the runner with status 1.
    for (Kind &k : kinds)
        if (!runOnce(k.program, nullptr)) {
            std::fprintf(stderr, "%s failed\n", qPrintable(k.program));
            return 1;
        }
    // Kinds alternate within each round so they see the same load; a counted run that fails is
    // just not recorded, so a kind may have fewer samples.
    for (int r = 0; r < runs; ++r)
        for (Kind &k : kinds)
            runOnce(k.program, &k.figures);
    // Ratios are against the first kind left, the empty widget whenever it was built.
    const double floorInside = median(kinds.front().figures.inside);
    const double floorWhole = median(kinds.front().figures.whole);
    std::printf("%-14s %12s %8s %12s %8s %10s %12s\n", "kind", "first open", "ratio", "process", "ratio", "peak MB",
                "growth MB");
    for (const Kind &k : kinds) {
        const double inside = median(k.figures.inside), whole = median(k.figures.whole);
        // Peak and growth arrive in kB and are shown in MB by dividing by 1024.
        std::printf("%-14s %9.1f ms %8.2f %9.1f ms %8.2f %10.1f %12.1f\n", k.name, inside, inside / floorInside, whole,
                    whole / floorWhole, median(k.figures.peakKb) / 1024, median(k.figures.growthKb) / 1024);
    }
    return 0;
}
