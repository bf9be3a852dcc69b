#pragma once

#include "indiclient.h"
#include "skyposition.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

// The mount and the rotator chosen among an INDI server's devices, as the
// telescope window works them: their positions, the slew and its progress,
// Stop, the rotator's turn. It only sends what it is asked to; the window
// confirms every motion with the user before asking.
//
// Positions are J2000 outside this class. A mount that takes the place of
// date (EQUATORIAL_EOD_COORD) is sent the apparent place and its readings
// are carried back to J2000; one that offers only EQUATORIAL_COORD is sent
// J2000 as it is.
class MountSession : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>; // now, UTC
    static Clock systemClock();

    explicit MountSession(indi::Client &client, Clock clock = systemClock(), QObject *parent = nullptr);

    indi::Client &client() const { return m_client; }

    // Devices that say they are a mount or a rotator (DRIVER_INFO's
    // interface bits), or show a mount's or a rotator's properties.
    QStringList mounts() const;
    QStringList rotators() const;

    // Chooses the device (empty: none) and connects it on the server when
    // it is not connected yet.
    void setMount(const QString &device);
    void setRotator(const QString &device);
    QString mount() const { return m_mount; }
    QString rotator() const { return m_rotator; }

    // The mount's position, J2000; nullopt until it reports one.
    std::optional<skyposition::SkyPoint> mountPosition() const;
    bool mountMoving() const;        // its coordinates are Busy
    bool mountParked() const;        // TELESCOPE_PARK says PARK
    bool mountReady() const;         // it has a coordinate property to send to

    // What a slew to `j2000` sends, for the confirmation and the slew.
    struct SlewPlan
    {
        skyposition::SkyPoint j2000;
        skyposition::SkyPoint sent; // RA and Dec in degrees as sent (hours on the wire)
        bool ofDate = false;        // EQUATORIAL_EOD_COORD; else EQUATORIAL_COORD
    };
    // Raises KorvaneError when there is no mount to send to.
    SlewPlan planSlew(const skyposition::SkyPoint &j2000) const;
    void slew(const SlewPlan &plan);
    // Of the slew under way, 0 at its start to 1 at the target; nullopt
    // without one.
    std::optional<double> slewProgress() const;
    std::optional<SlewPlan> lastSlew() const { return m_slew; }

    // Stops the mount's and the rotator's motion.
    void stop();
    void unpark();

    // The rotator's angle as it reads it, degrees.
    std::optional<double> rotatorAngle() const;
    bool rotatorMoving() const;
    bool rotatorReady() const;
    void turnRotator(double angleDeg);

signals:
    void devicesChanged();
    void mountChanged();
    void rotatorChanged();

private:
    void propertyChanged(const QString &device, const QString &name);
    void connectDevice(const QString &device);
    const indi::Vector *mountCoordinates() const;
    skyposition::SkyPoint rawMountPosition(const indi::Vector &coordinates) const;

    indi::Client &m_client;
    Clock m_clock;
    QString m_mount;
    QString m_rotator;
    std::optional<SlewPlan> m_slew;
    std::optional<skyposition::SkyPoint> m_slewStart; // as sent, place of date or J2000
};
