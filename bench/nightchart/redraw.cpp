// The night window's redraw after a date step (the night worked out
// afresh: Sun, Moon and target, the chart's model and the figures, then
// the window painted) against the same window painted with nothing
// recomputed, at its default size. Medians of the rounds and their ratio.
//
//     build/bench/nightchart/nightredraw_bench [rounds]   (offscreen by default)

#include "nightchart.h"
#include "nightwindow.h"
#include "nightwindows.h"

#include "processmemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

struct Link : NightLink
{
    std::optional<SkyTarget> framedTarget() const override { return SkyTarget{QStringLiteral("M 42"), 83.8221, -5.3911}; }
    CameraFrame cameraFrame() const override { return {60, 40, 60, 40}; }
    void takeTarget(const SkyTarget &) override {}
};

// The processor time of the whole process (the raster engine paints on
// helper threads too), in ms: steadier than the clock on a busy machine.
double processorMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 41;
    QTemporaryDir dir;
    SiteList sites;
    ObservingSite munich;
    munich.name = QStringLiteral("Munich");
    munich.latitudeDeg = 48.1372;
    munich.longitudeDeg = 11.5756;
    munich.elevationM = 520;
    munich.timeZoneId = "Europe/Berlin";
    sites.sites = {munich};
    sites.current = 0;
    writeSiteList(dir.filePath(QStringLiteral("sites.ini")), sites);
    Link link;
    NightWindows night(link, {dir.filePath(QStringLiteral("sites.ini")), dir.filePath(QStringLiteral("targets.lst"))},
                       [] { return QDateTime(QDate(2026, 12, 21), QTime(20, 0), QTimeZone::utc()); });
    night.openNight();
    NightWindow *window = night.nightWindow();
    QImage canvas(window->size(), QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&] { window->render(&canvas); };
    paint();
    resetPeakMemory();
    const long before = processStatusKb("VmRSS:");
    std::vector<double> stepped, repainted, steppedCpu, repaintedCpu;
    QElapsedTimer clock;
    for (int r = 0; r < rounds; ++r) {
        double cpu = processorMs();
        clock.start();
        window->nextButton->click();
        paint();
        stepped.push_back(double(clock.nsecsElapsed()) / 1e6);
        steppedCpu.push_back(processorMs() - cpu);
        cpu = processorMs();
        clock.start();
        window->chart->update();
        paint();
        repainted.push_back(double(clock.nsecsElapsed()) / 1e6);
        repaintedCpu.push_back(processorMs() - cpu);
    }
    const double a = median(stepped), b = median(repainted);
    const double ac = median(steppedCpu), bc = median(repaintedCpu);
    std::printf("window %dx%d, %d rounds; medians, clock time and processor time\n", window->width(), window->height(),
                rounds);
    std::printf("date step and redraw   %8.2f ms %8.2f ms\nredraw alone           %8.2f ms %8.2f ms\n"
                "ratio                  %8.2f    %8.2f    (goal <= 1.5)\n",
                a, ac, b, bc, a / b, ac / bc);
    std::printf("peak memory growth     %8.1f MB\n", double(processStatusKb("VmHWM:") - before) / 1024);
    return 0;
}
