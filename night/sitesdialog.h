#pragma once

#include "sitefields.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Observing Sites": the user's sites, one of them current. The fields of
// the site picked in the list are edited in place; moving to another site,
// or "Save", reads them first and a field that cannot be read is named in
// an error box (the list stays where it is). "Save" writes the whole list
// to the sites file and closes; "Cancel" keeps nothing of the edits.
class SitesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SitesDialog(const QString &sitesFile, QWidget *parent = nullptr);

    // The list the dialog edits from now on (a copy).
    void setSites(const SiteList &list);
    const SiteList &sites() const { return m_list; }
    int shownSite() const { return m_shown; }

    // The actions of the buttons.
    void addSite();
    void removeSite();
    void makeCurrent();
    void browseHorizon();
    // Reads the fields into the list and writes the file; false (with the
    // error shown) when a field or the write is refused, and then nothing
    // has been saved.
    bool save();

    QListWidget *siteList = nullptr;
    QLineEdit *nameEdit = nullptr;
    QLineEdit *latitudeEdit = nullptr;
    QLineEdit *longitudeEdit = nullptr;
    QLineEdit *elevationEdit = nullptr;
    QComboBox *zoneBox = nullptr;
    QLineEdit *horizonEdit = nullptr;
    QLabel *horizonNote = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *removeButton = nullptr;
    QPushButton *currentButton = nullptr;
    QPushButton *browseButton = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *cancelButton = nullptr;

signals:
    // The list was written to the file.
    void saved(const SiteList &list);

private:
    // Reads the fields of the site shown into the list; false (error shown)
    // when one cannot be read.
    bool takeFields();
    void showSite(int index);
    void refreshList();
    void enableFields();

    QString m_sitesFile;
    SiteList m_list;
    int m_shown = -1;
    bool m_switching = false;
};
