#pragma once

#include "indiclient.h"
#include "mountsession.h"
#include "telescopelink.h"
#include "telescopesettings.h"

#include <QTimer>
#include <QWidget>

class NumberBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

// "Telescope": an INDI server's mount and rotator at the framing's service.
// Connects to the server (host and port remembered), picks the mount and
// the rotator, shows where the mount points (J2000) and its state, slews to
// the frame's centre or the chosen panel, turns the rotator to the camera
// angle and reads its angle back into the framing. Nothing moves without a
// confirmation that names the target; Stop (and Escape) ends any motion.
// A target below the current site's horizon is refused, and a parked
// mount is left parked unless the user asks for "Unpark".
class TelescopeWindow : public QWidget
{
    Q_OBJECT

public:
    // `settingsFile`: the user's telescope.ini.
    TelescopeWindow(TelescopeLink &link, const QString &settingsFile,
                    MountSession::Clock clock = MountSession::systemClock(), QWidget *parent = nullptr);
    ~TelescopeWindow() override;

    MountSession &session() { return m_session; }
    indi::Client &client() { return m_client; }

    // The actions, as the buttons (and the panel list's menu) run them.
    void connectClicked();
    void slewToFrameCentre();
    void slewToSelectedPanel();
    void slewToPanel(const TelescopeLink::Panel &panel);
    void stop();
    void unpark();
    void turnRotatorToCameraAngle();
    void useRotatorAngle();

    // The camera angle or the chosen panel changed in the framing.
    void framingChanged();

    // How often the position is drawn while the mount moves, ms.
    static constexpr int MovingRefreshMs = 100;
    bool refreshing() const { return m_refresh.isActive(); }

    QLineEdit *hostEdit = nullptr;
    QSpinBox *portBox = nullptr;
    QPushButton *connectButton = nullptr;
    QLabel *statusLabel = nullptr;
    QComboBox *mountBox = nullptr;
    QComboBox *rotatorBox = nullptr;
    QLabel *positionLabel = nullptr;
    QLabel *mountStateLabel = nullptr;
    QPushButton *slewFrameButton = nullptr;
    QPushButton *slewPanelButton = nullptr;
    QPushButton *stopButton = nullptr;
    QPushButton *unparkButton = nullptr;
    QProgressBar *slewProgress = nullptr;
    QLabel *cameraAngleLabel = nullptr;
    QLabel *rotatorAngleLabel = nullptr;
    NumberBox *offsetBox = nullptr;
    QCheckBox *reverseBox = nullptr;
    QPushButton *turnButton = nullptr;
    QPushButton *useAngleButton = nullptr;

private:
    void build();
    void statusChanged();
    void devicesChanged();
    void showMount();
    void showRotator();
    void calibrationEdited();
    void remember();
    void slewTo(const skyposition::SkyPoint &j2000, const QString &what);
    rotatorangle::Calibration calibration() const;

    TelescopeLink &m_link;
    QString m_settingsFile;
    MountSession::Clock m_clock;
    TelescopeSettings m_settings;
    indi::Client m_client;
    MountSession m_session;
    QTimer m_refresh;
    QString m_problem; // the connection's last failure, shown until the next connect
    bool m_filling = false;
};
