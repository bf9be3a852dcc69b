#pragma once

#include "cameraoptics.h"

#include <optional>

// What the main window may do with the image window. The program entry
// hands the image window to the main window through this interface, so the
// main window's library needs none of the image window's widgets.
class ImageWindowLink
{
public:
    virtual ~ImageWindowLink() = default;

    // Notice from the main window: 1 the optics changed (to `optics`), 2
    // the picture catalogue changed. Other codes do nothing; `optics` counts
    // only with code 1.
    virtual void DallaForm1(int i, const CameraOpticsData &optics) = 0;

    // "FOV": shows the window, restored and in front.
    virtual void showImageWindow() = 0;

    // "Exit": closes the window (it is hidden, not destroyed).
    virtual void closeImageWindow() = 0;

    // The notices DallaForm1's codes name.
    enum class Notice {
        OpticsChanged = 1,    // the camera's field of view changed
        CatalogueChanged = 2, // images.lst changed on disk
    };
    // The notice of `code`; nullopt for a code that names none.
    static std::optional<Notice> noticeOf(int code)
    {
        if (code == int(Notice::OpticsChanged))
            return Notice::OpticsChanged;
        if (code == int(Notice::CatalogueChanged))
            return Notice::CatalogueChanged;
        return std::nullopt;
    }
};
