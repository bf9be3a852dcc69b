// Opening a camera-sized FITS frame (9,576 x 6,388, 16-bit unsigned, about
// 120 MB of pixels) as the image window would: the file read, stretched to
// the displayable picture, its WCS and keywords read. The baseline in the
// same run is cfitsio alone reading the same pixels into one buffer. Runs
// alternate between the two; medians are compared. Memory: the peak
// resident size each open added, against the size of the pixel data.
// Then the opened picture in the image window's picture area (738 x 742,
// offscreen): a repaint of the largest zoom against one of the fitted view.
//
// Last, the whole path a user waits for: "Open Picture..." in the image
// window, from the file chosen to the first paint of the picture (read and
// stretched on the worker, the window's event loop measured for stalls the
// while), against Siril's command-line program loading, measuring and
// stretching the same file in the same run (`siril-cli`, when installed;
// skipped otherwise) and cfitsio's own read; the peak memory each added.
//
//   build/bench/fits/fitsbench [runs]      (default 5)

#include "dialogs.h"
#include "imageview.h"
#include "imagewindow.h"
#include "localpicture.h"
#include "localpictureopener.h"
#include "processmemory.h"
#include "viewgeometry.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <sys/resource.h>
#include <sys/wait.h>

#include <fitsio.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr long Width = 9576;
constexpr long Height = 6388;

bool require(int status, const char *what)
{
    if (status == 0)
        return true;
    char text[FLEN_STATUS] = {};
    fits_get_errstatus(status, text);
    std::fprintf(stderr, "%s: cfitsio %d %s\n", what, status, text);
    return false;
}

// A sky of about 1000 counts with noise, a gradient and stars, written row
// strip by row strip, as a camera's raw frame with a plate solution.
bool writeFrame(const QString &path)
{
    fitsfile *file = nullptr;
    int status = 0;
    fits_create_diskfile(&file, QFile::encodeName(path).constData(), &status);
    long axes[2] = {Width, Height};
    fits_create_img(file, USHORT_IMG, 2, axes, &status);
    const char *cards[] = {"OBJECT  = 'NGC 7000'", "TELESCOP= 'Refractor 80/480'", "INSTRUME= 'Camera'",
                           "EXPTIME = 300.0", "CTYPE1  = 'RA---TAN'", "CTYPE2  = 'DEC--TAN'", "CRVAL1  = 314.7",
                           "CRVAL2  = 44.3", "CRPIX1  = 4788.5", "CRPIX2  = 3194.5", "CD1_1   = -4.3E-04",
                           "CD1_2   = 1.0E-05", "CD2_1   = 1.0E-05", "CD2_2   = 4.3E-04"};
    for (const char *card : cards)
        fits_write_record(file, const_cast<char *>(card), &status);
    if (!require(status, "create"))
        return false;
    std::vector<unsigned short> strip(size_t(Width) * 64);
    quint32 seed = 20;
    for (long row = 1; row <= Height; row += 64) {
        const long rows = std::min(64L, Height - row + 1);
        for (long r = 0; r < rows; ++r) {
            for (long x = 0; x < Width; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int noise = int((seed >> 24) & 63) - 32;
                int value = 1000 + int((row + r) / 64) + noise;
                if ((seed & 0xffff) == 7)
                    value = 40000 + int(seed >> 20);
                strip[size_t(r * Width + x)] = (unsigned short)std::clamp(value, 0, 65535);
            }
        }
        fits_write_img(file, TUSHORT, LONGLONG(row - 1) * Width + 1, LONGLONG(rows) * Width, strip.data(), &status);
        if (!require(status, "write"))
            return false;
    }
    fits_close_file(file, &status);
    return require(status, "close");
}

struct Run
{
    double ms = 0;
    double addedPeakMb = 0;
};

template<typename Work>
Run measure(Work work)
{
    resetPeakMemory();
    const long before = processStatusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    work();
    Run run;
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    run.addedPeakMb = double(processStatusKb("VmHWM:") - before) / 1024;
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Mean milliseconds of one full repaint of the picture area.
double paintMs(ImageBox &box, int repeats)
{
    const auto paintAll = [&box] {
        box.update();
        box.Image1->update();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        box.repaint();
    };
    paintAll(); // warm-up
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < repeats; ++i)
        paintAll();
    return double(timer.nsecsElapsed()) / 1e6 / repeats;
}

