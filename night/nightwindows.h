#pragma once

#include "nightlink.h"
#include "site.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class NightWindow;
class QMenu;
class SitesDialog;
class TargetsWindow;

// The three windows of the night at a site: "Observing Sites...", "Night..."
// and "Targets Tonight...". Nothing is read or built until one of them is
// first opened; then the sites file (and for the table the catalogue) is
// read and the window made. They share the site list, the minimum
// altitude and the target, and reach the other windows only through
// NightLink.
class NightWindows : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>; // now, UTC
    struct Files
    {
        QString sites;   // the user's sites.ini
        QString targets; // the program's targets.lst
    };

    NightWindows(NightLink &link, Files files, Clock clock = systemClock(), QObject *parent = nullptr);
    ~NightWindows() override;

    static Clock systemClock();

    // Adds the three items to `menu` with these captions (each menu picks
    // mnemonics that do not clash with its other items).
    void addMenuItems(QMenu *menu, const QString &sitesText, const QString &nightText, const QString &targetsText);

    void openSites();
    void openNight();
    void openTargets();

    // The main window computed new optics, or the framing changed: the
    // table's fill of the frame follows.
    void opticsChanged();

    // Makes `target` the target (what a row of the table does): the
    // Surveys page takes its RA/Dec and the night window shows it.
    void chooseTarget(const SkyTarget &target);

    // The windows, null until first opened.
    SitesDialog *sitesDialog() const { return m_sitesDialog; }
    NightWindow *nightWindow() const { return m_night; }
    TargetsWindow *targetsWindow() const { return m_targets; }

    const SiteList &sites();
    double minimumAltitude() const { return m_minimumAltitude; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadSites();
    void sitesSaved(const SiteList &list);
    void showTarget();
    void updateTargetsNight();
    void frameChanged(); // the table takes the link's frame if it differs
    static void bringUp(QWidget *window);

    NightLink &m_link;
    Files m_files;
    Clock m_clock;
    std::optional<SiteList> m_sites;
    double m_minimumAltitude;
    std::optional<SkyTarget> m_chosen; // from the table; else the framing's

    SitesDialog *m_sitesDialog = nullptr;
    NightWindow *m_night = nullptr;
    TargetsWindow *m_targets = nullptr;
};
