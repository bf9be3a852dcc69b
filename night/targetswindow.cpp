/*
 * The "Targets Tonight" window and its two models live here. TargetsWindow holds the catalogue,
 * site, night and camera frame, and marks its rows stale whenever one of them changes. recompute
 * then builds a NightPlan and asks computeTargetRows for one row per object, but only while the
 * window is visible or a caller insists. TargetTableModel stores those rows and gives display
 * texts and raw sort values. TargetFilterModel sits between it and the view, hiding rows that the
 * TargetFilter read from the filter boxes rejects and sorting on the raw values.
 */
#include "targetswindow.h"

#include "korvaneerror.h"
#include "nightchartmodel.h"
#include "numberbox.h"
#include "numbertext.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>

// ---- TargetTableModel ----

TargetTableModel::TargetTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

// A full reset, not row insertions: every row can change, and views and the proxy must drop any
// index into the old vector.
void TargetTableModel::setRows(std::vector<TargetRow> rows, const QTimeZone &zone)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_zone = zone;
    endResetModel();
}

int TargetTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TargetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TargetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The order of titles must follow the Column enum; a section outside it gets no header.
    static const char *const titles[ColumnCount] = {"Name", "Type", "Mag.", "Size (')", "Fill", "Mosaic",
                                                    "Hours", "Transit", "Alt. (°)", "Moon (°)"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}

QVariant TargetTableModel::data(const QModelIndex &index, int role) const
{
    // The row check guards against an index left over from before a reset.
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const TargetRow &row = m_rows[size_t(index.row())];
    const CatalogueTarget &t = *row.target;
    const QLocale locale;
    // Name and Type, the first two columns, are left-aligned; numbers are right-aligned.
    if (role == Qt::TextAlignmentRole)
        return int((index.column() <= Type ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    // Qt::UserRole gives raw values for sorting, so that lessThan compares numbers rather than
    // localized texts.
    if (role == Qt::UserRole) {
        switch (index.column()) {
        case Name:
            return t.sky.name;
        case Type:
            return t.type;
        case Magnitude:
            return t.magnitude;
        case Size:
            return t.sizeArcmin;
        case Fill:
            return row.fillOfFrame;
        case Mosaic:
            return row.fitsMosaic ? 1 : 0;
        case Hours:
            return row.events.hoursAboveMinimumInDarkness;
        case Transit:
            // Rows without a transit in the night sort after every time.
            return row.events.transit ? double(row.events.transit->toSecsSinceEpoch()) : 1e18;
        case TransitAltitude:
            return row.events.transitAltitudeDeg;
        case MoonSeparation:
            return row.events.moonSeparationAtMidnightDeg;
        }
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Name:
        return t.sky.name;
    case Type:
        return t.type;
    case Magnitude:
        // A magnitude of 99 or more means unknown and shows blank. A size of 0 or less blanks
        // size, fill and mosaic, since the fill of an object of unknown size says nothing.
        return t.magnitude >= 99.0 ? QString() : numbertext::fixed(t.magnitude, 1, locale);
    case Size:
        return t.sizeArcmin <= 0 ? QString() : numbertext::fixed(t.sizeArcmin, 1, locale);
    case Fill:
        return t.sizeArcmin <= 0 ? QString() : numbertext::fixed(fillPercent(row), 0, locale) + QStringLiteral(" %");
    case Mosaic:
        return t.sizeArcmin <= 0 ? QString() : row.fitsMosaic ? QStringLiteral("fits") : QStringLiteral("too big");
    case Hours:
        return numbertext::fixed(row.events.hoursAboveMinimumInDarkness, 1, locale);
    case Transit:
        return row.events.transit ? nighttext::clock(*row.events.transit, m_zone) : QStringLiteral("-");
    case TransitAltitude:
        return numbertext::fixed(row.events.transitAltitudeDeg, 0, locale);
    case MoonSeparation:
        return numbertext::fixed(row.events.moonSeparationAtMidnightDeg, 0, locale);
    }
    return {};
}

// ---- TargetFilterModel ----

TargetFilterModel::TargetFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // Makes the proxy's sorting read the raw values of data() rather than the shown texts.
    setSortRole(Qt::UserRole);
}

void TargetFilterModel::setFilter(const TargetFilter &filter)
{
    m_filter = filter;
    // Re-runs filterAcceptsRow over every source row; the sort order is kept.
    invalidateFilter();
}

bool TargetFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    // The source is always a TargetTableModel, set in the TargetsWindow constructor; the bound
    // check covers a reset in progress.
    const auto *source = static_cast<const TargetTableModel *>(sourceModel());
    return sourceRow < int(source->rows().size()) && m_filter.accepts(source->rows()[size_t(sourceRow)]);
}

