#pragma once

#include "framingplan.h"
#include "imagecatalogue.h"
#include "infolines.h"
#include "objectcatalogue.h"
#include "picturesink.h"
#include "skymapping.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QVector>

#include <memory>

class QWidget;

// The six pages of picture sources, as the window hosting them names them.
enum class SourcePage { Images, Sun, Moon, SolSys, Surveys, SkyMaps };

// What the hosting window tells its pages.
class SourcePageNotices : public QObject
{
    Q_OBJECT

signals:
    // The window's controls exist now: the pages are built on them.
    void controlsBuilt();
    // The picture catalogue changed on disk (the main window's notice).
    void catalogueChanged();
    // "Get RA/Dec Coordinates": the sky position under the pointer, for
    // `page`, the page in front.
    void skyPositionTaken(SourcePage page, double raHours, double decDeg);
    // "Open Framing...": the plan's picture is wanted (the catalogue's, or
    // asked for again from its service); the pages show it, if they can.
    void framingPictureWanted(const FramingPlan &plan);
};

// The image window as its pages of picture sources see it: where each page
// builds its form, what the window's start-up read for them, and the named
// operations a page asks of the window. The five online pages hand their
// pictures over as a PictureSink; the "Images" page shows the catalogue's
// own pictures through the catalogue operations below.
class SourcePageHost : public PictureSink
{
public:
    // Whether the window's controls (and so the page sheets) exist yet;
    // pageNotices().controlsBuilt says when they come.
    virtual bool hasControls() const = 0;
    virtual SourcePageNotices &pageNotices() = 0;
    // The window's sheet on which `page` builds its form.
    virtual QWidget *pageSheet(SourcePage page) = 0;
    // The tab order down the window, again once the pages have their forms.
    virtual void orderFocus() = 0;

    // The folder of the program's data files (images.lst, the catalogue
    // pictures, images.wcs).
    virtual QString dataFolder() const = 0;
    // The Messier and NGC catalogues the window's start-up read.
    virtual const ObjectTables &objectTables() const = 0;
    // The picture catalogue the start-up read, handed once (empty when that
    // step failed or did not run).
    virtual QVector<imgdata> takeStartupCatalogue() = 0;

    // A catalogue entry chosen: its info lines, the view fitted and the
    // frame centred ("Center FOV"), before its picture is shown.
    virtual void beginCataloguePicture(const InfoLines &info) = 0;
    // The catalogue picture <dataFolder>/<nomefile>.jpg at `scaleArcsecPerPixel`,
    // without sky coordinates until takeCatalogueSky gives it some.
    virtual void showCataloguePicture(const QString &nomefile, double scaleArcsecPerPixel) = 0;
    // The placeholder picture (fov.jpg), for an entry whose picture is not here.
    virtual void showPlaceholder() = 0;
    // The size in pixels of the picture shown.
    virtual QSize pictureSize() const = 0;
    // The catalogue picture's sky from images.wcs: its exact mapping, read
    // out only with "True Sky Positions".
    virtual void takeCatalogueSky(std::shared_ptr<const SkyMapping> mapping, double scaleArcsecPerPixel) = 0;

protected:
    ~SourcePageHost() override = default;
};
