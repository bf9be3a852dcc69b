#pragma once

#include <QWidget>

// The image window ("Image FOV"). For now it only takes the main window's
// notices; the picture, the overlay and the sources come with it later.
class TForm2 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm2(QWidget *parent = nullptr);

    // Notice from the main window: 1 the optics changed (redraw the camera
    // frame from CameraOptics), 2 the picture catalogue changed.
    void DallaForm1(int i);

    int lastNotice() const { return m_lastNotice; }
    int noticeCount() const { return m_noticeCount; }

private:
    int m_lastNotice = 0;
    int m_noticeCount = 0;
};
