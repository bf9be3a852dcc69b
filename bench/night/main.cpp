// "Targets Tonight" for the whole catalogue over one night at 5-minute
// steps, in the same run as two baselines:
//   formula   the plain altitude formula, asin(sin phi sin dec + cos phi cos
//             dec cos H), for every object at every step of the same grid,
//             from a mean sidereal time (the arithmetic floor);
//   astropy   astropy's vectorised ICRS -> AltAz transform of the same grid
//             (objects x steps in one call), timed inside python3, when
//             /usr/bin/python3 has astropy.
// The table's figure is computeTargetRows alone (the night plan is shared
// with the night window) and with the plan built afresh, as after a date
// step. Medians of the rounds; peak memory growth of the table.
//
//     build/bench/night/nightbench [rounds]

#include "nightplan.h"
#include "targettable.h"

#include "processmemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

ObservingSite munich()
{
    ObservingSite s;
    s.name = QStringLiteral("Munich");
    s.latitudeDeg = 48.1372;
    s.longitudeDeg = 11.5756;
    s.elevationM = 520;
    s.timeZoneId = "Europe/Berlin";
    return s;
}

// The plain formula over the grid: hours above the minimum while the Sun's
// sampled altitude is below -18 (the Sun's curve given), one asin and one
// cos per object and step.
double plainFormula(const std::vector<CatalogueTarget> &targets, const std::vector<double> &lst,
                    const std::vector<bool> &dark, double latDeg, double minimumDeg, double stepHours)
{
    const double rad = M_PI / 180.0;
    const double sphi = std::sin(latDeg * rad), cphi = std::cos(latDeg * rad);
    double total = 0;
    for (const CatalogueTarget &t : targets) {
        const double sd = std::sin(t.sky.decDeg * rad), cd = std::cos(t.sky.decDeg * rad);
        const double ra = t.sky.raDeg * rad;
        double hours = 0;
        for (size_t i = 0; i < lst.size(); ++i) {
            const double alt = std::asin(sphi * sd + cphi * cd * std::cos(lst[i] - ra)) / rad;
            if (dark[i] && alt > minimumDeg)
                hours += stepHours;
        }
        total += hours;
    }
    return total;
}

const char *AstropyScript = R"PY(
import sys, time, warnings
warnings.simplefilter('ignore')
import numpy as np
import astropy.units as u
from astropy.coordinates import AltAz, EarthLocation, SkyCoord
from astropy.time import Time
from astropy.utils import iers
iers.conf.auto_download = False
iers.conf.iers_degraded_accuracy = 'ignore'
data = np.loadtxt(sys.argv[1], delimiter=',', ndmin=2)
start, steps, step = sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
loc = EarthLocation.from_geodetic(11.5756 * u.deg, 48.1372 * u.deg, 520 * u.m)
t0 = time.perf_counter()
t = Time(start, scale='utc') + np.arange(steps) * step * u.s
c = SkyCoord(data[:, 0] * u.deg, data[:, 1] * u.deg, frame='icrs')
frame = AltAz(obstime=t[:, None], location=loc, pressure=1000 * u.hPa, temperature=10 * u.deg_C,
              relative_humidity=0, obswl=0.55 * u.micron)
