#pragma once

#include "objectcatalogue.h"
#include "picturesink.h"
#include "ui_surveyspage.h"

#include <QObject>

// The "Surveys" page: a 1800 x 1800 picture of a sky survey around the RA
// and Dec boxes. Nothing of the window changes unless the picture arrives.
class SurveysPageController : public QObject
{
    Q_OBJECT

public:
    // `sheet` is the window's page; the page's form is built on it. The
    // Messier/NGC search looks in `objects` and remembers its result in
    // `foundObject`, shared with the Sky Maps page (the Object line).
    SurveysPageController(QWidget *sheet, PictureSink &sink, const ObjectTables &objects,
                          FoundObjectData &foundObject, QObject *parent = nullptr);

    // The window's start-up: the data sets of the default survey.
    void FormCreate();

    void Button1Click();
    void ComboBox2Change();
    void Button2Click(); // "Search"

    // "Get RA/Dec Coordinates" with this page in front.
    void takeSkyPosition(double raHours, double decDeg);

    // The page's controls, by their designer names.
    Ui::SurveysPage &form() { return m_page; }

private:
    Ui::SurveysPage m_page;
    PictureSink &m_sink;
    const ObjectTables &m_objects;
    FoundObjectData &m_foundObject;
};
