/*
 * Connects the telescope window to the image window, its framing window and the night planning,
 * and builds that window only when it is first asked for. ProgramTelescopeLink reads the framed
 * centre, the chosen panel and the camera angle from the image window. Those reads give nothing,
 * or 0, while the image window lacks controls. It also writes the angle and the mount's mark back.
 * TelescopeOpener owns the link and the window and adds the menu items. It puts a "Slew to Panel"
 * action on the framing window's panel table and keeps that action's text and enabled state in
 * step with the current row and the layout.
 */
#include "telescopelinks.h"

#include "framingwindow.h"
#include "guarded.h"
#include "imagewindow.h"
#include "nightwindows.h"
#include "telescopewindow.h"

#include <QAction>
#include <QMenu>
#include <QTableWidget>

ProgramTelescopeLink::ProgramTelescopeLink(TForm2 &imageWindow, NightWindows &night)
    : m_imageWindow(imageWindow)
    , m_night(night)
{
}

std::optional<skyposition::SkyPoint> ProgramTelescopeLink::frameCentre() const
{
    // With no controls or no sky coordinates there is no mapping to use; a mapping that cannot
    // place the mosaic centre also gives none.
    if (!m_imageWindow.hasControls() || !m_imageWindow.shown().CurrentImage.HasSkyCoordinates)
        return std::nullopt;
    const std::shared_ptr<const SkyMapping> mapping = m_imageWindow.shown().skyMapping();
    return mapping ? mapping->pixelToSky(m_imageWindow.frames().mosaicCentreOnPicture()) : std::nullopt;
}

std::optional<TelescopeLink::Panel> ProgramTelescopeLink::selectedPanel() const
{
    const FramingWindow *framing = m_imageWindow.hasControls() ? m_imageWindow.frames().framingWindow() : nullptr;
    if (!framing || !framing->panelList())
        return std::nullopt;
    const int row = framing->panelTable->currentRow();
    const auto &rows = framing->panelList()->rows;
    // currentRow() is -1 when no row is current; that, or a row past the panel list, gives no
    // panel.
    if (row < 0 || row >= static_cast<int>(rows.size()) || rows[row].number == 0)
        return std::nullopt; // the whole mosaic's row is "Slew to Frame Centre"
    return Panel{rows[row].number, rows[row].centre};
}

double ProgramTelescopeLink::cameraAngle() const
{
    // 0 degrees until the image window has controls.
    return m_imageWindow.hasControls() ? m_imageWindow.frames().framingLayout().angleDeg : 0.0;
}

void ProgramTelescopeLink::setCameraAngle(double angleDeg)
{
    // Unlike the getters, this builds the controls so that a framing window can exist to take the
    // angle; with none, the angle is dropped.
    m_imageWindow.ensureControls();
    if (FramingWindow *framing = m_imageWindow.frames().framingWindow()) {
        // Only the angle changes; the rest of the current layout is kept.
        mosaicgeometry::MosaicLayout layout = framing->layout();
        layout.angleDeg = angleDeg;
        framing->setLayout(layout.normalised());
    }
}

std::optional<ObservingSite> ProgramTelescopeLink::site() const
{
    if (const ObservingSite *current = m_night.sites().currentSite())
        return *current;
    return std::nullopt;
}

void ProgramTelescopeLink::showMountPosition(const std::optional<skyposition::SkyPoint> &j2000)
{
    m_imageWindow.setMountPosition(j2000);
}

TelescopeOpener::TelescopeOpener(TForm2 &imageWindow, NightWindows &night, QString settingsFile, QObject *parent)
    : QObject(parent)
    , m_imageWindow(imageWindow)
    , m_link(imageWindow, night)
    , m_settingsFile(std::move(settingsFile))
{
}

TelescopeOpener::~TelescopeOpener() = default;

void TelescopeOpener::addMenuItem(QMenu *menu, const QString &text)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(QStringLiteral("Telescope1"));
    connect(action, &QAction::triggered, this, [this] { guarded([this] { open(); }); });
}

void TelescopeOpener::open()
{
    // Built on first use and then kept, so later calls only show, raise and activate the same
    // window, at least 460 pixels wide.
    if (!m_window) {
        m_window = std::make_unique<TelescopeWindow>(m_link, m_settingsFile);
        m_window->resize(m_window->sizeHint().expandedTo(QSize(460, 0)));
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void TelescopeOpener::wirePanelList()
{
    FramingWindow *framing = m_imageWindow.frames().framingWindow();
    // Wires once. A set m_slewToPanel means it is already done; with no framing window nothing is
    // added, and a later call can try again.
    if (!framing || m_slewToPanel)
        return;
    QTableWidget *table = framing->panelTable;
    // Parented to the table, so it goes with the table; the QPointer then reads null, which
    // framingChanged checks.
    m_slewToPanel = new QAction(QStringLiteral("Slew to Panel"), table);
    m_slewToPanel->setObjectName(QStringLiteral("SlewToPanel1"));
    table->addAction(m_slewToPanel);
    table->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(m_slewToPanel, &QAction::triggered, this, [this] {
        guarded([this] {
            const std::optional<TelescopeLink::Panel> panel = m_link.selectedPanel();
            if (!panel)
                return;
            // m_window may still be null here, so open() builds it before the slew.
            open();
            m_window->slewToPanel(*panel);
        });
    });
    connect(table, &QTableWidget::currentCellChanged, this, &TelescopeOpener::framingChanged);
    connect(framing, &FramingWindow::layoutChanged, this, &TelescopeOpener::framingChanged);
    // Brings the action's text and state in line with the row already current.
    framingChanged();
}

void TelescopeOpener::framingChanged()
{
    const std::optional<TelescopeLink::Panel> panel = m_link.selectedPanel();
    if (m_slewToPanel) {
        // With panel 3 current the item reads "&Slew to Panel 3" and is enabled; with no panel it
        // shows no number and is disabled.
        m_slewToPanel->setText(panel ? QStringLiteral("&Slew to Panel %1").arg(panel->number)
                                     : QStringLiteral("&Slew to Panel"));
        m_slewToPanel->setEnabled(panel.has_value());
    }
    // A built telescope window also hears of every row or layout change.
    if (m_window)
        m_window->framingChanged();
}
