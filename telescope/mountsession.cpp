/*
 * Picks mounts and rotators out of the devices an indi::Client knows, lets the program choose one
 * of each, and drives them: reading the mount's position and the rotator's angle, slewing,
 * stopping, unparking and turning. The client's signals come in through the constructor's
 * connections and propertyChanged, and go out as devicesChanged, mountChanged and rotatorChanged.
 * A slew takes two calls, planSlew then slew; the plan in m_slew, with the start position in
 * m_slewStart, feeds slewProgress until the mount changes or the client disconnects. The injected
 * clock supplies the time for converting between J2000 and of-date coordinates.
 */
#include "mountsession.h"

#include "apparentplace.h"
#include "korvaneerror.h"

namespace {

const QString EodCoordinates = QStringLiteral("EQUATORIAL_EOD_COORD");
const QString J2000Coordinates = QStringLiteral("EQUATORIAL_COORD");
const QString RotatorAngle = QStringLiteral("ABS_ROTATOR_ANGLE");
const QString Connection = QStringLiteral("CONNECTION");

// DRIVER_INFO's DRIVER_INTERFACE bits (the protocol's driver interfaces).
constexpr unsigned TelescopeInterface = 1u << 0;
constexpr unsigned RotatorInterface = 1u << 12;

unsigned driverInterface(const indi::Client &client, const QString &device)
{
    const indi::Vector *info = client.property(device, QStringLiteral("DRIVER_INFO"));
    const indi::Member *bits = info ? info->member(u"DRIVER_INTERFACE") : nullptr;
    // A missing property or member gives 0, and so does text that toUInt cannot read, so detection
    // then rests on the device's properties alone.
    return bits ? bits->value.toUInt() : 0;
}

} // namespace

MountSession::Clock MountSession::systemClock()
{
    // Reads the time afresh at each call, so every conversion uses the moment it is made.
    return [] { return QDateTime::currentDateTimeUtc(); };
}