bool TargetFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // Both indexes come from the same column, so a and b have the same kind. Names and types
    // compare by locale, and everything else as doubles.
    const QVariant a = left.data(Qt::UserRole), b = right.data(Qt::UserRole);
    if (a.typeId() == QMetaType::QString) {
        const int c = QString::localeAwareCompare(a.toString(), b.toString());
        if (c != 0)
            return c < 0;
    } else if (a.toDouble() != b.toDouble()) {
        return a.toDouble() < b.toDouble();
    }
    // Ties keep the catalogue's order (M before NGC, by number).
    return left.row() < right.row();
}

// ---- TargetsWindow ----

namespace {

// Builds a named, accessible number box with its range, decimals and starting value, kept narrow
// to fit the filter row.
NumberBox *numberBox(const char *objectName, const QString &accessibleName, double minimum, double maximum,
                     int decimals, double value, QWidget *parent)
{
    auto *box = new NumberBox(parent);
    box->setObjectName(QLatin1String(objectName));
    box->setAccessibleName(accessibleName);
    box->setDecimals(decimals);
    box->setRange(minimum, maximum);
    box->setValue(value);
    box->setMaximumWidth(56);
    return box;
}

// The buddy makes the label's & shortcut move focus to its box.
QLabel *caption(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

TargetsWindow::TargetsWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("TargetsWindow"));
    setWindowTitle(QStringLiteral("Targets Tonight"));

    nightLabel = new QLabel(this);
    nightLabel->setObjectName(QStringLiteral("NightLabel"));
    nightLabel->setTextFormat(Qt::PlainText);
    typeBox = new QComboBox(this);
    typeBox->setObjectName(QStringLiteral("TypeBox"));
    typeBox->setAccessibleName(QStringLiteral("Object type"));
    typeBox->addItem(QStringLiteral("All types"));
    typeBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // One default filter feeds both the boxes and the proxy, so the table shows the same filter as
    // the boxes before the user touches any of them.
    const TargetFilter defaults;
    magnitudeBox = numberBox("MagnitudeBox", QStringLiteral("Faintest magnitude shown"), -30, 30, 1,
                             defaults.faintestMagnitude, this);
    fillFromBox = numberBox("FillFromBox", QStringLiteral("Fill of the frame from, percent"), 0, 100000, 0,
                            defaults.fillFromPercent, this);
    fillToBox = numberBox("FillToBox", QStringLiteral("Fill of the frame to, percent"), 0, 100000, 0,
                          defaults.fillToPercent, this);
    hoursBox = numberBox("HoursBox", QStringLiteral("Fewest hours above the minimum altitude in darkness"), 0, 24, 1,
                         defaults.fewestHours, this);
    countLabel = new QLabel(this);
    countLabel->setObjectName(QStringLiteral("CountLabel"));
    countLabel->setTextFormat(Qt::PlainText);

    model = new TargetTableModel(this);
    proxy = new TargetFilterModel(this);
    proxy->setSourceModel(model);
    proxy->setFilter(defaults);
    table = new QTableView(this);
    table->setObjectName(QStringLiteral("TargetTable"));
    table->setAccessibleName(QStringLiteral("Targets tonight"));
    table->setModel(proxy);
    table->setSortingEnabled(true);
    // Opens with the objects that stay up longest in darkness at the top.
    table->sortByColumn(TargetTableModel::Hours, Qt::DescendingOrder);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->horizontalHeader()->setStretchLastSection(true);
    // The window sees the table's key presses before the view does, so that Return chooses a row
    // in eventFilter.
    table->installEventFilter(this);
    // The table is what the window is for: it has the keys first.
    table->setFocus();
    // The widths follow the Column order, one per column.
    const int widths[TargetTableModel::ColumnCount] = {80, 130, 44, 58, 52, 60, 58, 56, 56, 60};
    for (int c = 0; c < TargetTableModel::ColumnCount; ++c)
        table->setColumnWidth(c, widths[c]);

