#pragma once

#include "telescopelink.h"

#include <QObject>
#include <QPointer>

#include <memory>

class NightWindows;
class QAction;
class QMenu;
class TForm2;
class TelescopeWindow;

// The telescope window's view of the other windows: the framed mosaic's
// centre and the panel chosen in the framing window's list (through the
// picture's sky mapping), the framing's camera angle, the night planning's
// current site, and the mount's mark on the picture.
class ProgramTelescopeLink : public TelescopeLink
{
public:
    ProgramTelescopeLink(TForm2 &imageWindow, NightWindows &night);

    std::optional<skyposition::SkyPoint> frameCentre() const override;
    std::optional<Panel> selectedPanel() const override;
    double cameraAngle() const override;
    void setCameraAngle(double angleDeg) override;
    std::optional<ObservingSite> site() const override;
    void showMountPosition(const std::optional<skyposition::SkyPoint> &j2000) override;

private:
    TForm2 &m_imageWindow;
    NightWindows &m_night;
};

// "Telescope...": the window is built when first opened (nothing at
// start-up); the framing window's panel list gets "Slew to Panel N" in its
// context menu once the image window has its controls.
class TelescopeOpener : public QObject
{
    Q_OBJECT

public:
    TelescopeOpener(TForm2 &imageWindow, NightWindows &night, QString settingsFile, QObject *parent = nullptr);
    ~TelescopeOpener() override;

    // Adds "Telescope..." with this caption to `menu`.
    void addMenuItem(QMenu *menu, const QString &text);
    // The panel list's context menu; call once the image window's controls exist.
    void wirePanelList();

    void open();
    TelescopeWindow *window() const { return m_window.get(); }

private:
    void framingChanged();

    TForm2 &m_imageWindow;
    ProgramTelescopeLink m_link;
    QString m_settingsFile;
    std::unique_ptr<TelescopeWindow> m_window;
    QPointer<QAction> m_slewToPanel;
};
