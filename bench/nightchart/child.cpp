// One first opening of the night chart, as its window does it: the night's
// model made (the same for every kind), the chart built, shown and painted
// once. Prints "<first open ms> <peak resident kB> <resident growth kB>".
// Kinds (one program each): the painted widget, the same chart in Qt
// Charts, and an empty widget of the chart's size (the floor).

#include "nightchartmodel.h"

#include "processmemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstdio>

#if defined(NIGHTCHART_PAINTED)
#include "nightchart.h"
#elif defined(NIGHTCHART_QTCHARTS)
#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#endif

namespace {

// The size both of the widget and of the image it is rendered into, so each kind lays out and
// paints the same area.
const QSize ChartSize(796, 420);

#if defined(NIGHTCHART_QTCHARTS)
// Builds the model as a Qt Charts view: a local-time hour axis and a 0 to 90 altitude axis, one
// filled area per band, then the Moon line and a line per target curve, each attached to both axes
// by attach.
QWidget *qtChart(const NightChartModel &model)
{
    auto *chart = new QChart;
    chart->legend()->setVisible(true);
    chart->setBackgroundBrush(Qt::black);
    auto *x = new QDateTimeAxis;
    x->setFormat(QStringLiteral("HH"));
    // The range is given in the model's zone so the "HH" labels read as local hours, while the
    // series below use milliseconds since the epoch, which name the same instants in any zone.
    x->setRange(model.startUtc.toTimeZone(model.zone), model.endUtc.toTimeZone(model.zone));
    auto *y = new QValueAxis;
    y->setRange(0, 90);
    y->setTickCount(10);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    const auto attach = [&](QAbstractSeries *series) {
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    };
    // int(band.band) indexes this array, so only band values 0 to 4 are in range.
    const QColor colours[] = {QColor(0x5a, 0x7f, 0xb0), QColor(0x3b, 0x58, 0x86), QColor(0x25, 0x3b, 0x62),
                              QColor(0x15, 0x22, 0x3e), QColor(0x04, 0x06, 0x0c)};
    for (const ChartBand &band : model.bands) {
        auto *upper = new QLineSeries;
        auto *lower = new QLineSeries;
        // Each band is a full-height rectangle: a line at 90 over a line at 0, from the band's
        // start to its end.
        upper->append(band.startUtc.toMSecsSinceEpoch(), 90);
        upper->append(band.endUtc.toMSecsSinceEpoch(), 90);
        lower->append(band.startUtc.toMSecsSinceEpoch(), 0);
        lower->append(band.endUtc.toMSecsSinceEpoch(), 0);
        auto *area = new QAreaSeries(upper, lower);
        area->setBrush(colours[int(band.band)]);
        area->setPen(Qt::NoPen);
        attach(area);
    }
    const auto line = [&](const std::vector<TimedAltitude> &points, const QPen &pen, const QString &name) {
        auto *series = new QLineSeries;
        for (const TimedAltitude &p : points)
            series->append(p.utc.toMSecsSinceEpoch(), p.altitudeDeg);
        series->setPen(pen);
        series->setName(name);
        attach(series);
    };
    line(model.moon, QPen(Qt::lightGray, 1.5), QStringLiteral("Moon"));
    // model.target is dereferenced once per curve, so it must hold a target whenever there are
    // curves; solid curves are thicker, the others dashed.
    for (const ChartCurve &curve : model.targetCurves)
        line(curve.points, curve.solid ? QPen(Qt::yellow, 2.5) : QPen(Qt::yellow, 1.2, Qt::DashLine), model.target->name);
    auto *view = new QChartView(chart);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}
#endif

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QElapsedTimer clock;
    // Taken after the QApplication exists, so the growth printed leaves out the application's own
    // set-up.
    const long before = processStatusKb("VmRSS:");
    resetPeakMemory();
    // The clock covers making the model, building, showing and one render, the "first open" the
    // runner reads.
    clock.start();
    ObservingSite site;
    site.name = QStringLiteral("Munich");
    site.latitudeDeg = 48.1372;
    site.longitudeDeg = 11.5756;
    site.elevationM = 520;
    site.timeZoneId = "Europe/Berlin";
    const NightPlan plan(site, QDate(2026, 12, 21));
    const NightChartModel model = makeNightChartModel(plan, SkyTarget{QStringLiteral("M 31"), 10.6847, 41.2690},
                                                      QDateTime());
#if defined(NIGHTCHART_PAINTED)
    auto *chart = new NightChart;
    chart->setModel(model);
    QWidget *widget = chart;
#elif defined(NIGHTCHART_QTCHARTS)
    QWidget *widget = qtChart(model);
#else
    // With neither macro defined the floor is a bare widget, which still goes through the same
    // resize, show and render.
    QWidget *widget = new QWidget;
#endif
    widget->resize(ChartSize);
    widget->show();
    // Rendering into an image paints once at once, so the program never needs to enter the event
    // loop.
    QImage target(ChartSize, QImage::Format_ARGB32_Premultiplied);
    widget->render(&target);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    const long after = processStatusKb("VmRSS:");
    // Exactly three space-separated figures; the runner rejects a run whose output splits
    // otherwise.
    std::printf("%.2f %ld %ld\n", ms, processStatusKb("VmHWM:"), after - before);
    delete widget;
    return 0;
}
