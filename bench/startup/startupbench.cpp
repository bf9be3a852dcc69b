// Start-up benchmark: times the real program's start-up (process start to
// the main window painted and the event loop idle) against an empty Qt
// Widgets program showing one window of the same size, in the same run,
// with the shipped sensor database and with larger ones; and, with the
// shipped database, the same start-up with the main window alone.
//
//   startup_bench [runs]      (default 7; medians are reported, and the
//                              ratios of the runs paired in turn: least,
//                              median and greatest)
//
// Children run on the offscreen platform unless QT_QPA_PLATFORM says
// otherwise (QT_QPA_PLATFORM=xcb under xvfb-run measures under X).

#include "sensorfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Sample
{
    double ms = 0;
    long peakKb = 0;
    long cpuMs = 0; // user and system time of the program's threads
};

// Runs the program in its folder until it reports "ready".
Sample runOnce(const QString &program, const QString &folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setStandardErrorFile(QProcess::nullDevice());

    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    QByteArray output;
    while (!output.contains('\n') && process.waitForReadyRead(60000))
        output += process.readAllStandardOutput();
    Sample sample;
    sample.ms = timer.nsecsElapsed() / 1e6;
    process.waitForFinished(10000);
    if (!output.startsWith("ready ")) {
        std::fprintf(stderr, "%s did not report start-up: %s\n", qPrintable(program), output.constData());
        std::exit(1);
    }
    const QList<QByteArray> figures = output.mid(6).trimmed().split(' ');
    sample.peakKb = figures.value(0).toLong();
    sample.cpuMs = figures.value(1).toLong();
    return sample;
}

Sample median(std::vector<Sample> samples)
{
    std::sort(samples.begin(), samples.end(), [](const Sample &a, const Sample &b) { return a.ms < b.ms; });
    return samples[samples.size() / 2];
}

struct Medians
{
    Sample empty;
    Sample probed;
    // Of the ratios probed / empty of the runs made one after the other:
    // one slow run of either program shows in its own pair only.
    double leastRatio = 0;
    double medianRatio = 0;
    double greatestRatio = 0;
    // The same of the processor times, which the machine's load moves less.
    double leastCpuRatio = 0;
    double medianCpuRatio = 0;
    double greatestCpuRatio = 0;
};

