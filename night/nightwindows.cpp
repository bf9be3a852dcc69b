/*
 * Owns the night module's three windows (observing sites, night, and targets tonight), creating
 * each one from its menu action on first use and deleting them itself. The site list is read from
 * its file once, on first need, and kept in m_sites. The night window and the targets window both
 * use its current site, and a save in the sites dialog or a site chosen in the night window
 * updates the list and both windows. The night window shows the target chosen in the targets table
 * when there is one, and otherwise the framed target m_link gives. An event filter refreshes each
 * of the night and targets windows when it is activated again.
 */
#include "nightwindows.h"

#include "dialogs.h"
#include "guarded.h"
#include "nightwindow.h"
#include "settings.h"
#include "sitesdialog.h"
#include "targetswindow.h"

#include <QAction>
#include <QEvent>
#include <QMenu>

#include <cmath>

namespace {

// The minimum altitude the user chose last, as korvane.ini remembers it; a
// value edited by hand out of the box's range gives the default back.
double rememberedMinimumAltitude()
{
    bool ok = false;
    const double degrees = settings().nightMinimumAltitudeDeg.trimmed().toDouble(&ok);
    // Examples: "45" gives 45; "95", "abc" or an empty value gives 30; a value that parses but is
    // not finite also gives 30.
    return ok && std::isfinite(degrees) && degrees >= 0 && degrees <= 89 ? degrees : 30.0;
}

} // namespace

NightWindows::NightWindows(NightLink &link, Files files, Clock clock, QObject *parent)
    : QObject(parent)
    , m_link(link)
    , m_files(std::move(files))
    , m_clock(std::move(clock))
    , m_minimumAltitude(rememberedMinimumAltitude())
{
}

NightWindows::~NightWindows()
{
    // The windows are made without a parent being passed, so they are deleted here; deleting one
    // that was never opened deletes a null pointer, which does nothing.
    delete m_sitesDialog;
    delete m_night;
    delete m_targets;
}

NightWindows::Clock NightWindows::systemClock()
{
    // The default clock: the system's current time in UTC, as Clock requires.
    return [] { return QDateTime::currentDateTimeUtc(); };
}

void NightWindows::addMenuItems(QMenu *menu, const QString &sitesText, const QString &nightText,
                                const QString &targetsText)
{
    QAction *sites = menu->addAction(sitesText);
    sites->setObjectName(QStringLiteral("ObservingSites1"));
    connect(sites, &QAction::triggered, this, [this] { openSites(); });
    QAction *night = menu->addAction(nightText);
    night->setObjectName(QStringLiteral("Night1"));
    connect(night, &QAction::triggered, this, [this] { openNight(); });
    QAction *targets = menu->addAction(targetsText);
    targets->setObjectName(QStringLiteral("TargetsTonight1"));
    connect(targets, &QAction::triggered, this, [this] { openTargets(); });
}

void NightWindows::loadSites()
{
    // The file is read only once. Later calls keep the list in memory, including a current index
    // changed through siteChosen.
    if (m_sites)
        return;
    SiteListRead read = readSiteList(m_files.sites);
    m_sites = std::move(read.list);
    // A reading problem is reported, but the list that was read is still used.
    if (!read.problem.isEmpty())
        dialogs().error(read.problem);
}

const SiteList &NightWindows::sites()
{
    loadSites();
    return *m_sites;
}

