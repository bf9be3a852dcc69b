#pragma once

#include "currentimage.h"
#include "picturesink.h"
#include "picturesource.h"
#include "skymapping.h"
#include "skyposition.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

// The picture the image window shows, without its widgets: its size, scale
// and sky centre (CurrentImage), how it maps to the sky, the service and
// request it came from, and the sky position under the pointer. The window
// keeps the pixels in its picture control and asks this for every sky
// answer; PictureSink's hand-overs end here (take).
class DisplayedPicture
{
public:
    // When the picture's own mapping gives the pointer read-out.
    enum class SkyReadOut {
        Always,      // a picture that carries its sky (a solved picture)
        WhenTrueSky, // a catalogue picture: only with "True Sky Positions"
    };

    CurrentImageData CurrentImage;
    // The sky under the pointer at the last read-out ("Get RA/Dec
    // Coordinates" hands it to the page in front).
    skyposition::SkyPoint PointerSky;

    // A source's picture taken over: scale, own mapping, origin and what it
    // says of its sky centre. Whether "Get RA/Dec Coordinates" applies now;
    // nullopt when the source said nothing of its sky (left as it was).
    std::optional<bool> take(const SourcePicture &source);

    // How the picture maps to the sky: its own mapping when it came with
    // one, else the gnomonic projection about its centre (marked
    // approximate for the sky maps); null without sky coordinates.
    std::shared_ptr<const SkyMapping> skyMapping() const;
    // The mapping the read-out takes (null: the flat mapping about the
    // centre). `trueSky`: "True Sky Positions" is on.
    std::shared_ptr<const SkyMapping> pointerMapping(bool trueSky) const;
    // The sky under `pointer` on the picture of `pixels` shown `displayed`
    // large; nullopt without sky coordinates, or for a catalogue picture
    // without `trueSky`.
    std::optional<skyposition::SkyPoint> pointerSkyAt(QPoint pointer, QSize displayed, QSize pixels,
                                                      bool trueSky) const;
    // The status bar's read-out for `pointer`, remembered as PointerSky;
    // empty where there is no sky to read.
    QString pointerReadout(QPoint pointer, QSize displayed, QSize pixels, bool trueSky);

    // The service and request of the picture shown (nullopt: none recorded).
    std::optional<PictureSource> origin() const { return m_origin; }
    QString request() const { return m_request; }
    // Where the telescope pointed, as the picture's file says: the plate
    // solver's position hint for a picture without sky coordinates.
    std::optional<skyposition::SkyPoint> pointing() const { return m_pointing; }
    // The centre of the last picture shown with sky coordinates (a survey
    // or sky map the user asked for, a framing plan's picture, a catalogue
    // picture placed on the sky, a solved picture), kept while pictures
    // without them follow: where the user is most likely imaging, the
    // plate solver's last guess at a position.
    std::optional<skyposition::SkyPoint> lastSkyCentre() const { return m_lastSkyCentre; }
    // For a picture shown without a hand-over (the catalogue's): its own
    // mapping goes with the picture it belonged to.
    void setOrigin(std::optional<PictureSource> origin, const QString &request);

    // Gives the picture its own exact mapping and the scale that mapping has
    // at its centre; refused (false, nothing changes) when the mapping has no
    // sky at the centre of a picture `pixels` large or the scale is not
    // positive. Whether "Get RA/Dec Coordinates" applies comes from
    // readOutShown afterwards.
    bool takeSkyMapping(std::shared_ptr<const SkyMapping> mapping, double scaleArcsecPerPixel, SkyReadOut readOut,
                        QSize pixels);
    // Whether the pointer read-out shows a sky position, as "Get RA/Dec
    // Coordinates" follows it after an own mapping was taken.
    bool readOutShown(bool trueSky) const { return m_ownReadOut == SkyReadOut::Always || trueSky; }

    // The picture's own mapping, if it brought one, and how it reads out.
    const std::shared_ptr<const SkyMapping> &ownSkyMapping() const { return m_ownMapping; }
    SkyReadOut ownSkyReadOut() const { return m_ownReadOut; }

    // Everything at once, as "Open Framing..." puts back a picture it
    // replaced.
    struct State
    {
        CurrentImageData image;
        std::shared_ptr<const SkyMapping> ownMapping;
        std::optional<PictureSource> origin;
        QString request;
        std::optional<skyposition::SkyPoint> pointing;
        std::optional<skyposition::SkyPoint> lastSkyCentre;
    };
    State state() const { return {CurrentImage, m_ownMapping, m_origin, m_request, m_pointing, m_lastSkyCentre}; }
    void restore(const State &state);

private:
    std::shared_ptr<const SkyMapping> m_ownMapping;
    SkyReadOut m_ownReadOut = SkyReadOut::Always;
    std::optional<PictureSource> m_origin;
    QString m_request;
    std::optional<skyposition::SkyPoint> m_pointing;
    std::optional<skyposition::SkyPoint> m_lastSkyCentre;
};