alt = c[None, :].transform_to(frame).alt.deg
hours = ((alt > 30).sum(axis=0) * step / 3600).sum()
print('%.6f %.1f' % (time.perf_counter() - t0, hours))
)PY";

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const QString file = QDir(QStringLiteral(KORVANE_PROGRAM_DIR)).filePath(QString::fromLatin1(TargetsFileName));
    const std::vector<CatalogueTarget> targets = readCatalogueTargets(file);
    const ObservingSite site = munich();
    const QDate night(2026, 3, 20);
    NightSettings settings; // 30 degrees, 5-minute steps
    const CameraFrame frame{60, 40, 60, 40};

    const NightPlan plan(site, night, settings);
    const int steps = int(std::lround(plan.windowStartUtc().secsTo(plan.windowEndUtc()) / double(settings.stepSeconds))) + 1;
    std::printf("%zu objects, %d steps of %d s (night of %s at %s)\n", targets.size(), steps, settings.stepSeconds,
                qPrintable(night.toString(Qt::ISODate)), qPrintable(site.name));

    // The baseline's grid: mean sidereal time and the Sun's sampled darkness.
    std::vector<double> lst(steps);
    std::vector<bool> dark(steps);
    for (int i = 0; i < steps; ++i) {
        const QDateTime t = plan.windowStartUtc().addSecs(qint64(i) * settings.stepSeconds);
        const double days = (t.toMSecsSinceEpoch() / 1000.0) / 86400.0 + 2440587.5 - 2451545.0;
        lst[i] = std::fmod((280.46061837 + 360.98564736629 * days + site.longitudeDeg) * M_PI / 180.0, 2 * M_PI);
        dark[i] = t > plan.events().astronomicalDusk.value_or(t) && t < plan.events().astronomicalDawn.value_or(t);
    }

    const bool peakReset = resetPeakMemory();
    const long before = processStatusKb("VmRSS:");
    std::vector<double> tableMs, planMs, formulaMs;
    double sink = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        const std::vector<TargetRow> rows = computeTargetRows(plan, targets, frame);
        tableMs.push_back(timer.nsecsElapsed() / 1e6);
        sink += rows.back().events.hoursAboveMinimumInDarkness;

        timer.restart();
        const NightPlan fresh(site, night.addDays(r % 2), settings);
        const std::vector<TargetRow> freshRows = computeTargetRows(fresh, targets, frame);
        planMs.push_back(timer.nsecsElapsed() / 1e6);
        sink += freshRows.front().events.hoursAboveMinimumInDarkness;

        timer.restart();
        sink += plainFormula(targets, lst, dark, site.latitudeDeg, settings.minimumAltitudeDeg,
                             settings.stepSeconds / 3600.0);
        formulaMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    const long peak = processStatusKb("VmHWM:");

    const double table = median(tableMs), withPlan = median(planMs), formula = median(formulaMs);
    std::printf("target table (rows only)      %8.2f ms\n", table);
    std::printf("night plan + target table     %8.2f ms\n", withPlan);
    std::printf("plain altitude formula        %8.2f ms\n", formula);
    std::printf("ratio table / formula         %8.2f   (goal <= 3)\n", table / formula);
    std::printf("ratio plan+table / formula    %8.2f\n", withPlan / formula);

    // astropy, when installed: the same grid in one vectorised transform.
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import astropy")});
    if (probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0) {
        QTemporaryDir dir;
        QFile coords(QDir(dir.path()).filePath("coords.csv"));
        coords.open(QIODevice::WriteOnly);
        for (const CatalogueTarget &t : targets)
            coords.write(QByteArray::number(t.sky.raDeg, 'f', 6) + ',' + QByteArray::number(t.sky.decDeg, 'f', 6) + '\n');
        coords.close();
        QFile script(QDir(dir.path()).filePath("grid.py"));
        script.open(QIODevice::WriteOnly);
        script.write(AstropyScript);
        script.close();
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {script.fileName(), coords.fileName(), plan.windowStartUtc().toString(Qt::ISODate).chopped(1),
                      QString::number(steps), QString::number(settings.stepSeconds)});
        if (python.waitForFinished(600000) && python.exitCode() == 0) {
            const double seconds = python.readAllStandardOutput().split(' ').value(0).toDouble();
            std::printf("astropy vectorised transform  %8.2f ms\n", seconds * 1000);
            std::printf("ratio astropy / table         %8.1f   (goal >= 20)\n", seconds * 1000 / table);
            std::printf("ratio astropy / plan+table    %8.1f\n", seconds * 1000 / withPlan);
        } else {
            std::printf("astropy: failed: %s\n", python.readAllStandardError().constData());
        }
    } else {
        std::printf("astropy: not installed, baseline skipped\n");
    }
    if (peakReset && before > 0 && peak > 0)
        std::printf("peak memory growth            %8.1f MB   (goal < 20)\n", (peak - before) / 1024.0);
    else
        std::printf("peak memory growth: not available\n");
    return sink == 12345.678 ? 1 : 0;
}
