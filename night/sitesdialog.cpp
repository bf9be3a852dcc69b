/*
 * Edits a working copy of the site list in a dialog: the list on the left picks a site, and its
 * fields show on the right. m_shown is the row the fields belong to. Before that row changes, and
 * before Add, Make Current and Save, takeFields reads the fields back through readSiteFields; on a
 * problem it shows an error and keeps the user on that site. m_switching is set while code moves
 * the selection, so the row-change handler reacts only to the user. Save writes the whole list and
 * emits saved, and Cancel drops the copy.
 */
#include "sitesdialog.h"

#include "dialogs.h"
#include "guarded.h"
#include "korvaneerror.h"

#include <QComboBox>
#include <QCompleter>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimeZone>
#include <QVBoxLayout>

namespace {

// The buddy makes the label's & mnemonic move focus to its field.
QLabel *caption(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

QLineEdit *field(const char *objectName, const QString &accessibleName, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(objectName));
    edit->setAccessibleName(accessibleName);
    return edit;
}

// With autoDefault off, a focused button does not take over Enter, so Enter stays with Save.
QPushButton *button(const QString &text, const char *objectName, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(objectName));
    b->setAutoDefault(false);
    return b;
}

} // namespace

SitesDialog::SitesDialog(const QString &sitesFile, QWidget *parent)
    : QDialog(parent)
    , m_sitesFile(sitesFile)
{
    setObjectName(QStringLiteral("SitesDialog"));
    setWindowTitle(QStringLiteral("Observing Sites"));

    siteList = new QListWidget(this);
    siteList->setObjectName(QStringLiteral("SiteList"));
    siteList->setAccessibleName(QStringLiteral("Observing sites"));
    nameEdit = field("NameEdit", QStringLiteral("Site name"), this);
    latitudeEdit = field("LatitudeEdit", QStringLiteral("Latitude, degrees north"), this);
    latitudeEdit->setPlaceholderText(QStringLiteral("48.1372 or 48:08:14"));
    longitudeEdit = field("LongitudeEdit", QStringLiteral("Longitude, degrees east"), this);
    longitudeEdit->setPlaceholderText(QStringLiteral("11.5756 or 11:34:32"));
    elevationEdit = field("ElevationEdit", QStringLiteral("Elevation, metres"), this);
    zoneBox = new QComboBox(this);
    zoneBox->setObjectName(QStringLiteral("ZoneBox"));
    zoneBox->setAccessibleName(QStringLiteral("Time zone"));
    // The box is editable so any zone can be typed; NoInsert keeps typed text out of the list, and
    // readSiteFields decides whether the text is a known zone.
    zoneBox->setEditable(true);
    zoneBox->setInsertPolicy(QComboBox::NoInsert);
    QStringList zones;
    for (const QByteArray &id : QTimeZone::availableTimeZoneIds())
        zones << QString::fromUtf8(id);
    zoneBox->addItems(zones);
    // Completion matches anywhere in the name and ignores case, so typing "berlin" offers
    // "Europe/Berlin".
    zoneBox->completer()->setCompletionMode(QCompleter::PopupCompletion);
    zoneBox->completer()->setFilterMode(Qt::MatchContains);
    zoneBox->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    horizonEdit = field("HorizonEdit", QStringLiteral("Horizon file"), this);
    horizonEdit->setPlaceholderText(QStringLiteral("none: a flat horizon"));
    horizonNote = new QLabel(this);
    horizonNote->setObjectName(QStringLiteral("HorizonNote"));
    horizonNote->setTextFormat(Qt::PlainText);
    horizonNote->setWordWrap(true);
    horizonNote->setText(QStringLiteral("Horizon file: \"azimuth altitude\" in degrees, one pair a line, # comments."));

    addButton = button(QStringLiteral("&Add"), "AddButton", this);
    removeButton = button(QStringLiteral("&Remove"), "RemoveButton", this);
    currentButton = button(QStringLiteral("&Make Current"), "CurrentButton", this);
    browseButton = button(QStringLiteral("&Browse..."), "BrowseButton", this);
    saveButton = button(QStringLiteral("&Save"), "SaveButton", this);
    saveButton->setDefault(true);
    cancelButton = button(QStringLiteral("Cancel"), "CancelButton", this);

    // Column 0 holds the captions, column 1 the fields and column 2 only Browse; the stretch row
    // under the note keeps the fields at the top.
    auto *fields = new QGridLayout;
    int row = 0;
    fields->addWidget(caption(QStringLiteral("&Name"), nameEdit, this), row, 0);
    fields->addWidget(nameEdit, row++, 1, 1, 2);
    fields->addWidget(caption(QStringLiteral("La&titude (°, north +)"), latitudeEdit, this), row, 0);
    fields->addWidget(latitudeEdit, row++, 1, 1, 2);
    fields->addWidget(caption(QStringLiteral("L&ongitude (°, east +)"), longitudeEdit, this), row, 0);
    fields->addWidget(longitudeEdit, row++, 1, 1, 2);
    fields->addWidget(caption(QStringLiteral("&Elevation (m)"), elevationEdit, this), row, 0);
    fields->addWidget(elevationEdit, row++, 1, 1, 2);
    fields->addWidget(caption(QStringLiteral("Time &zone"), zoneBox, this), row, 0);
    fields->addWidget(zoneBox, row++, 1, 1, 2);
    fields->addWidget(caption(QStringLiteral("&Horizon file"), horizonEdit, this), row, 0);
    fields->addWidget(horizonEdit, row, 1);
    fields->addWidget(browseButton, row++, 2);
    fields->addWidget(horizonNote, row++, 0, 1, 3);
    fields->setRowStretch(row, 1);
    fields->setColumnStretch(1, 1);

    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(addButton);
    listButtons->addWidget(removeButton);
    listButtons->addWidget(currentButton);
    auto *left = new QVBoxLayout;
    left->addWidget(siteList, 1);
    left->addLayout(listButtons);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(saveButton);
    bottom->addWidget(cancelButton);

    auto *top = new QHBoxLayout;
    top->addLayout(left, 2);
    top->addLayout(fields, 3);
    auto *whole = new QVBoxLayout(this);
    whole->addLayout(top, 1);
    whole->addLayout(bottom);
    resize(640, 330);

    setTabOrder(siteList, addButton);
    setTabOrder(addButton, removeButton);
    setTabOrder(removeButton, currentButton);
    setTabOrder(currentButton, nameEdit);
    setTabOrder(nameEdit, latitudeEdit);
    setTabOrder(latitudeEdit, longitudeEdit);
    setTabOrder(longitudeEdit, elevationEdit);
    setTabOrder(elevationEdit, zoneBox);
    setTabOrder(zoneBox, horizonEdit);
    setTabOrder(horizonEdit, browseButton);
    setTabOrder(browseButton, saveButton);
    setTabOrder(saveButton, cancelButton);

    // row == m_shown ignores repeated signals for the same row. When a field is bad, the selection
    // is put back under m_switching so the handler does not run again for its own move.
    connect(siteList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_switching || row == m_shown)
            return;
        if (!takeFields()) {
            // Stay on the site whose field is wrong.
            m_switching = true;
            siteList->setCurrentRow(m_shown);
            m_switching = false;
            return;
        }
        showSite(row);
    });
    connect(addButton, &QPushButton::clicked, this, [this] { addSite(); });
    connect(removeButton, &QPushButton::clicked, this, [this] { removeSite(); });
    connect(currentButton, &QPushButton::clicked, this, [this] { makeCurrent(); });
    connect(browseButton, &QPushButton::clicked, this, [this] { browseHorizon(); });
    // The dialog closes only after the file is written; a failed save leaves it open with the
    // edits kept.
    connect(saveButton, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    enableFields();
}

