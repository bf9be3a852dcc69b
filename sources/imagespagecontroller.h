#pragma once

#include "imagecatalogue.h"
#include "ui_imagespage.h"

#include <QObject>
#include <QVector>

class SourcePageHost;

// The "Images" page: the program's own picture catalogue (images.lst). A
// chosen entry shows its picture when it is on this computer, or the
// placeholder and "Download Image From Server" when it is not. The window
// reads the catalogue during its start-up; the page takes it from there
// and reads it again on the main window's notice, from the window's data
// folder.
class ImagesPageController : public QObject
{
    Q_OBJECT

public:
    // Builds the page's form on the window's "Images" page and fills the
    // list with the catalogue the window read at start.
    explicit ImagesPageController(SourcePageHost &window, QObject *parent = nullptr);

    void LoadImageCatalogue();
    void FillImageList();

    // Event handlers; each shows its own error.
    void ListBox1Click();
    // Shows the catalogue picture named `nomefile` as choosing it in the
    // list does, when its picture is there and is the one its entry
    // describes. Otherwise nothing changes, the list's choice included, and
    // the reason is returned (empty when shown).
    QString showCataloguePicture(const QString &nomefile);
    void Button3Click();

    QVector<imgdata> CatalogueImages;
    int CatalogueLastIndex() const { return int(CatalogueImages.size()) - 1; }

    // The page's controls, by their designer names.
    Ui::ImagesPage &form() { return m_page; }

private:
    int selectedCatalogueIndex() const;
    // The picture just shown gets its sky coordinates from images.wcs.
    void showCatalogueSky(const QString &nomefile);

    SourcePageHost &m_window;
    Ui::ImagesPage m_page;
    bool m_clickShown = false; // the press already showed the entry
};
