#pragma once

#include "nightchartmodel.h"

#include <QWidget>

// The night chart: altitude (0 to 90 degrees) against the site's local
// time, painted from a NightChartModel. Bands of day, the three twilights
// and night; the target solid where it can be shot and dashed elsewhere;
// the horizon under the target; the Moon; the minimum altitude; now.
// Pointing at it reports the instant under the pointer.
class NightChart : public QWidget
{
    Q_OBJECT

public:
    explicit NightChart(QWidget *parent = nullptr);

    void setModel(NightChartModel model);
    const NightChartModel &model() const { return m_model; }

    // The plot's area inside the widget (axes and legend outside it).
    QRectF plotArea() const;
    // The instant at a widget x, or an invalid time outside the plot.
    QDateTime timeAt(double x) const;
    double xAt(const QDateTime &utc) const;

    QSize sizeHint() const override { return {720, 360}; }
    QSize minimumSizeHint() const override { return {360, 200}; }

signals:
    // The pointer is over the plot at `utc`; invalid when it left.
    void pointedAt(const QDateTime &utc);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    double yAt(double altitudeDeg) const;
    NightChartModel m_model;
};
