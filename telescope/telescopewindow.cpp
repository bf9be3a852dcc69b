/*
 * Builds the telescope tool window and drives a MountSession over the window's own INDI client.
 * The user connects to a server, picks a mount and a rotator, slews to the framing's centre or
 * selected panel, unparks, stops, and turns the rotator to the framing's camera angle. Client and
 * session signals feed statusChanged, devicesChanged, showMount and showRotator, which recompute
 * every label and button state from the client, session and link each time. Each motion first asks
 * dialogs().confirmAction; slews also pass a connection, parked and horizon check. m_filling marks
 * changes the code makes itself to the lists and calibration boxes, so they are not taken as user
 * choices.
 */
#include "telescopewindow.h"

#include "apparentplace.h"
#include "dialogs.h"
#include "guarded.h"
#include "horizoncheck.h"
#include "numberbox.h"
#include "numbertext.h"
#include "rotatorangle.h"
#include "sexagesimal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// RA and Dec as sexagesimal text, shared by the position label and the slew confirmation.
QString positionText(const skyposition::SkyPoint &p)
{
    return QStringLiteral("RA %1, Dec %2").arg(sexagesimal::raText(p.raDeg), sexagesimal::decText(p.decDeg));
}

// One decimal place followed by a degree sign, used for every angle the rotator part shows.
QString degreesText(double deg)
{
    return numbertext::fixed(deg, 1) + QChar(0x00B0);
}

QLabel *plainLabel(QWidget *parent, const QString &objectName)
{
    // Texts from the server (device names, its messages) are shown as
    // they are, never as rich text.
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// The rotator list's first entry. Choosing it means no rotator, and it is mapped to an empty
// device name before it reaches the session.
const QString NoRotator = QStringLiteral("(none)");

} // namespace