    auto *filters = new QHBoxLayout;
    filters->addWidget(caption(QStringLiteral("T&ype"), typeBox, this));
    filters->addWidget(typeBox);
    filters->addSpacing(8);
    filters->addWidget(caption(QStringLiteral("Ma&gnitude up to"), magnitudeBox, this));
    filters->addWidget(magnitudeBox);
    filters->addSpacing(8);
    filters->addWidget(caption(QStringLiteral("&Fill (%)"), fillFromBox, this));
    filters->addWidget(fillFromBox);
    filters->addWidget(caption(QStringLiteral("&to"), fillToBox, this));
    filters->addWidget(fillToBox);
    filters->addSpacing(8);
    filters->addWidget(caption(QStringLiteral("&Hours at least"), hoursBox, this));
    filters->addWidget(hoursBox);
    filters->addStretch(1);

    auto *whole = new QVBoxLayout(this);
    whole->addWidget(nightLabel);
    whole->addLayout(filters);
    whole->addWidget(table, 1);
    whole->addWidget(countLabel);
    resize(760, 560);

    // Every change to a filter box rebuilds the filter from all the boxes; none of them triggers a
    // recompute.
    connect(typeBox, &QComboBox::currentIndexChanged, this, [this] { applyFilter(); });
    for (NumberBox *box : {magnitudeBox, fillFromBox, fillToBox, hoursBox})
        connect(box, &NumberBox::valueChanged, this, [this] { applyFilter(); });
    connect(table, &QTableView::doubleClicked, this, [this](const QModelIndex &index) { chooseRow(index.row()); });
}

void TargetsWindow::setCatalogue(std::vector<CatalogueTarget> catalogue)
{
    // The old rows are dropped before the catalogue vector is replaced, so no row is left pointing
    // at freed targets.
    model->setRows({}, QTimeZone::utc()); // the rows point into the old catalogue
    m_catalogue = std::move(catalogue);
    std::set<QString> types;
    for (const CatalogueTarget &t : m_catalogue)
        if (!t.type.isEmpty())
            types.insert(t.type);
    // The chosen type is kept by its text. If the new catalogue lacks it, findText gives -1 and
    // the box falls back to "All types". Signals are blocked so that rebuilding the box does not
    // filter rows that are about to be recomputed.
    const QString chosen = typeBox->currentIndex() > 0 ? typeBox->currentText() : QString();
    typeBox->blockSignals(true);
    typeBox->clear();
    typeBox->addItem(QStringLiteral("All types"));
    for (const QString &type : types)
        typeBox->addItem(type);
    typeBox->setCurrentIndex(std::max(0, typeBox->findText(chosen)));
    typeBox->blockSignals(false);
    m_stale = true;
    recompute();
}

void TargetsWindow::setNight(const std::optional<ObservingSite> &site, QDate night, double minimumAltitudeDeg)
{
    m_site = site;
    m_night = night;
    m_minimumAltitude = minimumAltitudeDeg;
    // Only marks the rows stale; recompute does the work at once if the window is shown, else at
    // the next showEvent or rowAt.
    m_stale = true;
    recompute();
}

void TargetsWindow::setFrame(const CameraFrame &frame)
{
    m_frame = frame;
    m_stale = true;
    recompute();
}

TargetFilter TargetsWindow::filter() const
{
    TargetFilter f;
    // Index 0 is "All types", which maps to an empty type. magnitudeLimited is not read from any
    // box, so it keeps its default.
    f.type = typeBox->currentIndex() > 0 ? typeBox->currentText() : QString();
    f.faintestMagnitude = magnitudeBox->value();
    f.fillFromPercent = fillFromBox->value();
    f.fillToPercent = fillToBox->value();
    f.fewestHours = hoursBox->value();
    return f;
}

void TargetsWindow::applyFilter()
{
    proxy->setFilter(filter());
    // Filtering changes how many rows are shown, so the count is rewritten.
    showCount();
}

