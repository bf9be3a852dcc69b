// The telescope window's cost while the mount moves: the window and the
// image window (its mark following the mount across a wide sky picture)
// connected to the INDI telescope simulator, the process's processor time
// per second of a slew against the same windows idle (tracking, nothing
// moving) in the same run. Prints both, their ratio and the peak resident
// size.
//
//     build/bench/telescope/telescopebench [idle seconds]

#include "../../tests/telescope/indiserverfixture.h"
#include "../../tests/viewer/imagewindowfixture.h"
#include "mountmarkerwidget.h"
#include "nightwindows.h"
#include "processmemory.h"
#include "telescopelinks.h"
#include "telescopewindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

class NoNightLink : public NightLink
{
public:
    std::optional<SkyTarget> framedTarget() const override { return std::nullopt; }
    CameraFrame cameraFrame() const override { return {}; }
    void takeTarget(const SkyTarget &) override {}
};

// Runs the event loop (sleeping between events, as the program does) until
// `done` holds, looked at every 20 ms, or `ms` have passed.
bool runUntil(const std::function<bool()> &done, int ms)
{
    QEventLoop loop;
    QTimer look;
    QElapsedTimer t;
    t.start();
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done() || t.elapsed() >= ms)
            loop.quit();
    });
    look.start(20);
    if (!done())
        loop.exec();
    return done();
}

bool waitFor(const std::function<bool()> &condition, int ms)
{
    return runUntil(condition, ms);
}

// Processor time per second of wall clock while `running` holds (at most `ms`).
double processorPerSecond(const std::function<bool()> &running, int ms)
{
    QElapsedTimer wall;
    const double cpu0 = processorSeconds();
    wall.start();
    runUntil([&] { return !running(); }, ms);
    return (processorSeconds() - cpu0) / (wall.nsecsElapsed() / 1e9);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int idleMs = (argc > 1 ? std::atoi(argv[1]) : 4) * 1000;

    IndiServerProcess server;
    if (!server.start({QStringLiteral("indi_simulator_telescope")})) {
        std::fprintf(stderr, "indiserver did not start (indi-bin installed?)\n");
        return 1;
    }
    ImageWindowFixture image;
    image.writeAll();
    image.window = std::make_unique<TForm2>(nullptr, nullptr, image.optics, TForm2::Controls::AtCreation);
    NoNightLink nightLink;
    NightWindows night(nightLink, {image.path(QStringLiteral("sites.ini")), image.path(QStringLiteral("targets.lst"))});
    TelescopeOpener telescope(*image.window, night, image.path(QStringLiteral("telescope.ini")));
    TForm2 &w = *image.window;
    w.resize(1200, 900);
    w.show();

    TelescopeWindow *tw = nullptr;
    telescope.open();
    tw = telescope.window();
    tw->portBox->setValue(server.port());
    tw->connectButton->click();
    if (!waitFor([&] { return tw->session().mountReady() && tw->session().mountPosition(); }, 20000)) {
        std::fprintf(stderr, "the simulator's mount did not appear\n");
        return 1;
    }
    tw->client().sendSwitches(QStringLiteral("Telescope Simulator"), QStringLiteral("TELESCOPE_TRACK_STATE"),
                              {QStringLiteral("TRACK_ON")}, {QStringLiteral("TRACK_OFF")});
    waitFor([&] { return !tw->session().mountMoving(); }, 60000);

    // A wide sky picture (80 degrees across) about the middle of the slew,
    // so the mark follows the whole way.
    const skyposition::SkyPoint start = *tw->session().mountPosition();
    const double middleRa = std::fmod(start.raDeg + 180, 360.0); // away from the pole's home
    const skyposition::SkyPoint from{std::fmod(middleRa + 330, 360.0), 10};
    const skyposition::SkyPoint to{std::fmod(middleRa + 30, 360.0), 10};
    SourcePicture shown;
    shown.picture = QImage::fromData(jpegOf(1800, 1800));
    shown.scaleArcsecPerPixel = 160;
    shown.sky = SourcePicture::Sky::Centre;
    shown.centreRaDeg = middleRa;
    shown.centreDecDeg = 10;
    shown.origin = PictureSource::SkyView;
    w.showSourcePicture(shown);
    image.scripted.confirmAnswers = {true, true};
    tw->slewToPanel({1, from});
    waitFor([&] { return tw->session().mountMoving(); }, 10000);
    waitFor([&] { return !tw->session().mountMoving(); }, 60000);

    resetPeakMemory();
    const double idle = processorPerSecond([] { return true; }, idleMs);
    tw->slewToPanel({2, to});
    waitFor([&] { return tw->session().mountMoving(); }, 10000);
    int marks = 0;
    QObject::connect(&tw->session(), &MountSession::mountChanged, [&] { ++marks; });
    QElapsedTimer slewTime;
    slewTime.start();
    const double moving = processorPerSecond([&] { return tw->session().mountMoving(); }, 60000);
    const double slewSeconds = slewTime.nsecsElapsed() / 1e9;
    auto *marker = w.Image1->findChild<MountMarkerWidget *>();
    std::printf("idle windows (tracking):      %.2f ms processor per second\n", idle * 1000);
    std::printf("slewing, mark following:      %.2f ms processor per second over %.1f s (%d readings)\n",
                moving * 1000, slewSeconds, marks);
    std::printf("ratio slewing / idle:         %.2f\n", idle > 0 ? moving / idle : 0.0);
    std::printf("mark on the picture at the end: %s\n", marker && marker->isVisible() ? "yes" : "no");
    std::printf("peak resident size:           %ld kB\n", processStatusKb("VmHWM:"));
    return 0;
}