// m_clock copies `clock` and m_session then moves it. Members initialise in declaration order, so
// this holds only while m_clock is declared before m_session, and m_client before m_session, which
// keeps a reference to it. m_settings is read before build, which fills the host and port from it.
TelescopeWindow::TelescopeWindow(TelescopeLink &link, const QString &settingsFile, MountSession::Clock clock,
                                 QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_link(link)
    , m_settingsFile(settingsFile)
    , m_clock(clock)
    , m_settings(TelescopeSettings::read(settingsFile))
    , m_session(m_client, std::move(clock))
{
    setObjectName(QStringLiteral("TelescopeWindow"));
    setWindowTitle(QStringLiteral("Telescope"));
    // Widgets must exist before the signal connections and the first statusChanged below, which
    // use them.
    build();
    connect(&m_client, &indi::Client::statusChanged, this, &TelescopeWindow::statusChanged);
    // The problem is kept so the Disconnected status shows it instead of "Not connected.";
    // connectClicked clears it on the next attempt.
    connect(&m_client, &indi::Client::failed, this, [this](const QString &problem) {
        m_problem = problem;
        statusChanged();
        dialogs().message(problem);
    });
    connect(&m_session, &MountSession::devicesChanged, this, &TelescopeWindow::devicesChanged);
    connect(&m_session, &MountSession::mountChanged, this, &TelescopeWindow::showMount);
    connect(&m_session, &MountSession::rotatorChanged, this, &TelescopeWindow::showRotator);
    // While the mount moves its place is drawn at a steady rate, whatever
    // the driver's own rate of readings.
    m_refresh.setInterval(MovingRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &TelescopeWindow::showMount);
    // Both calls fill the labels, lists and button states once at start, before any server signal
    // arrives.
    statusChanged();
    framingChanged();
}

TelescopeWindow::~TelescopeWindow()
{
    // The marker on the picture would otherwise outlive the window that drives it.
    m_link.showMountPosition(std::nullopt);
}

void TelescopeWindow::build()
{
    auto *top = new QVBoxLayout(this);

    auto *server = new QGroupBox(QStringLiteral("INDI server"), this);
    auto *serverRow = new QGridLayout(server);
    hostEdit = new QLineEdit(m_settings.host, server);
    hostEdit->setObjectName(QStringLiteral("HostEdit"));
    hostEdit->setAccessibleName(QStringLiteral("Host"));
    portBox = new QSpinBox(server);
    portBox->setObjectName(QStringLiteral("PortBox"));
    portBox->setAccessibleName(QStringLiteral("Port"));
    // The same range that TelescopeSettings::read accepts, so any value chosen here reads back
    // unchanged.
    portBox->setRange(1, 65535);
    portBox->setValue(m_settings.port);
    connectButton = new QPushButton(QStringLiteral("&Connect"), server);
    connectButton->setObjectName(QStringLiteral("ConnectButton"));
    statusLabel = plainLabel(server, QStringLiteral("StatusLabel"));
    auto *hostLabel = new QLabel(QStringLiteral("&Host:"), server);
    hostLabel->setBuddy(hostEdit);
    auto *portLabel = new QLabel(QStringLiteral("P&ort:"), server);
    portLabel->setBuddy(portBox);
    serverRow->addWidget(hostLabel, 0, 0);
    serverRow->addWidget(hostEdit, 0, 1);
    serverRow->addWidget(portLabel, 0, 2);
    serverRow->addWidget(portBox, 0, 3);
    serverRow->addWidget(connectButton, 0, 4);
    serverRow->addWidget(statusLabel, 1, 0, 1, 5);
    top->addWidget(server);

    auto *mount = new QGroupBox(QStringLiteral("Mount"), this);
    auto *mountGrid = new QGridLayout(mount);
    mountBox = new QComboBox(mount);
    mountBox->setObjectName(QStringLiteral("MountBox"));
    mountBox->setAccessibleName(QStringLiteral("Mount"));
    positionLabel = plainLabel(mount, QStringLiteral("PositionLabel"));
    positionLabel->setAccessibleName(QStringLiteral("Mount position"));
    mountStateLabel = plainLabel(mount, QStringLiteral("MountStateLabel"));
    slewFrameButton = new QPushButton(QStringLiteral("Slew to &Frame Centre"), mount);
    slewFrameButton->setObjectName(QStringLiteral("SlewFrameButton"));
    slewPanelButton = new QPushButton(QStringLiteral("Slew to Panel"), mount);
    slewPanelButton->setObjectName(QStringLiteral("SlewPanelButton"));
    stopButton = new QPushButton(QStringLiteral("&Stop"), mount);
    stopButton->setObjectName(QStringLiteral("StopButton"));
    stopButton->setToolTip(QStringLiteral("Stops the mount and the rotator (Esc)"));
    stopButton->setStyleSheet(QStringLiteral("QPushButton { color: white; background: #a00000; font-weight: bold; }"));
    unparkButton = new QPushButton(QStringLiteral("&Unpark"), mount);
    unparkButton->setObjectName(QStringLiteral("UnparkButton"));
    slewProgress = new QProgressBar(mount);
    slewProgress->setObjectName(QStringLiteral("SlewProgress"));
    slewProgress->setAccessibleName(QStringLiteral("Slew progress"));
    slewProgress->setRange(0, 100);
    slewProgress->setValue(0);
    auto *mountLabel = new QLabel(QStringLiteral("&Mount:"), mount);
    mountLabel->setBuddy(mountBox);
    mountGrid->addWidget(mountLabel, 0, 0);
    mountGrid->addWidget(mountBox, 0, 1, 1, 2);
    mountGrid->addWidget(new QLabel(QStringLiteral("J2000:"), mount), 1, 0);
    mountGrid->addWidget(positionLabel, 1, 1, 1, 2);
    mountGrid->addWidget(new QLabel(QStringLiteral("State:"), mount), 2, 0);
    mountGrid->addWidget(mountStateLabel, 2, 1, 1, 2);
    mountGrid->addWidget(slewFrameButton, 3, 0, 1, 2);
    mountGrid->addWidget(slewPanelButton, 3, 2);
    mountGrid->addWidget(slewProgress, 4, 0, 1, 3);
    mountGrid->addWidget(unparkButton, 5, 0, 1, 2);
    mountGrid->addWidget(stopButton, 5, 2);
    top->addWidget(mount);

    auto *rotator = new QGroupBox(QStringLiteral("Rotator"), this);
    auto *rotatorGrid = new QGridLayout(rotator);
    rotatorBox = new QComboBox(rotator);
    rotatorBox->setObjectName(QStringLiteral("RotatorBox"));
    rotatorBox->setAccessibleName(QStringLiteral("Rotator"));
    cameraAngleLabel = plainLabel(rotator, QStringLiteral("CameraAngleLabel"));
    rotatorAngleLabel = plainLabel(rotator, QStringLiteral("RotatorAngleLabel"));
    offsetBox = new NumberBox(NumberBox::Kind::Decimal, rotator);
    offsetBox->setObjectName(QStringLiteral("OffsetBox"));
    offsetBox->setAccessibleName(QStringLiteral("Rotator offset"));
    offsetBox->setDecimals(1);
    offsetBox->setMinimum(0);
    offsetBox->setMaximum(359.9);
    reverseBox = new QCheckBox(QStringLiteral("Re&verse"), rotator);
    reverseBox->setObjectName(QStringLiteral("ReverseBox"));
    turnButton = new QPushButton(QStringLiteral("&Turn Rotator to Camera Angle"), rotator);
    turnButton->setObjectName(QStringLiteral("TurnButton"));
    useAngleButton = new QPushButton(QStringLiteral("Use Rotator &Angle"), rotator);
    useAngleButton->setObjectName(QStringLiteral("UseAngleButton"));
    auto *rotatorLabel = new QLabel(QStringLiteral("&Rotator:"), rotator);
    rotatorLabel->setBuddy(rotatorBox);
    auto *offsetLabel = new QLabel(QStringLiteral("Off&set at angle 0:"), rotator);
    offsetLabel->setBuddy(offsetBox);
    rotatorGrid->addWidget(rotatorLabel, 0, 0);
    rotatorGrid->addWidget(rotatorBox, 0, 1, 1, 2);
    rotatorGrid->addWidget(cameraAngleLabel, 1, 0, 1, 3);
    rotatorGrid->addWidget(rotatorAngleLabel, 2, 0, 1, 3);
    rotatorGrid->addWidget(offsetLabel, 3, 0);
    rotatorGrid->addWidget(offsetBox, 3, 1);
    rotatorGrid->addWidget(reverseBox, 3, 2);
    rotatorGrid->addWidget(turnButton, 4, 0, 1, 2);
    rotatorGrid->addWidget(useAngleButton, 4, 2);
    top->addWidget(rotator);
    top->addStretch(1);

    // Actions that can throw KorvaneError run under guarded. Stop is connected directly.
    connect(connectButton, &QPushButton::clicked, this, [this] { guarded([this] { connectClicked(); }); });
    connect(slewFrameButton, &QPushButton::clicked, this, [this] { guarded([this] { slewToFrameCentre(); }); });
    connect(slewPanelButton, &QPushButton::clicked, this, [this] { guarded([this] { slewToSelectedPanel(); }); });
    connect(stopButton, &QPushButton::clicked, this, &TelescopeWindow::stop);
    connect(unparkButton, &QPushButton::clicked, this, [this] { guarded([this] { unpark(); }); });
    connect(turnButton, &QPushButton::clicked, this, [this] { guarded([this] { turnRotatorToCameraAngle(); }); });
    connect(useAngleButton, &QPushButton::clicked, this, [this] { guarded([this] { useRotatorAngle(); }); });
    // A refill clears and adds items, which emits currentTextChanged with passing texts. The
    // m_filling check keeps those from choosing a mount.
    connect(mountBox, &QComboBox::currentTextChanged, this, [this](const QString &device) {
        if (!m_filling)
            m_session.setMount(device);
    });
    connect(rotatorBox, &QComboBox::currentTextChanged, this, [this](const QString &device) {
        if (m_filling)
            return;
        // NoRotator becomes an empty name, so the session holds no rotator. The calibration is
        // loaded into the boxes with m_filling set, so calibrationEdited does not store it back as
        // an edit.
        m_session.setRotator(device == NoRotator ? QString() : device);
        m_filling = true;
        const rotatorangle::Calibration c = m_settings.calibration(m_settingsFile, m_session.rotator());
        offsetBox->setValue(c.offsetDeg);
        reverseBox->setChecked(c.reversed);
        m_filling = false;
        showRotator();
    });
    connect(offsetBox, &NumberBox::valueChanged, this, [this] { calibrationEdited(); });
    connect(reverseBox, &QCheckBox::toggled, this, [this] { calibrationEdited(); });
    // Escape stops whatever moves, from anywhere in the window.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // With WindowShortcut, Escape works whichever child has focus, as long as the window is
    // active.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &TelescopeWindow::stop);
}

void TelescopeWindow::connectClicked()
{
    // The button toggles: while Connecting or Connected, a click disconnects instead of connecting
    // again.
    if (m_client.status() != indi::Client::Status::Disconnected) {
        m_client.disconnectFromServer();
        return;
    }
    const QString host = hostEdit->text().trimmed();
    if (host.isEmpty())
        throw KorvaneError(QStringLiteral("Type the INDI server's host name or address."));
    // The host and port are saved before the attempt, so they are remembered even if the
    // connection fails.
    m_problem.clear();
    m_settings.host = host;
    m_settings.port = static_cast<quint16>(portBox->value());
    remember();
    m_client.connectToServer(host, m_settings.port);
}

void TelescopeWindow::remember()
{
    // An empty settings path turns off saving, and the window works from memory only.
    if (m_settingsFile.isEmpty())
        return;
    // A failed write is reported through guarded, and the connect or edit that caused it still
    // goes ahead.
    guarded([this] { m_settings.write(m_settingsFile); });
}

void TelescopeWindow::statusChanged()
{
    const indi::Client::Status status = m_client.status();
    switch (status) {
    case indi::Client::Status::Disconnected:
        statusLabel->setText(m_problem.isEmpty() ? QStringLiteral("Not connected.") : m_problem);
        connectButton->setText(QStringLiteral("&Connect"));
        break;
    case indi::Client::Status::Connecting:
        statusLabel->setText(QStringLiteral("Connecting to %1...").arg(m_client.serverName()));
        connectButton->setText(QStringLiteral("Dis&connect"));
        break;
    case indi::Client::Status::Connected:
        statusLabel->setText(QStringLiteral("Connected to %1.").arg(m_client.serverName()));
        connectButton->setText(QStringLiteral("Dis&connect"));
        break;
    }
    hostEdit->setEnabled(status == indi::Client::Status::Disconnected);
    portBox->setEnabled(status == indi::Client::Status::Disconnected);
    // Every status change also refreshes the device lists and both displays, since their contents
    // depend on being Connected.
    devicesChanged();
}

void TelescopeWindow::devicesChanged()
{
    // Refills a list when the server's devices changed; false when it
    // shows them already.
    const auto refill = [this](QComboBox *box, QStringList devices, const QString &chosen, bool withNone) {
        if (withNone)
            devices.prepend(NoRotator);
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
        if (shown == devices)
            return false;
        m_filling = true;
        box->clear();
        box->addItems(devices);
        box->setCurrentIndex(devices.indexOf(chosen));
        m_filling = false;
        box->setEnabled(!devices.isEmpty() && devices != QStringList{NoRotator});
        return true;
    };
    // When a server's devices appear, its first mount and rotator are
    // taken, as most servers have one of each; the user may choose others
    // (or no rotator), which stands until the devices change.
    if (refill(mountBox, m_session.mounts(), m_session.mount(), false) && m_session.mount().isEmpty()
        && mountBox->count() > 0)
        mountBox->setCurrentIndex(0); // chooses it
    // Index 1 is the first real rotator, since index 0 is NoRotator. For example, ["(none)", "Rot
    // A"] has count 2, so Rot A is chosen. This runs with m_filling false, so the list's handler
    // passes it to the session.
    if (refill(rotatorBox, m_session.rotators(), m_session.rotator().isEmpty() ? NoRotator : m_session.rotator(), true)
        && m_session.rotator().isEmpty()
        && rotatorBox->count() > 1)
        rotatorBox->setCurrentIndex(1);
    // Both displays are redrawn even when neither list changed, since a device's properties may
    // have changed.
    showMount();
    showRotator();
}

void TelescopeWindow::showMount()
{
    // Nothing the session reads is shown unless Connected, so stale values from a dropped
    // connection read as "-".
    const bool connected = m_client.status() == indi::Client::Status::Connected;
    const std::optional<skyposition::SkyPoint> position = connected ? m_session.mountPosition() : std::nullopt;
    positionLabel->setText(position ? positionText(*position) : QStringLiteral("-"));
    const bool moving = connected && m_session.mountMoving();
    const bool parked = connected && m_session.mountParked();
    QString state;
    // Parked is checked before moving, so a parked mount reporting Busy coordinates still reads
    // "Parked.".
    if (!connected || m_session.mount().isEmpty())
        state = QStringLiteral("No mount.");
    else if (parked)
        state = QStringLiteral("Parked.");
    else if (moving)
        state = QStringLiteral("Slewing.");
    else if (!m_session.mountReady())
        state = QStringLiteral("Connecting the mount...");
    else
        state = QStringLiteral("Stopped or tracking.");
    mountStateLabel->setText(state);
    const bool ready = connected && m_session.mountReady();
    slewFrameButton->setEnabled(ready);
    // The panel slew needs a panel chosen in the framing window as well as a ready mount.
    slewPanelButton->setEnabled(ready && m_link.selectedPanel());
    unparkButton->setEnabled(ready && parked);
    // Progress shows only while moving and the session knows the slew. For example, 0.456 rounds
    // to 46%.
    const std::optional<double> progress = moving ? m_session.slewProgress() : std::nullopt;
    slewProgress->setVisible(progress.has_value());
    if (progress)
        slewProgress->setValue(static_cast<int>(*progress * 100 + 0.5));
    // The timer runs only while moving. It calls back into showMount, which stops it once the
    // mount settles.
    if (moving && !m_refresh.isActive())
        m_refresh.start();
    else if (!moving && m_refresh.isActive())
        m_refresh.stop();
    // The marker follows the label: nullopt when disconnected or when the mount has not reported a
    // position.
    m_link.showMountPosition(position);
}

void TelescopeWindow::showRotator()
{
    // The camera angle comes from the link, and the calibration from the boxes, which may not have
    // been saved yet.
    const double camera = m_link.cameraAngle();
    const rotatorangle::Calibration c = calibration();
    cameraAngleLabel->setText(QStringLiteral("Framing angle %1, rotator for it %2")
                                  .arg(degreesText(camera), degreesText(rotatorangle::rotatorFor(camera, c))));
    const bool connected = m_client.status() == indi::Client::Status::Connected;
    const std::optional<double> angle = connected ? m_session.rotatorAngle() : std::nullopt;
    if (angle)
        rotatorAngleLabel->setText(QStringLiteral("Rotator at %1, camera angle %2%3")
                                       .arg(degreesText(*angle), degreesText(rotatorangle::cameraFor(*angle, c)),
                                            m_session.rotatorMoving() ? QStringLiteral(" (turning)") : QString()));
    else
        rotatorAngleLabel->setText(QStringLiteral("Rotator angle: -"));
    const bool ready = connected && m_session.rotatorReady();
    turnButton->setEnabled(ready);
    // Using the rotator's angle needs a reading, not just a rotator to send to.
    useAngleButton->setEnabled(ready && angle.has_value());
    // The calibration can be edited whenever a rotator is chosen, even while disconnected.
    offsetBox->setEnabled(!m_session.rotator().isEmpty());
    reverseBox->setEnabled(!m_session.rotator().isEmpty());
}

// Updates the panel button's text and both displays. The constructor runs it once.
void TelescopeWindow::framingChanged()
{
    const std::optional<TelescopeLink::Panel> panel = m_link.selectedPanel();
    slewPanelButton->setText(panel ? QStringLiteral("Slew to &Panel %1").arg(panel->number)
                                   : QStringLiteral("Slew to &Panel"));
    showMount();
    showRotator();
}

rotatorangle::Calibration TelescopeWindow::calibration() const
{
    // The boxes are the calibration in use. They are loaded from the settings on each rotator
    // change.
    return {offsetBox->value(), reverseBox->isChecked()};
}

void TelescopeWindow::calibrationEdited()
{
    // This skips values loaded by the rotator list's handler, and with no rotator there is no
    // device name to store them under.
    if (m_filling || m_session.rotator().isEmpty())
        return;
    // Kept in memory under the device name, this entry then wins over the file in
    // TelescopeSettings::calibration, and remember writes it.
    m_settings.rotators[m_session.rotator()] = calibration();
    remember();
    showRotator();
}

void TelescopeWindow::slewToFrameCentre()
{
    const std::optional<skyposition::SkyPoint> centre = m_link.frameCentre();
    // The link gives no centre when the picture has no sky coordinates.
    if (!centre)
        throw KorvaneError(QStringLiteral("The picture shown has no sky coordinates: there is no frame centre to slew to."));
    slewTo(*centre, QStringLiteral("the frame centre"));
}

void TelescopeWindow::slewToSelectedPanel()
{
    const std::optional<TelescopeLink::Panel> panel = m_link.selectedPanel();
    if (!panel)
        throw KorvaneError(QStringLiteral("Choose a panel in the Framing window's panel list first."));
    slewToPanel(*panel);
}

void TelescopeWindow::slewToPanel(const TelescopeLink::Panel &panel)
{
    slewTo(panel.centre, QStringLiteral("panel %1").arg(panel.number));
}

void TelescopeWindow::slewTo(const skyposition::SkyPoint &j2000, const QString &what)
{
    // This is checked again here because the mount's state can change after the button was
    // enabled.
    if (m_client.status() != indi::Client::Status::Connected || !m_session.mountReady())
        throw KorvaneError(QStringLiteral("No mount is connected. Connect to the INDI server and choose the mount first."));
    // A parked mount gets a message, not an error and not a confirmation, and nothing is sent.
    if (m_session.mountParked()) {
        dialogs().message(QStringLiteral("The mount \"%1\" is parked, so it was not moved. Unpark it first "
                                         "(\"Unpark\") if it may move.")
                              .arg(m_session.mount()));
        return;
    }
    const std::optional<ObservingSite> site = m_link.site();
    // Without a site the refusal check gets a null pointer. Any refusal ends the slew before the
    // user is asked.
    if (const std::optional<QString> refusal = horizonRefusal(site ? &*site : nullptr, j2000, m_clock())) {
        dialogs().message(*refusal);
        return;
    }
    // planSlew can throw KorvaneError. The same plan is shown in the question and then sent, so
    // the user confirms exactly the coordinates the mount receives.
    const MountSession::SlewPlan plan = m_session.planSlew(j2000);
    const QString sent = plan.ofDate
        ? QStringLiteral("Sent as the place of date (EQUATORIAL_EOD_COORD): %1").arg(positionText(plan.sent))
        : QStringLiteral("Sent as J2000 (EQUATORIAL_COORD): %1").arg(positionText(plan.sent));
    const QString question = QStringLiteral("Slew the mount \"%1\" to %2 and track there?\n\nTarget (J2000): %3\n%4")
                                 .arg(m_session.mount(), what, positionText(j2000), sent);
    // A refusal in the dialog returns without sending anything.
    if (!dialogs().confirmAction(question, QStringLiteral("Slew")))
        return;
    m_session.slew(plan);
    // Shown at once so the state, progress bar and refresh timer start without waiting for the
    // driver's next reading.
    showMount();
}

void TelescopeWindow::stop()
{
    // Stop asks no question and needs only a connection, unlike every other motion here.
    if (m_client.status() == indi::Client::Status::Connected)
        m_session.stop();
}

void TelescopeWindow::unpark()
{
    // This returns quietly if the mount is no longer parked, since its state may have changed
    // after the button was enabled.
    if (!m_session.mountParked())
        return;
    if (!dialogs().confirmAction(QStringLiteral("Unpark the mount \"%1\"? It may move to its working position.")
                                     .arg(m_session.mount()),
                                 QStringLiteral("Unpark")))
        return;
    m_session.unpark();
}

void TelescopeWindow::turnRotatorToCameraAngle()
{
    if (m_client.status() != indi::Client::Status::Connected || !m_session.rotatorReady())
        throw KorvaneError(QStringLiteral("No rotator is connected. Connect to the INDI server and choose the rotator first."));
    const double camera = m_link.cameraAngle();
    const rotatorangle::Calibration c = calibration();
    // Example: camera 30, offset 12.5, not reversed gives rotator 42.5.
    const double target = rotatorangle::rotatorFor(camera, c);
    const QString question = QStringLiteral("Turn the rotator \"%1\" to %2 for the camera angle %3?\n\n"
                                            "Rotator offset %4, %5.")
                                 .arg(m_session.rotator(), degreesText(target), degreesText(camera),
                                      degreesText(c.offsetDeg),
                                      c.reversed ? QStringLiteral("reversed") : QStringLiteral("not reversed"));
    if (!dialogs().confirmAction(question, QStringLiteral("Turn")))
        return;
    // The rotator is sent the rotator angle, not the camera angle, so the calibration must be
    // right before confirming.
    m_session.turnRotator(target);
}

void TelescopeWindow::useRotatorAngle()
{
    // The button is enabled only with a reading, but the reading is checked again since it may
    // have gone meanwhile.
    const std::optional<double> angle = m_session.rotatorAngle();
    if (!angle)
        throw KorvaneError(QStringLiteral("The rotator has not said its angle."));
    // The reading becomes a camera angle through the boxes' calibration. For example, reading 42.5
    // with offset 12.5, not reversed, gives 30.
    m_link.setCameraAngle(sexagesimal::normalisedAngle(rotatorangle::cameraFor(*angle, calibration())));
    showRotator();
}
