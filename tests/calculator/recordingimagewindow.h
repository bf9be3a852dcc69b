#pragma once

#include "imagewindowlink.h"

#include <QWidget>

// A stand-in for the image window: a plain top-level window that counts the
// main window's notices.
class RecordingImageWindow : public QWidget, public ImageWindowLink
{
public:
    RecordingImageWindow() : QWidget(nullptr, Qt::Window) {}

    void DallaForm1(int i, const CameraOpticsData &optics) override
    {
        m_lastNotice = i;
        m_lastOptics = optics;
        ++m_noticeCount;
    }
    void showImageWindow() override
    {
        showNormal();
        raise();
        activateWindow();
    }
    void closeImageWindow() override { close(); }

    int lastNotice() const { return m_lastNotice; }
    int noticeCount() const { return m_noticeCount; }
    CameraOpticsData lastOptics() const { return m_lastOptics; }

private:
    int m_lastNotice = 0;
    int m_noticeCount = 0;
    CameraOpticsData m_lastOptics;
};