// m_shown is reset before refreshList so that no stale row is selected. The current site is shown
// first, or the first site when there is no current one: max turns -1 into 0.
void SitesDialog::setSites(const SiteList &list)
{
    m_list = list;
    m_shown = -1;
    refreshList();
    showSite(m_list.sites.empty() ? -1 : std::max(0, m_list.current));
}

void SitesDialog::refreshList()
{
    // clear() and setCurrentRow emit currentRowChanged, and without m_switching the handler would
    // take the fields into a site while the rows are being rebuilt.
    m_switching = true;
    siteList->clear();
    for (size_t i = 0; i < m_list.sites.size(); ++i) {
        QString text = m_list.sites[i].name;
        if (int(i) == m_list.current)
            text += QStringLiteral("  (current)");
        siteList->addItem(text);
    }
    siteList->setCurrentRow(m_shown);
    m_switching = false;
}

void SitesDialog::enableFields()
{
    const bool any = m_shown >= 0;
    // Add, Save and Cancel stay enabled when no site is shown, so an empty list can still be
    // filled or saved.
    for (QWidget *w : std::initializer_list<QWidget *>{nameEdit, latitudeEdit, longitudeEdit, elevationEdit, zoneBox,
                                                       horizonEdit, browseButton, removeButton, currentButton})
        w->setEnabled(any);
}

