// Streams a file (200 MB by default) from a loopback web server (python3 -m
// http.server in a child process) with DownloadFile, and in the same rounds
// fetches the same URL with curl doing the same job: `curl -s -o <file>` into
// the folder of DownloadFile's target, on the same disk. The two alternate
// which goes first, and each starts with both files deleted and the disk
// synced, so neither pays for the other's write-back. Prints each round, the
// best throughput of each, the ratio to curl (of the best times, and the
// median of the rounds' ratios) and how much this process's peak memory
// (VmHWM) grew over the downloads. Goals: ratio >= 0.8, growth < 10 MB.
//
// Two more curl runs per round are context only: curl into /dev/null (the
// network path alone, no disk) and curl into a file followed by `sync`
// (the data on disk, as DownloadFile leaves it before it replaces the
// target).
//
//     build/bench/downloads/bench_downloads [megabytes] [rounds]

#include "dialogs.h"
#include "download.h"

#include "processmemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// Written a block at a time so the file never sits in this process's memory.
bool writeTestFile(const QString &path, qint64 megabytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1024 * 1024, '\0');
    for (qint64 i = 0; i < megabytes; ++i) {
        for (int j = 0; j < block.size(); j += 4096)
            block[j] = char(i + j / 4096);
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

// Failures go to the terminal instead of a message box.
class PrintedDialogs : public Dialogs
{
public:
    void message(const QString &text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    bool confirm(const QString &) override { return false; }
    bool confirmAction(const QString &, const QString &) override { return false; }
    void error(const QString &text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
    std::optional<QString> openFile(const FileDialogOptions &) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileDialogOptions &) override { return std::nullopt; }
    std::optional<QString> browseFolder(const QString &, const QString &) override { return std::nullopt; }
    std::optional<double> inputNumber(const NumberInputOptions &) override { return std::nullopt; }
};

// A web server on 127.0.0.1 serving `folder`; its URL, or empty.
QString startServer(QProcess &server, const QString &folder)
{
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(QStringLiteral("python3"),
                 {"-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory", folder, "0"});
    if (!server.waitForStarted(10000))
        return {};
    const QRegularExpression portLine(QStringLiteral("port (\\d+)"));
    QByteArray output;
    while (server.waitForReadyRead(10000)) {
        output += server.readAll();
        const QRegularExpressionMatch match = portLine.match(QString::fromLatin1(output));
        if (match.hasMatch())
            return QStringLiteral("http://127.0.0.1:%1/").arg(match.captured(1));
    }
    return {};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    PrintedDialogs printed;
    installDialogs(&printed);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200;
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 5;

    QTemporaryDir served;
    QTemporaryDir saved;
    if (!writeTestFile(served.filePath("big.bin"), megabytes)) {
        std::fprintf(stderr, "cannot write the test file\n");
        return 1;
    }
    QProcess server;
    const QString base = startServer(server, served.path());
    if (base.isEmpty()) {
        std::fprintf(stderr, "cannot start python3 -m http.server\n");
        return 1;
    }
    const QString url = base + QStringLiteral("big.bin");
    const QString target = saved.filePath("big.bin");
    const double sizeMb = double(megabytes);

    const QString curlTarget = saved.filePath(QStringLiteral("curl.bin"));
    // Each measurement starts from the same state: no file of an earlier
    // one left, and nothing of it still waiting to be written to disk.
    const auto clearDisk = [&] {
        QFile::remove(target);
        QFile::remove(curlTarget);
        QProcess::execute(QStringLiteral("sync"), {});
    };
    // Seconds one command takes, or a negative number when it fails.
    const auto timed = [](const QString &program, const QStringList &arguments) {
        QElapsedTimer timer;
        timer.start();
        const int exitCode = QProcess::execute(program, arguments);
        return exitCode == 0 ? timer.nsecsElapsed() / 1e9 : -1.0;
    };
    const auto timedDownloadFile = [&] {
        QElapsedTimer timer;
        timer.start();
        const bool ok = DownloadFile(url, target);
        const double seconds = timer.nsecsElapsed() / 1e9;
        return ok && QFile(target).size() == megabytes * 1024 * 1024 ? seconds : -1.0;
    };

    struct Baseline
    {
        const char *name;
        double best = 1e9;
        std::vector<double> ratios; // its time over DownloadFile's, per round
    };
    Baseline curlFile{"curl -o file"};
    Baseline curlNull{"curl -o /dev/null"};
    Baseline curlSynced{"curl -o file + sync"};
    double bestOurs = 1e9;

    const qint64 peakBefore = processStatusKb("VmHWM:");
    for (int round = 0; round < rounds; ++round) {
        const QStringList curlToFile{"-s", "-o", curlTarget, url};
        double ourSeconds = 0;
        double curlFileSeconds = 0;
        if (round % 2 == 0) {
            clearDisk();
            ourSeconds = timedDownloadFile();
            clearDisk();
            curlFileSeconds = timed(QStringLiteral("curl"), curlToFile);
        } else {
            clearDisk();
            curlFileSeconds = timed(QStringLiteral("curl"), curlToFile);
            clearDisk();
            ourSeconds = timedDownloadFile();
        }
        clearDisk();
        const double curlNullSeconds = timed(QStringLiteral("curl"), {"-s", "-o", "/dev/null", url});
        clearDisk();
        const double curlSyncedSeconds =
            timed(QStringLiteral("sh"), {"-c", "curl -s -o \"$1\" \"$2\" && sync -d \"$1\"", "sh", curlTarget, url});
        if (ourSeconds < 0) {
            std::fprintf(stderr, "DownloadFile failed\n");
            return 1;
        }
        if (curlFileSeconds < 0 || curlNullSeconds < 0 || curlSyncedSeconds < 0) {
            std::fprintf(stderr, "curl failed\n");
            return 1;
        }
        std::printf("round %d: DownloadFile %.0f MB/s, curl -o file %.0f MB/s"
                    " (context: curl -o /dev/null %.0f MB/s, curl -o file + sync %.0f MB/s)\n",
                    round + 1, sizeMb / ourSeconds, sizeMb / curlFileSeconds, sizeMb / curlNullSeconds,
                    sizeMb / curlSyncedSeconds);
        bestOurs = std::min(bestOurs, ourSeconds);
        for (auto [baseline, seconds] : {std::pair{&curlFile, curlFileSeconds}, std::pair{&curlNull, curlNullSeconds},
                                         std::pair{&curlSynced, curlSyncedSeconds}}) {
            baseline->best = std::min(baseline->best, seconds);
            baseline->ratios.push_back(seconds / ourSeconds);
        }
    }
    const qint64 peakAfter = processStatusKb("VmHWM:");
    clearDisk();
    server.kill();
    server.waitForFinished();

    // The runs of one round met the same machine state; the median of the
    // rounds' ratios is the figure least moved by a busy machine.
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        const size_t middle = values.size() / 2;
        return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    };
    const auto printRatio = [&](const Baseline &baseline, const char *note) {
        std::printf("  %-22s %5.0f MB/s   ratio of the best %.2f, median of the rounds %.2f%s\n", baseline.name,
                    sizeMb / baseline.best, baseline.best / bestOurs, median(baseline.ratios), note);
    };
    std::printf("file: %lld MB over loopback, %d rounds\n", megabytes, rounds);
    std::printf("DownloadFile (into a file, synced before it replaces the target): best %.0f MB/s\n",
                sizeMb / bestOurs);
    std::printf("against curl doing the same job, into a file on the same disk:\n");
    printRatio(curlFile, "   (goal >= 0.80)");
    std::printf("context:\n");
    printRatio(curlNull, "   (no disk at all)");
    printRatio(curlSynced, "   (the file synced too)");
    std::printf("peak memory (VmHWM): %.1f MB before, %.1f MB after, growth %.1f MB (goal < 10)\n",
                peakBefore / 1024.0, peakAfter / 1024.0, (peakAfter - peakBefore) / 1024.0);
    return 0;
}
