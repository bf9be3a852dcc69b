#pragma once

#include "imagewindowlink.h"

#include <QWidget>

// The image window ("Image FOV"). For now it only takes the main window's
// notices; the picture, the overlay and the sources come with it later.
class TForm2 : public QWidget, public ImageWindowLink
{
    Q_OBJECT

public:
    explicit TForm2(QWidget *parent = nullptr);

    // Notice from the main window: 1 the optics changed (redraw the camera
    // frame from CameraOptics), 2 the picture catalogue changed.
    void DallaForm1(int i) override;
    void showImageWindow() override;
    void closeImageWindow() override;
};