void SitesDialog::showSite(int index)
{
    m_shown = index;
    // Index -1 clears the fields, for an empty list. The selection moves under m_switching because
    // the fields already show this site and must not be taken again.
    const SiteFields fields = index >= 0 ? siteFields(m_list.sites[size_t(index)]) : SiteFields{};
    nameEdit->setText(fields.name);
    latitudeEdit->setText(fields.latitude);
    longitudeEdit->setText(fields.longitude);
    elevationEdit->setText(fields.elevation);
    zoneBox->setCurrentText(fields.timeZone);
    horizonEdit->setText(fields.horizonFile);
    m_switching = true;
    siteList->setCurrentRow(index);
    m_switching = false;
    enableFields();
}

bool SitesDialog::takeFields()
{
    // With no site shown there is nothing to take, which counts as success.
    if (m_shown < 0)
        return true;
    SiteFields fields;
    fields.name = nameEdit->text();
    fields.latitude = latitudeEdit->text();
    fields.longitude = longitudeEdit->text();
    fields.elevation = elevationEdit->text();
    fields.timeZone = zoneBox->currentText();
    fields.horizonFile = horizonEdit->text();
    // The default QLocale is used, the same one siteFields used in showSite, so unchanged numbers
    // read back as they were shown.
    const SiteFieldsRead read = readSiteFields(fields);
    if (!read.site) {
        dialogs().error(QStringLiteral("Site \"%1\": %2").arg(fields.name.trimmed(), read.problem));
        return false;
    }
    // Only a fully read site replaces the stored one; the row's text is updated in place and keeps
    // the (current) mark.
    m_list.sites[size_t(m_shown)] = *read.site;
    if (QListWidgetItem *item = siteList->item(m_shown))
        item->setText(read.site->name + (m_shown == m_list.current ? QStringLiteral("  (current)") : QString()));
    return true;
}

void SitesDialog::addSite()
{
    if (!takeFields())
        return;
    ObservingSite site;
    site.name = QStringLiteral("New site");
    // The new site takes the system's zone, or UTC when that id is not available, so its zone
    // passes the check; latitude and longitude start at 0.
    site.timeZoneId = QTimeZone::systemTimeZoneId();
    if (!QTimeZone::isTimeZoneIdAvailable(site.timeZoneId))
        site.timeZoneId = "UTC";
    m_list.sites.push_back(site);
    // The first site added to an empty list becomes current.
    if (m_list.current < 0)
        m_list.current = 0;
    m_shown = int(m_list.sites.size()) - 1;
    refreshList();
    showSite(m_shown);
    // With focus on the name and the name selected, the user can type over "New site" at once.
    nameEdit->setFocus();
    nameEdit->selectAll();
}

void SitesDialog::removeSite()
{
    if (m_shown < 0)
        return;
    const int removed = m_shown;
    // Edits to the removed site's fields are dropped rather than taken. current follows its site:
    // with current 3 and site 1 removed it becomes 2. Removing the current site makes the first
    // site current, or none when the list is empty.
    m_list.sites.erase(m_list.sites.begin() + removed);
    if (m_list.current == removed)
        m_list.current = m_list.sites.empty() ? -1 : 0;
    else if (m_list.current > removed)
        --m_list.current;
    // The fields move to the site that now holds the removed row, or to the new last site.
    m_shown = m_list.sites.empty() ? -1 : std::min(removed, int(m_list.sites.size()) - 1);
    refreshList();
    showSite(m_shown);
}

void SitesDialog::makeCurrent()
{
    // The fields are taken first, so a bad field keeps the old current site, and the new current
    // site is stored with its edits.
    if (m_shown < 0 || !takeFields())
        return;
    m_list.current = m_shown;
    refreshList();
}

void SitesDialog::browseHorizon()
{
    const QString start = horizonEdit->text().trimmed();
    FileDialogOptions options = fileTypeDialog(QStringLiteral("Horizon File"), QStringLiteral("txt"),
                                               QStringLiteral("Horizon Files (*.txt *.hrz *.hzn)"));
    // The file dialog opens in the folder of the path already typed. The chosen file is only put
    // in the field and is read when the fields are taken.
    if (!start.isEmpty())
        options.initialFolder = QFileInfo(start).absolutePath();
    if (const std::optional<QString> file = dialogs().openFile(options))
        horizonEdit->setText(*file);
}

bool SitesDialog::save()
{
    if (!takeFields())
        return false;
    bool written = false;
    // written becomes true only after writeSiteList has returned, so saved is emitted only for a
    // list that reached the file.
    guarded([&] {
        writeSiteList(m_sitesFile, m_list);
        written = true;
    });
    if (written)
        emit saved(m_list);
    return written;
}