// The picture fitted into the image window's picture area, then at the
// largest zoom the wheel reaches, each painted `repeats` times in turn.
void comparePaints(const QImage &picture, int repeats)
{
    ImageBox box;
    box.resize(738, 742);
    box.show();
    QElapsedTimer waiting;
    waiting.start();
    while (!(box.windowHandle() && box.windowHandle()->isExposed()) && waiting.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    box.Image1->setPicture(picture);
    const QSize boxSize = box.size();
    const QRect fittedView = viewgeometry::shapeToPicture(viewgeometry::fitImage(boxSize), picture.size(), boxSize);
    QRect zoomedView = fittedView;
    for (auto step = viewgeometry::zoomIn(zoomedView, boxSize, QRect()); step.changed;
         step = viewgeometry::zoomIn(zoomedView, boxSize, QRect()))
        zoomedView = step.view;

    std::vector<double> fitted, zoomed;
    for (int round = 0; round < 5; ++round) {
        box.Image1->setGeometry(fittedView);
        fitted.push_back(paintMs(box, repeats));
        box.Image1->setGeometry(zoomedView);
        zoomed.push_back(paintMs(box, repeats));
    }
    const double f = median(fitted), z = median(zoomed);
    std::printf("\npicture area %dx%d: fitted %dx%d %.2f ms per paint, largest zoom %dx%d %.2f ms per paint,"
                " ratio %.2f (goal <= 1.5)\n",
                boxSize.width(), boxSize.height(), fittedView.width(), fittedView.height(), f, zoomedView.width(),
                zoomedView.height(), z, z / f);
}

// Answers the file dialog with the frame and keeps every other box quiet.
class BenchDialogs : public Dialogs
{
public:
    QString file;
    QStringList errors;
    void message(const QString &text) override { errors << text; }
    bool confirm(const QString &) override { return false; }
    bool confirmAction(const QString &, const QString &) override { return false; }
    void error(const QString &text) override { errors << text; }
    std::optional<QString> openFile(const FileDialogOptions &) override { return file; }
    std::optional<QString> saveFile(const FileDialogOptions &) override { return std::nullopt; }
    std::optional<QString> browseFolder(const QString &, const QString &) override { return std::nullopt; }
    std::optional<double> inputNumber(const NumberInputOptions &) override { return std::nullopt; }
};

// Notes when the picture control has painted a picture of the frame's size.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(PictureControl *control)
        : m_control(control)
    {
        control->installEventFilter(this);
    }
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_control && event->type() == QEvent::Paint && m_control->pictureSize().width() == Width)
            painted = true;
        return false;
    }

private:
    PictureControl *m_control;
};

struct PathRun
{
    double ms = 0;
    double addedPeakMb = 0;
    double longestStallMs = 0;
};

// "Open Picture..." in a shown image window, to the first paint of the frame.
// A timer every 5 ms measures the longest time the event loop did not turn.
PathRun openThroughTheWindow(TForm2 &window, BenchDialogs &answers, const QString &path)
{
    answers.file = path;
    PaintWatch watch(window.Image1);
    QElapsedTimer sinceTick;
    double longest = 0;
    QTimer ticks;
    ticks.setInterval(5);
    QElapsedTimer overall;
    overall.start();
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const double gap = double(sinceTick.nsecsElapsed()) / 1e6;
        longest = std::max(longest, gap);
        if (qEnvironmentVariableIsSet("FITSBENCH_STALLS") && gap > 50)
            std::printf("  stall %.1f ms ending at %.1f ms (box %d, picture %d, painted %d)\n", gap,
                        double(overall.nsecsElapsed()) / 1e6, window.findChild<QWidget *>("PictureProgress") != nullptr,
                        window.Image1->pictureSize().width() == Width, watch.painted);
        sinceTick.restart();
    });
    resetPeakMemory();
    const long before = processStatusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    sinceTick.start();
    ticks.start();
    window.localPictures()->OpenPicture1->trigger();
    while (!watch.painted && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    PathRun run;
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    ticks.stop();
    longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
    run.longestStallMs = longest;
    run.addedPeakMb = double(processStatusKb("VmHWM:") - before) / 1024;
    return run;
}

