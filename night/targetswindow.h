#pragma once

#include "targetfilter.h"
#include "targettable.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QWidget>

#include <optional>
#include <vector>

class NumberBox;
class QComboBox;
class QLabel;
class QTableView;

// The rows of "Targets Tonight": one per catalogue object, with the texts
// shown (DisplayRole, in the site's time and the user's locale) and the
// values sorted on (Qt::UserRole: numbers, UTC seconds for times).
class TargetTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Name, Type, Magnitude, Size, Fill, Mosaic, Hours, Transit, TransitAltitude, MoonSeparation, ColumnCount };

    explicit TargetTableModel(QObject *parent = nullptr);

    void setRows(std::vector<TargetRow> rows, const QTimeZone &zone);
    const std::vector<TargetRow> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<TargetRow> m_rows;
    QTimeZone m_zone;
};

// The filters over the rows, and sorting by the values (ties by name).
class TargetFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit TargetFilterModel(QObject *parent = nullptr);
    void setFilter(const TargetFilter &filter);
    const TargetFilter &filter() const { return m_filter; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    TargetFilter m_filter;
};

// "Targets Tonight": the catalogue's objects for one night at the current
// site with the current camera frame, filtered and sortable. Double-click
// or Return on a row makes it the target.
class TargetsWindow : public QWidget
{
    Q_OBJECT

public:
    explicit TargetsWindow(QWidget *parent = nullptr);

    void setCatalogue(std::vector<CatalogueTarget> catalogue);
    // The night and site the rows are for (none: no site yet).
    void setNight(const std::optional<ObservingSite> &site, QDate night, double minimumAltitudeDeg);
    void setFrame(const CameraFrame &frame);
    const CameraFrame &frame() const { return m_frame; }
    QDate night() const { return m_night; }

    TargetFilter filter() const;
    // The row shown at `row` (after filter and sort).
    const TargetRow *rowAt(int row) const;
    // Makes the row shown at `row` the target.
    void chooseRow(int row);
    // Makes the rows now if they are out of date, shown or not.
    void refresh() { recompute(true); }

    QLabel *nightLabel = nullptr;
    QComboBox *typeBox = nullptr;
    NumberBox *magnitudeBox = nullptr;
    NumberBox *fillFromBox = nullptr;
    NumberBox *fillToBox = nullptr;
    NumberBox *hoursBox = nullptr;
    QLabel *countLabel = nullptr;
    QTableView *table = nullptr;
    TargetTableModel *model = nullptr;
    TargetFilterModel *proxy = nullptr;

signals:
    void targetChosen(const SkyTarget &target);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void recompute(bool evenHidden = false);
    void applyFilter();
    void showCount();

    std::vector<CatalogueTarget> m_catalogue;
    std::optional<ObservingSite> m_site;
    QDate m_night;
    double m_minimumAltitude = 30;
    CameraFrame m_frame;
    bool m_stale = true;
};
