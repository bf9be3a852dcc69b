#pragma once

#include "nightchart.h"
#include "nightplan.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class NumberBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

// "Night": one night at a site with the target's altitude. The site and the
// date (tonight by default; previous, next and a date picker), the minimum
// altitude, the chart, the pointer's read-out under it, the night's figures
// as text, and "Save Chart..." (PNG). Times are the site's local time.
class NightWindow : public QWidget
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>; // now, UTC

    explicit NightWindow(Clock clock, QWidget *parent = nullptr);

    // The sites to choose from; the current one is shown.
    void setSites(const SiteList &list);
    // The target and where it came from ("framed mosaic's centre", ...);
    // none: the chart shows the night alone.
    void setTarget(const std::optional<SkyTarget> &target, const QString &origin);
    void setMinimumAltitude(double degrees);
    // The night shown; `tonight()` at the chosen site when first opened.
    void showNight(QDate night);
    void showTonight();

    QDate night() const { return m_night; }
    std::optional<ObservingSite> site() const;
    const std::optional<SkyTarget> &target() const { return m_target; }
    const std::optional<NightPlan> &plan() const { return m_plan; }
    // The read-out for the pointer at `utc` (what hovering shows).
    QString readoutAt(const QDateTime &utc) const;
    QStringList summaryLines() const { return m_summary; }

    void saveChart(); // "Save Chart..."

    QComboBox *siteBox = nullptr;
    QPushButton *previousButton = nullptr;
    QDateEdit *dateEdit = nullptr;
    QPushButton *nextButton = nullptr;
    QPushButton *tonightButton = nullptr;
    NumberBox *minimumBox = nullptr;
    QLabel *targetLabel = nullptr;
    QPushButton *framedButton = nullptr;
    NightChart *chart = nullptr;
    QLabel *readout = nullptr;
    QLabel *summaryText = nullptr;
    QPushButton *saveChartButton = nullptr;

signals:
    void minimumAltitudeChanged(double degrees);
    // Another site was chosen in the window (index into the list).
    void siteChosen(int index);
    // "Framed Target": the target wanted is the image window's again.
    void framedTargetWanted();

private:
    void recompute();
    SiteList m_sites;
    QDate m_night;
    std::optional<SkyTarget> m_target;
    QString m_origin;
    std::optional<NightPlan> m_plan;
    QStringList m_summary;
    Clock m_clock;
    bool m_setting = false;
};