void TargetsWindow::showCount()
{
    countLabel->setText(QStringLiteral("%1 of %2 objects shown. Double-click or Return: make it the target.")
                            .arg(proxy->rowCount())
                            .arg(model->rowCount()));
}

void TargetsWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The rows are rebuilt here if they went stale while the window was hidden.
    recompute();
}

// The rows cost a pass over the whole catalogue: made only while the
// window is shown (or asked for its rows), once per change of the night,
// the site or the frame.
void TargetsWindow::recompute(bool evenHidden)
{
    if (!m_stale || !(isVisible() || evenHidden))
        return;
    // The flag is cleared before the early returns, so a missing site or a refused night is shown
    // once and not retried until a setter marks the rows stale again.
    m_stale = false;
    if (!m_site || !m_night.isValid()) {
        nightLabel->setText(QStringLiteral("No observing site yet: add one in \"Observing Sites...\"."));
        model->setRows({}, QTimeZone::utc());
        showCount();
        return;
    }
    NightSettings settings;
    settings.minimumAltitudeDeg = m_minimumAltitude;
    std::optional<NightPlan> made;
    try {
        // The NightPlan constructor may throw KorvaneError; its message then takes the place of
        // the night summary, and the table empties.
        made.emplace(*m_site, m_night, settings);
    } catch (const KorvaneError &e) {
        nightLabel->setText(e.message());
        model->setRows({}, QTimeZone::utc());
        showCount();
        return;
    }
    const NightPlan &plan = *made;
    const QLocale locale;
    QString frameText = QStringLiteral("no camera frame yet");
    if (m_frame.fovXArcmin > 0 && m_frame.fovYArcmin > 0)
        frameText = QStringLiteral("frame %1' x %2'").arg(numbertext::fixed(m_frame.fovXArcmin, 1, locale),
                                                           numbertext::fixed(m_frame.fovYArcmin, 1, locale));
    // The mosaic is named only when it is larger than one frame along some axis. For example, a
    // 60' x 40' frame with a 120' x 40' mosaic adds the mosaic text, while an equal mosaic does
    // not. The 1e-9 absorbs rounding.
    if (m_frame.mosaicXArcmin > m_frame.fovXArcmin + 1e-9 || m_frame.mosaicYArcmin > m_frame.fovYArcmin + 1e-9)
        frameText += QStringLiteral(", mosaic %1' x %2'").arg(numbertext::fixed(m_frame.mosaicXArcmin, 1, locale),
                                                               numbertext::fixed(m_frame.mosaicYArcmin, 1, locale));
    nightLabel->setText(QStringLiteral("Night of %1 at %2; above %3° in astronomical darkness (%4 h of it); %5.")
                            .arg(locale.toString(m_night, QLocale::ShortFormat), m_site->name,
                                 numbertext::fixed(m_minimumAltitude, 0, locale),
                                 numbertext::fixed(plan.events().astronomicalDarknessHours, 1, locale), frameText));
    // The site's time zone goes with the rows, so transit times show in local time at the site.
    model->setRows(computeTargetRows(plan, m_catalogue, m_frame), m_site->timeZone());
    showCount();
}

const TargetRow *TargetsWindow::rowAt(int row) const
{
    // recompute is not const, but asking for a row must see current rows even while the window is
    // hidden. The returned pointer stays valid until the next setRows.
    const_cast<TargetsWindow *>(this)->recompute(true);
    // The row is counted after filtering and sorting. A row outside the shown range maps to an
    // invalid index, which gives nullptr.
    const QModelIndex source = proxy->mapToSource(proxy->index(row, 0));
    if (!source.isValid())
        return nullptr;
    return &model->rows()[size_t(source.row())];
}

void TargetsWindow::chooseRow(int row)
{
    // A row reaching here passed filterAcceptsRow, which rejects a null target, so dereferencing
    // target is sound.
    if (const TargetRow *chosen = rowAt(row))
        emit targetChosen(chosen->target->sky);
}

bool TargetsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == table && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Return and keypad Enter both choose the current row and are consumed. Without a current
        // row, the key goes on to the table as usual.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && table->currentIndex().isValid()) {
            chooseRow(table->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