// `siril-cli` running `script` in `folder`: wall time and the child's peak
// resident size. Negative time when it failed.
Run runSiril(const QString &siril, const QString &folder, const QString &script)
{
    QFile file(QDir(folder).filePath(QStringLiteral("bench.ssf")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {-1, 0};
    file.write(script.toLatin1());
    file.close();
    QElapsedTimer timer;
    timer.start();
    const pid_t child = fork();
    if (child == 0) {
        const QByteArray program = QFile::encodeName(siril);
        const QByteArray directory = QFile::encodeName(folder);
        const QByteArray scriptPath = QFile::encodeName(file.fileName());
        // Its log goes nowhere: only the time counts.
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execl(program.constData(), program.constData(), "-d", directory.constData(), "-s", scriptPath.constData(),
              static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (child < 0 || wait4(child, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {-1, 0};
    return {double(timer.nsecsElapsed()) / 1e6, double(usage.ru_maxrss) / 1024};
}

void compareWholePath(const QString &path, double pixelMb, int runs)
{
    BenchDialogs answers;
    Dialogs *previous = installDialogs(&answers);
    {
        // The window in an empty program folder: its start-up files are
        // missing (said quietly), which changes nothing for a picture of
        // the user's.
        TForm2 window(nullptr, nullptr, CameraOpticsData{60, 40});
        window.resize(999, 768);
        window.show();
        QElapsedTimer waiting;
        waiting.start();
        while (!(window.windowHandle() && window.windowHandle()->isExposed()) && waiting.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

        const QString siril = QStandardPaths::findExecutable(QStringLiteral("siril-cli"));
        const QString folder = QFileInfo(path).absolutePath();
        const QString base = QFileInfo(path).completeBaseName();
        std::vector<double> ours, sirilFull, sirilStart, cfitsio, oursPeak, stalls;
        double sirilPeak = 0;
        for (int i = 0; i < runs; ++i) {
            // Another picture between runs, so each open replaces one.
            SourcePicture small;
            small.picture = QImage(100, 100, QImage::Format_RGB32);
            small.picture.fill(Qt::darkGray);
            window.showSourcePicture(small);
            QCoreApplication::processEvents();
            const PathRun run = openThroughTheWindow(window, answers, path);
            ours.push_back(run.ms);
            oursPeak.push_back(run.addedPeakMb);
            stalls.push_back(run.longestStallMs);
            std::printf("run %d %-34s %8.1f ms  peak +%6.1f MB  longest stall %5.1f ms\n", i + 1,
                        "window: open to first paint:", run.ms, run.addedPeakMb, run.longestStallMs);
            const Run read = measure([&] {
                fitsfile *file = nullptr;
                int status = 0;
                fits_open_diskfile(&file, QFile::encodeName(path).constData(), READONLY, &status);
                std::vector<unsigned short> pixels(size_t(Width) * Height);
                LONGLONG first[2] = {1, 1};
                int anyNull = 0;
                fits_read_pixll(file, TUSHORT, first, LONGLONG(pixels.size()), nullptr, pixels.data(), &anyNull,
                                &status);
                fits_close_file(file, &status);
                require(status, "baseline read");
            });
            cfitsio.push_back(read.ms);
            std::printf("run %d %-34s %8.1f ms\n", i + 1, "cfitsio's read:", read.ms);
            if (!siril.isEmpty()) {
                const Run full = runSiril(siril, folder,
                                          QStringLiteral("requires 1.0.0\nload %1\nstat\nmtf 0.02 0.2 1\n").arg(base));
                const Run started = runSiril(siril, folder, QStringLiteral("requires 1.0.0\n"));
                if (full.ms > 0 && started.ms > 0) {
                    sirilFull.push_back(full.ms);
                    sirilStart.push_back(started.ms);
                    sirilPeak = std::max(sirilPeak, full.addedPeakMb);
                    std::printf("run %d %-34s %8.1f ms  peak  %6.1f MB (whole process)\n", i + 1,
                                "siril-cli load, stat, mtf:", full.ms, full.addedPeakMb);
                    std::printf("run %d %-34s %8.1f ms\n", i + 1, "siril-cli start alone:", started.ms);
                }
            }
        }
        const double oursMedian = median(ours);
        std::printf("\nwhole path, median of %d: open to first paint %.1f ms; cfitsio's read %.1f ms (ratio %.2f)\n",
                    runs, oursMedian, median(cfitsio), oursMedian / median(cfitsio));
        if (!sirilFull.empty())
            std::printf("siril-cli load + stat + mtf %.1f ms (its start alone %.1f ms): ratio %.2f (goal <= 1.0); "
                        "against siril's work without its start %.2f\n",
                        median(sirilFull), median(sirilStart), oursMedian / median(sirilFull),
                        oursMedian / std::max(1.0, median(sirilFull) - median(sirilStart)));
        else
            std::printf("siril-cli not installed: its baseline is skipped (apt install siril)\n");
        const double peak = *std::max_element(oursPeak.begin(), oursPeak.end());
        std::printf("peak memory added: %.1f MB, %.2f x the pixel data (goal <= 1.5)%s\n", peak, peak / pixelMb,
                    sirilPeak > 0 ? qPrintable(QStringLiteral("; siril-cli's whole process %1 MB").arg(sirilPeak, 0, 'f', 1))
                                  : "");
        std::printf("longest event-loop stall: %.1f ms (goal <= 100)\n",
                    *std::max_element(stalls.begin(), stalls.end()));
        if (!answers.errors.isEmpty())
            std::printf("(start-up said: %s)\n", qPrintable(answers.errors.join(QStringLiteral(" | "))));
    }
    installDialogs(previous);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("frame.fits"));
    std::printf("writing %ld x %ld 16-bit frame...\n", Width, Height);
    if (!writeFrame(path))
        return 1;
    const double pixelMb = double(Width) * Height * 2 / (1024 * 1024);
    std::printf("file %.1f MB, pixel data %.1f MB\n", double(QFile(path).size()) / (1024 * 1024), pixelMb);

    // Context: cfitsio into a buffer allocated and touched before the clock
    // starts, so only the reading and conversion are timed.
    std::vector<unsigned short> touched(size_t(Width) * Height, 1);
    std::vector<double> touchedTimes, pictureTimes;
    std::vector<double> baseTimes, ourTimes, basePeaks, ourPeaks;
    for (int i = 0; i < runs; ++i) {
        for (int which = 0; which < 2; ++which) {
            const bool ours = (which + i) % 2 == 0; // alternate who goes first
            Run run;
            if (ours) {
                run = measure([&] {
                    const LocalPicture picture = openLocalPicture(path);
                    if (picture.image.width() != Width || !picture.wcs.hasSkyCoordinates())
                        std::fprintf(stderr, "unexpected picture\n");
                });
                ourTimes.push_back(run.ms);
                ourPeaks.push_back(run.addedPeakMb);
            } else {
                run = measure([&] {
                    fitsfile *file = nullptr;
                    int status = 0;
                    fits_open_diskfile(&file, QFile::encodeName(path).constData(), READONLY, &status);
                    std::vector<unsigned short> pixels(size_t(Width) * Height);
                    LONGLONG first[2] = {1, 1};
                    int anyNull = 0;
                    fits_read_pixll(file, TUSHORT, first, LONGLONG(pixels.size()), nullptr, pixels.data(), &anyNull,
                                    &status);
                    fits_close_file(file, &status);
                    require(status, "baseline read");
                });
                baseTimes.push_back(run.ms);
                basePeaks.push_back(run.addedPeakMb);
            }
            std::printf("run %d %-22s %8.1f ms  peak +%6.1f MB\n", i + 1, ours ? "open + stretch:" : "cfitsio alone:",
                        run.ms, run.addedPeakMb);
        }
        const Run run = measure([&] {
            fitsfile *file = nullptr;
            int status = 0;
            fits_open_diskfile(&file, QFile::encodeName(path).constData(), READONLY, &status);
            LONGLONG first[2] = {1, 1};
            int anyNull = 0;
            fits_read_pixll(file, TUSHORT, first, LONGLONG(touched.size()), nullptr, touched.data(), &anyNull, &status);
            fits_close_file(file, &status);
            require(status, "context read");
        });
        touchedTimes.push_back(run.ms);
        std::printf("run %d %-22s %8.1f ms  (context)\n", i + 1, "cfitsio, warm buffer:", run.ms);
        const Run empty = measure([&] {
            QImage picture(int(Width), int(Height), QImage::Format_Grayscale8);
            picture.fill(0);
        });
        pictureTimes.push_back(empty.ms);
        std::printf("run %d %-22s %8.1f ms  (context)\n", i + 1, "empty picture filled:", empty.ms);
    }
    const double base = median(baseTimes), ours = median(ourTimes);
    const double ourPeak = *std::max_element(ourPeaks.begin(), ourPeaks.end());
    std::printf("\nmedian: cfitsio alone %.1f ms, open + stretch %.1f ms, ratio %.2f (goal <= 2)\n", base, ours,
                ours / base);
    std::printf("context: cfitsio into a buffer touched beforehand %.1f ms, ratio %.2f\n", median(touchedTimes),
                ours / median(touchedTimes));
    std::printf("context: a new picture of the frame's size, filled with black, %.1f ms\n", median(pictureTimes));
    std::printf("peak memory added: open + stretch %.1f MB (%.2f x the pixel data, goal <= 2), cfitsio alone %.1f MB\n",
                ourPeak, ourPeak / pixelMb, *std::max_element(basePeaks.begin(), basePeaks.end()));

    comparePaints(openLocalPicture(path).image, 10);
    std::printf("\n");
    compareWholePath(path, pixelMb, runs);
    return 0;
}