MountSession::MountSession(indi::Client &client, Clock clock, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_clock(std::move(clock))
{
    // Definitions and deletions can change which devices are mounts or rotators, so they go
    // through propertyChanged; updates only touch the chosen devices' views.
    connect(&client, &indi::Client::propertyDefined, this, &MountSession::propertyChanged);
    // New values change no device list: only the device's own view.
    connect(&client, &indi::Client::propertyUpdated, this, [this](const QString &device, const QString &) {
        if (!m_mount.isEmpty() && device == m_mount)
            emit mountChanged();
        if (!m_rotator.isEmpty() && device == m_rotator)
            emit rotatorChanged();
    });
    connect(&client, &indi::Client::propertyDeleted, this, &MountSession::propertyChanged);
    connect(&client, &indi::Client::statusChanged, this, [this](indi::Client::Status status) {
        // A plan from a lost connection is dropped, so slewProgress stops reporting it.
        if (status == indi::Client::Status::Disconnected)
            m_slew.reset();
        // Any change of connection status may change every list and view, so all three are
        // emitted.
        emit devicesChanged();
        emit mountChanged();
        emit rotatorChanged();
    });
}

QStringList MountSession::mounts() const
{
    QStringList list;
    // Kept in the order the client gives its devices. A device counts as a mount when its driver's
    // bits say so or when it has either coordinate property, so a driver without DRIVER_INFO is
    // still found.
    for (const QString &device : m_client.devices())
        if ((driverInterface(m_client, device) & TelescopeInterface) || m_client.hasProperty(device, EodCoordinates)
            || m_client.hasProperty(device, J2000Coordinates))
            list << device;
    return list;
}

QStringList MountSession::rotators() const
{
    QStringList list;
    for (const QString &device : m_client.devices())
        if ((driverInterface(m_client, device) & RotatorInterface) || m_client.hasProperty(device, RotatorAngle))
            list << device;
    return list;
}

void MountSession::setMount(const QString &device)
{
    // Choosing the same mount again keeps a slew in progress; only a different device, or none (an
    // empty name), drops it.
    if (device != m_mount) {
        m_mount = device;
        m_slew.reset();
    }
    // Called on every choice, so choosing a device again also retries its connection.
    connectDevice(device);
    emit mountChanged();
}

void MountSession::setRotator(const QString &device)
{
    m_rotator = device;
    connectDevice(device);
    emit rotatorChanged();
}

void MountSession::connectDevice(const QString &device)
{
    if (device.isEmpty())
        return;
    const indi::Vector *connection = m_client.property(device, Connection);
    // Sent only when the device has a CONNECTION property, is not already connected and is not
    // Busy; without the property nothing is sent, and propertyChanged tries again once it is
    // defined.
    if (connection && !connection->switchOn(u"CONNECT") && connection->state != indi::State::Busy)
        m_client.sendSwitches(device, Connection, {QStringLiteral("CONNECT")}, {QStringLiteral("DISCONNECT")});
}

void MountSession::propertyChanged(const QString &device, const QString &name)
{
    // An empty name is a whole device deleted; DRIVER_INFO and the coordinate and angle properties
    // are what mounts() and rotators() look at.
    if (name.isEmpty() || name == QLatin1String("DRIVER_INFO") || name == EodCoordinates
        || name == J2000Coordinates || name == RotatorAngle)
        emit devicesChanged();
    // A chosen device that appears later (its driver was slow to start) is
    // connected as soon as it can be.
    if (name == Connection && (device == m_mount || device == m_rotator))
        connectDevice(device);
    // A whole device's deletion is told to the chosen mount's view too, whichever device went.
    if (!m_mount.isEmpty() && (device == m_mount || name.isEmpty()))
        emit mountChanged();
    if (!m_rotator.isEmpty() && (device == m_rotator || name.isEmpty()))
        emit rotatorChanged();
}

const indi::Vector *MountSession::mountCoordinates() const
{
    if (m_mount.isEmpty())
        return nullptr;
    // The of-date vector is preferred when a mount has both.
    if (const indi::Vector *eod = m_client.property(m_mount, EodCoordinates))
        return eod;
    return m_client.property(m_mount, J2000Coordinates);
}

skyposition::SkyPoint MountSession::rawMountPosition(const indi::Vector &coordinates) const
{
    // RA comes in hours: 6.5 h × 15 = 97.5°. A missing or unreadable member counts as 0, so
    // callers that need real values check first, as mountPosition does.
    return {coordinates.number(u"RA").value_or(0) * 15.0, coordinates.number(u"DEC").value_or(0)};
}

std::optional<skyposition::SkyPoint> MountSession::mountPosition() const
{
    const indi::Vector *coordinates = mountCoordinates();
    if (!coordinates || !coordinates->number(u"RA") || !coordinates->number(u"DEC"))
        return std::nullopt;
    const skyposition::SkyPoint raw = rawMountPosition(*coordinates);
    // Of-date coordinates are converted at the clock's current time, so the result is J2000 either
    // way.
    if (coordinates->name == EodCoordinates)
        return apparentplace::j2000(raw, m_clock());
    return raw;
}

bool MountSession::mountMoving() const
{
    const indi::Vector *coordinates = mountCoordinates();
    return coordinates && coordinates->state == indi::State::Busy;
}

bool MountSession::mountParked() const
{
    const indi::Vector *park = m_mount.isEmpty() ? nullptr : m_client.property(m_mount, QStringLiteral("TELESCOPE_PARK"));
    return park && park->switchOn(u"PARK");
}

bool MountSession::mountReady() const
{
    const indi::Vector *coordinates = mountCoordinates();
    // A read-only coordinate vector can be shown but not slewed to.
    return coordinates && coordinates->permission != indi::Permission::ReadOnly;
}

MountSession::SlewPlan MountSession::planSlew(const skyposition::SkyPoint &j2000) const
{
    if (!mountReady())
        throw KorvaneError(QStringLiteral("No mount is connected that takes a position."));
    SlewPlan plan;
    plan.j2000 = j2000;
    plan.ofDate = mountCoordinates()->name == EodCoordinates;
    // Nothing is sent yet: the plan only fixes what the mount will be given, converted to of-date
    // coordinates at the clock's time when the mount reads them that way.
    plan.sent = plan.ofDate ? apparentplace::ofDate(j2000, m_clock()) : j2000;
    return plan;
}

void MountSession::slew(const SlewPlan &plan)
{
    const indi::Vector *coordinates = mountCoordinates();
    if (!coordinates)
        throw KorvaneError(QStringLiteral("No mount is connected that takes a position."));
    // The start is taken in the mount's own frame, the same as plan.sent, so slewProgress compares
    // positions in one frame.
    m_slewStart = rawMountPosition(*coordinates);
    m_slew = plan;
    // Go there and track: the mount's own default for a new position, said
    // all the same in case it was left on Sync.
    if (const indi::Vector *onSet = m_client.property(m_mount, QStringLiteral("ON_COORD_SET")))
        if (onSet->member(u"TRACK") && !onSet->switchOn(u"TRACK"))
            m_client.sendSwitches(m_mount, onSet->name, {QStringLiteral("TRACK")});
    // And tracking from the start: a mount that waits for the end of the
    // slew to track lands where the sky has turned to meanwhile (the
    // simulator does, by the seconds its slew took).
    if (const indi::Vector *tracking = m_client.property(m_mount, QStringLiteral("TELESCOPE_TRACK_STATE")))
        if (tracking->member(u"TRACK_ON") && !tracking->switchOn(u"TRACK_ON"))
            m_client.sendSwitches(m_mount, tracking->name, {QStringLiteral("TRACK_ON")}, {QStringLiteral("TRACK_OFF")});
    // Degrees back to hours: 97.5° / 15 = 6.5 h.
    m_client.sendNumbers(m_mount, coordinates->name, {{QStringLiteral("RA"), plan.sent.raDeg / 15.0},
                                                      {QStringLiteral("DEC"), plan.sent.decDeg}});
    // Views are told at once, before the server answers with new values.
    emit mountChanged();
}

std::optional<double> MountSession::slewProgress() const
{
    const indi::Vector *coordinates = mountCoordinates();
    if (!m_slew || !m_slewStart || !coordinates)
        return std::nullopt;
    const double whole = apparentplace::separationDeg(*m_slewStart, m_slew->sent);
    // A slew to where the mount already is counts as done, and the division below never meets
    // zero.
    if (whole < 1e-9)
        return 1.0;
    const double left = apparentplace::separationDeg(rawMountPosition(*coordinates), m_slew->sent);
    // For example, a 10° slew with 2.5° left gives 0.75; a mount that first moves away, leaving
    // more than the whole, gives 0 rather than a negative value.
    return std::clamp(1.0 - left / whole, 0.0, 1.0);
}

void MountSession::stop()
{
    // A chosen device without its abort property is left alone, with no error.
    if (!m_mount.isEmpty() && m_client.hasProperty(m_mount, QStringLiteral("TELESCOPE_ABORT_MOTION")))
        m_client.sendSwitches(m_mount, QStringLiteral("TELESCOPE_ABORT_MOTION"), {QStringLiteral("ABORT")});
    if (!m_rotator.isEmpty() && m_client.hasProperty(m_rotator, QStringLiteral("ROTATOR_ABORT_MOTION")))
        m_client.sendSwitches(m_rotator, QStringLiteral("ROTATOR_ABORT_MOTION"), {QStringLiteral("ABORT")});
}

void MountSession::unpark()
{
    // Does nothing when no mount is chosen or it has no TELESCOPE_PARK property.
    if (!m_mount.isEmpty() && m_client.hasProperty(m_mount, QStringLiteral("TELESCOPE_PARK")))
        m_client.sendSwitches(m_mount, QStringLiteral("TELESCOPE_PARK"), {QStringLiteral("UNPARK")},
                              {QStringLiteral("PARK")});
}

std::optional<double> MountSession::rotatorAngle() const
{
    // Nullopt when no rotator is chosen, it lacks the angle property or ANGLE does not read as a
    // number.
    const indi::Vector *angle = m_rotator.isEmpty() ? nullptr : m_client.property(m_rotator, RotatorAngle);
    return angle ? angle->number(u"ANGLE") : std::nullopt;
}

bool MountSession::rotatorMoving() const
{
    const indi::Vector *angle = m_rotator.isEmpty() ? nullptr : m_client.property(m_rotator, RotatorAngle);
    // Busy on the angle vector is read as the rotator turning.
    return angle && angle->state == indi::State::Busy;
}

bool MountSession::rotatorReady() const
{
    const indi::Vector *angle = m_rotator.isEmpty() ? nullptr : m_client.property(m_rotator, RotatorAngle);
    return angle && angle->permission != indi::Permission::ReadOnly;
}

void MountSession::turnRotator(double angleDeg)
{
    // Throws before sending, so nothing reaches the server when no writable angle exists.
    if (!rotatorReady())
        throw KorvaneError(QStringLiteral("No rotator is connected that takes an angle."));
    m_client.sendNumbers(m_rotator, RotatorAngle, {{QStringLiteral("ANGLE"), angleDeg}});
    // As in slew, views are told at once instead of waiting for the server's update.
    emit rotatorChanged();
}
