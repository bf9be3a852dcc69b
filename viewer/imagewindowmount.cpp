// The image window's mark of where a telescope mount points.
#include "imagewindow.h"

#include "imageview.h"
#include "mountmarker.h"
#include "mountmarkerwidget.h"

std::optional<QPointF> TForm2::skyToPointer(const skyposition::SkyPoint &sky) const
{
    // Through the mapping the frames and the panel list use, so the mark
    // sits where a slew to a framed position ends.
    if (!m_hasControls || !m_shown.CurrentImage.HasSkyCoordinates)
        return std::nullopt;
    const std::shared_ptr<const SkyMapping> mapping = m_shown.skyMapping();
    if (!mapping)
        return std::nullopt;
    return mountmarker::markerPoint(*mapping, sky, Image1->pictureSize(), Image1->size());
}

void TForm2::setMountPosition(const std::optional<skyposition::SkyPoint> &j2000)
{
    if (!m_hasControls)
        return;
    auto *marker = Image1->findChild<MountMarkerWidget *>(QString(), Qt::FindDirectChildrenOnly);
    if (!marker) {
        if (!j2000)
            return;
        marker = new MountMarkerWidget(Image1);
    }
    if (j2000)
        marker->follow([this, sky = *j2000] { return skyToPointer(sky); });
    else
        marker->follow({});
}