// Runs the empty program and the probed one `runs` times each, interleaved
// so both see the same load, after one run of each that is not counted (it
// fills the page cache and lets the program write what it keeps between
// starts, as any start after the first finds it).
Medians interleaved(int runs, const QString &emptyProgram, const QString &emptyFolder, const QString &program,
                    const QString &folder)
{
    runOnce(emptyProgram, emptyFolder);
    runOnce(program, folder);
    std::vector<Sample> empty;
    std::vector<Sample> probed;
    std::vector<double> ratios;
    std::vector<double> cpuRatios;
    for (int run = 0; run < runs; ++run) {
        empty.push_back(runOnce(emptyProgram, emptyFolder));
        probed.push_back(runOnce(program, folder));
        ratios.push_back(probed.back().ms / empty.back().ms);
        cpuRatios.push_back(double(probed.back().cpuMs) / std::max(1L, empty.back().cpuMs));
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(cpuRatios.begin(), cpuRatios.end());
    return {median(empty),    median(probed),    ratios.front(),
            ratios[ratios.size() / 2], ratios.back(), cpuRatios.front(),
            cpuRatios[cpuRatios.size() / 2], cpuRatios.back()};
}

void printRow(const char *name, const Medians &m)
{
    std::printf("%-16s %10.1f %10.1f %6.2fx   %5.2f / %5.2f / %5.2f   %5.2f / %5.2f / %5.2f %9.1f %9.1f", name,
                m.empty.ms, m.probed.ms, m.probed.ms / m.empty.ms, m.leastRatio, m.medianRatio, m.greatestRatio,
                m.leastCpuRatio, m.medianCpuRatio, m.greatestCpuRatio, m.empty.peakKb / 1024.0,
                m.probed.peakKb / 1024.0);
}

// The shipped database grown to `count` records: copies of every sensor
// under new model names, sorted as the program writes the file, so the
// default configuration's sensor is still there.
void writeDatabase(const QString &path, const QVector<sensore> &shipped, int count)
{
    QVector<sensore> records;
    records.reserve(count);
    for (int copy = 0; records.size() < count; ++copy) {
        for (sensore record : shipped) {
            if (records.size() == count)
                break;
            if (copy > 0)
                record.modello = record.modello.left(10) + QStringLiteral("#%1").arg(copy);
            records.append(record);
        }
    }
    sortSensors(records);
    sensorfile::write(path, records);
}

// A program folder of its own: the shipped data files and a copy of the
// probed program, whose folder is where it looks for _Default.ini.
QString prepareFolder(const QTemporaryDir &dir, const QString &name)
{
    const QString folder = dir.filePath(name);
    QDir().mkpath(folder);
    const QDir shipped(QStringLiteral(KORVANE_PROGRAM_DIR));
    for (const QFileInfo &file : shipped.entryInfoList(QDir::Files)) {
        if (file.fileName() != QLatin1String("korvane"))
            QFile::copy(file.filePath(), QDir(folder).filePath(file.fileName()));
    }
    QFile::copy(QStringLiteral(PROBED_KORVANE), QDir(folder).filePath(QStringLiteral("korvane")));
    QFile::copy(QStringLiteral(PROBED_MAIN_WINDOW), QDir(folder).filePath(QStringLiteral("korvane-main-window")));
    return folder;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // startup_bench [runs] [--keep]: --keep leaves the prepared program
    // folders (one per database size) for profiling by hand.
    const QStringList arguments = app.arguments().mid(1);
    const bool keep = arguments.contains(QStringLiteral("--keep"));
    const int runs = !arguments.isEmpty() && arguments.first() != QLatin1String("--keep")
                         ? std::max(1, arguments.first().toInt())
                         : 7;

    QTemporaryDir dir;
    dir.setAutoRemove(!keep);
    if (keep)
        std::printf("Program folders kept under %s\n", qPrintable(dir.path()));
    const QString shippedPath = QDir(QStringLiteral(KORVANE_PROGRAM_DIR)).filePath(QStringLiteral("sensor.lst"));
    const QVector<sensore> shipped = sensorfile::read(shippedPath);

    struct Case { QString name; int records; QString folder; };
    std::vector<Case> cases{{QStringLiteral("shipped"), int(shipped.size()), {}}};
    for (const int records : {5000, 10000, 20000})
        cases.push_back({QStringLiteral("%1 records").arg(records), records, {}});
    for (Case &c : cases) {
        c.folder = prepareFolder(dir, QString::number(c.records));
        if (c.records != shipped.size())
            writeDatabase(QDir(c.folder).filePath(QStringLiteral("sensor.lst")), shipped, c.records);
    }

    std::printf("Start-up to the main window painted and idle, median of %d runs (%s)\n", runs,
                qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM").constData());
    std::printf("%-16s %10s %10s %7s   %-21s   %-21s %9s %9s\n", "database", "empty ms", "korvane ms", "ratio",
                "pairs min / med / max", "processor, pairs", "empty MB", "kv. MB");
    const QString emptyProgram = QStringLiteral(EMPTY_PROGRAM);
    const QString emptyFolder = dir.path();
    double shippedMs = 0;
    for (const Case &c : cases) {
        const Medians m = interleaved(runs, emptyProgram, emptyFolder,
                                      QDir(c.folder).filePath(QStringLiteral("korvane")), c.folder);
        if (c.records == shipped.size())
            shippedMs = m.probed.ms;
        printRow(qPrintable(c.name), m);
        if (c.records != shipped.size())
            std::printf("   +%.2f ms per 1000 records",
                        (m.probed.ms - shippedMs) * 1000.0 / (c.records - shipped.size()));
        std::printf("\n");
    }

    // The main window alone, in the shipped database's folder.
    const QString shippedFolder = cases.front().folder;
    const Medians m = interleaved(runs, emptyProgram, emptyFolder,
                                  QDir(shippedFolder).filePath(QStringLiteral("korvane-main-window")), shippedFolder);
    printRow("main window", m);
    std::printf("   (shipped database, main window alone)\n");
    std::printf("Goals: with the shipped database at most 1.50x offscreen and 1.30x under X; with 20000 records\n"
                "at most 2.50x, growing linearly.\n");
    return 0;
}