void NightWindows::bringUp(QWidget *window)
{
    window->show();
    // Clearing only the minimized flag restores a minimized window and leaves a maximized one
    // maximized; raise and activateWindow then bring it to the front with focus.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

void NightWindows::openSites()
{
    loadSites();
    if (!m_sitesDialog) {
        m_sitesDialog = new SitesDialog(m_files.sites);
        connect(m_sitesDialog, &SitesDialog::saved, this, [this](const SiteList &list) { sitesSaved(list); });
    }
    // Each opening starts from what is saved: a cancelled edit is gone.
    if (!m_sitesDialog->isVisible())
        m_sitesDialog->setSites(*m_sites);
    bringUp(m_sitesDialog);
}

void NightWindows::openNight()
{
    loadSites();
    if (!m_night) {
        m_night = new NightWindow(m_clock);
        // The minimum altitude goes in before the sites, because setSites is what first computes a
        // plan with a site; the plan and the box then start from the remembered value rather than
        // 30.
        m_night->setMinimumAltitude(m_minimumAltitude);
        m_night->setSites(*m_sites);
        m_night->installEventFilter(this);
        connect(m_night, &NightWindow::minimumAltitudeChanged, this, [this](double degrees) {
            m_minimumAltitude = degrees;
            updateTargetsNight();
            // The new value is also written to the settings, with any failure to write left to
            // guarded.
            guarded([degrees] { changeSetting(&Settings::nightMinimumAltitudeDeg, QString::number(degrees)); });
        });
        connect(m_night, &NightWindow::siteChosen, this, [this](int index) {
            // The current index is kept in the shared list, so the targets window follows the site
            // picked here.
            m_sites->current = index;
            updateTargetsNight();
        });
        connect(m_night, &NightWindow::framedTargetWanted, this, [this] {
            // Dropping the chosen object makes showTarget fall back to the image window's framed
            // target.
            m_chosen.reset();
            showTarget();
        });
    }
    // The target is refreshed on every opening, not only the first.
    showTarget();
    bringUp(m_night);
}

void NightWindows::openTargets()
{
    loadSites();
    if (!m_targets) {
        m_targets = new TargetsWindow;
        m_targets->installEventFilter(this);
        connect(m_targets, &TargetsWindow::targetChosen, this, [this](const SkyTarget &t) { chooseTarget(t); });
        // Reading the catalogue may fail; guarded then handles it, and setCatalogue is not called.
        guarded([this] { m_targets->setCatalogue(readCatalogueTargets(m_files.targets)); });
        m_targets->setFrame(m_link.cameraFrame());
        updateTargetsNight();
    }
    bringUp(m_targets);
}

void NightWindows::updateTargetsNight()
{
    if (!m_targets)
        return;
    const ObservingSite *site = m_sites ? m_sites->currentSite() : nullptr;
    if (!site) {
        m_targets->setNight(std::nullopt, {}, m_minimumAltitude);
        return;
    }
    // The table always gets tonight by the clock at the current site, whatever night the Night
    // window shows.
    m_targets->setNight(*site, tonight(*site, m_clock()), m_minimumAltitude);
}

void NightWindows::frameChanged()
{
    const CameraFrame now = m_link.cameraFrame();
    const CameraFrame &shown = m_targets->frame();
    // setFrame is called only when one of the four sizes differs, so an activation with nothing
    // changed does not set the frame again.
    if (now.fovXArcmin != shown.fovXArcmin || now.fovYArcmin != shown.fovYArcmin
        || now.mosaicXArcmin != shown.mosaicXArcmin || now.mosaicYArcmin != shown.mosaicYArcmin)
        m_targets->setFrame(now);
}

void NightWindows::opticsChanged()
{
    // Without a targets window there is no shown frame to compare with.
    if (m_targets)
        frameChanged();
}

void NightWindows::chooseTarget(const SkyTarget &target)
{
    m_chosen = target;
    m_link.takeTarget(target);
    // An open night window is refreshed and brought forward; otherwise openNight creates it and
    // shows the chosen target itself.
    if (m_night) {
        showTarget();
        bringUp(m_night);
    } else {
        openNight();
    }
}

void NightWindows::showTarget()
{
    if (!m_night)
        return;
    // A target chosen in the table takes precedence over the framed one until Framed Target clears
    // it.
    if (m_chosen)
        m_night->setTarget(m_chosen, QStringLiteral("chosen in Targets Tonight"));
    else
        m_night->setTarget(m_link.framedTarget(), QStringLiteral("from the image window"));
}

void NightWindows::sitesSaved(const SiteList &list)
{
    m_sites = list;
    if (m_night)
        m_night->setSites(list);
    updateTargetsNight();
}

bool NightWindows::eventFilter(QObject *watched, QEvent *event)
{
    // Coming back to the table: the mosaic may have changed in the image
    // window, and "tonight" moves on at local noon.
    if (watched == m_targets && event->type() == QEvent::WindowActivate) {
        // Example: a table opened at 11:00 local time and activated again at 13:00 finds that
        // tonight has moved to the night beginning today, so its night is recomputed; before noon
        // nothing changes.
        frameChanged();
        if (const ObservingSite *site = m_sites ? m_sites->currentSite() : nullptr)
            if (tonight(*site, m_clock()) != m_targets->night())
                updateTargetsNight();
    }
    // Coming back to the night window, it shows what the image window
    // frames now (unless an object of the table was chosen).
    if (watched == m_night && event->type() == QEvent::WindowActivate && !m_chosen) {
        const std::optional<SkyTarget> framed = m_link.framedTarget();
        const std::optional<SkyTarget> &shown = m_night->target();
        // Same means both are absent, or both are present with exactly equal RA, Dec and name; any
        // difference resets the night window's target, which recomputes its plan.
        const bool same = framed.has_value() == shown.has_value()
            && (!framed
                || (framed->raDeg == shown->raDeg && framed->decDeg == shown->decDeg && framed->name == shown->name));
        if (!same)
            showTarget();
    }
    // The event is not consumed: the base filter returns false, so the windows still receive their
    // activation.
    return QObject::eventFilter(watched, event);
}
