// Streams a 200 MB file from a loopback web server (python3 -m http.server in
// a child process) with DownloadFile, and fetches the same URL with
// `curl -s -o /dev/null` in the same run, alternating. Prints each one's
// throughput, the ratio to curl (of the best times, and the median of the
// rounds' ratios) and how much this process's peak memory (VmHWM) grew over
// the downloads. Goals: ratio >= 0.8, growth < 10 MB. DownloadFile's time
// includes syncing the file to disk before it replaces the target, so a
// second baseline, curl writing the file and syncing it, is printed too.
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
    void error(const QString &text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
    std::optional<QString> openFile(const FileDialogOptions &) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileDialogOptions &) override { return std::nullopt; }
    std::optional<QString> browseFolder(const QString &, const QString &) override { return std::nullopt; }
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
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 3;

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

    const qint64 peakBefore = processStatusKb("VmHWM:");
    double bestOurs = 1e9;
    double bestCurl = 1e9;
    double bestCurlToDisk = 1e9;
    std::vector<double> roundRatios; // curl's time over ours, per round
    std::vector<double> diskRatios;  // the same against curl writing a synced file
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const int curlExit = QProcess::execute(QStringLiteral("curl"), {"-s", "-o", "/dev/null", url});
        const double curlSeconds = timer.nsecsElapsed() / 1e9;
        if (curlExit != 0) {
            std::fprintf(stderr, "curl failed (%d)\n", curlExit);
            return 1;
        }

        // A second baseline that does what DownloadFile does with the body:
        // into a file, synced to disk.
        const QString curlTarget = saved.filePath(QStringLiteral("curl.bin"));
        timer.restart();
        QProcess::execute(QStringLiteral("sh"), {"-c", "curl -s -o \"$1\" \"$2\" && sync -d \"$1\"", "sh",
                                                 curlTarget, url});
        const double curlToDiskSeconds = timer.nsecsElapsed() / 1e9;
        QFile::remove(curlTarget);

        timer.restart();
        const bool ok = DownloadFile(url, target);
        const double ourSeconds = timer.nsecsElapsed() / 1e9;
        if (!ok || QFile(target).size() != megabytes * 1024 * 1024) {
            std::fprintf(stderr, "DownloadFile failed\n");
            return 1;
        }
        std::printf("round %d: DownloadFile %.0f MB/s, curl %.0f MB/s, curl to a synced file %.0f MB/s\n",
                    round + 1, sizeMb / ourSeconds, sizeMb / curlSeconds, sizeMb / curlToDiskSeconds);
        diskRatios.push_back(curlToDiskSeconds / ourSeconds);
        bestCurlToDisk = std::min(bestCurlToDisk, curlToDiskSeconds);
        roundRatios.push_back(curlSeconds / ourSeconds);
        bestOurs = std::min(bestOurs, ourSeconds);
        bestCurl = std::min(bestCurl, curlSeconds);
    }
    const qint64 peakAfter = processStatusKb("VmHWM:");
    server.kill();
    server.waitForFinished();

    std::printf("file: %lld MB over loopback, best of %d rounds each\n", megabytes, rounds);
    // The two of one round ran back to back on the same machine state; the
    // median of the rounds' ratios is the figure least moved by a busy machine.
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        const size_t middle = values.size() / 2;
        return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    };
    const double medianRatio = median(roundRatios);
    std::printf("DownloadFile: %.0f MB/s   curl: %.0f MB/s   ratio of the best: %.2f\n",
                sizeMb / bestOurs, sizeMb / bestCurl, bestCurl / bestOurs);
    std::printf("ratio to curl, median of the rounds: %.2f (goal >= 0.80)\n", medianRatio);
    std::printf("against curl into a synced file: %.0f MB/s, ratio of the best %.2f, median %.2f\n",
                sizeMb / bestCurlToDisk, bestCurlToDisk / bestOurs, median(diskRatios));
    std::printf("peak memory (VmHWM): %.1f MB before, %.1f MB after, growth %.1f MB (goal < 10)\n",
                peakBefore / 1024.0, peakAfter / 1024.0, (peakAfter - peakBefore) / 1024.0);
    return 0;
}
