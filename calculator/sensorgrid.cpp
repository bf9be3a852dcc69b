/*
 * Shows a filtered sensor list as rows of database positions; the records are reached through a
 * pointer, and each cell's text is computed on request by cellText. setDatabase swaps the records
 * and empties the rows, setRows lists positions, and setHeaderCaptions labels the columns.
 * SensorGrid puts the model in a QTableView, offers string-grid style lookups that return no cell
 * outside the grid, and relays current-cell changes as row and column numbers.
 */
#include "sensorgrid.h"

#include "sensorfilter.h"

#include <QItemSelectionModel>

namespace {

const QVector<sensore> &noSensors()
{
    // A shared empty vector keeps m_database non-null before setDatabase.
    static const QVector<sensore> none;
    return none;
}

} // namespace

SensorListModel::SensorListModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_database(&noSensors())
    , m_captions(ColumnCount)
    , m_oneDecimal(sensorfilter::pixelSizePattern())
{
}

void SensorListModel::setDatabase(const QVector<sensore> &database)
{
    beginResetModel();
    m_database = &database;
    // Old positions index the old records, so the rows are emptied until the next setRows.
    m_positions.clear();
    endResetModel();
}

void SensorListModel::setRows(std::vector<int> positions)
{
    beginResetModel();
    m_positions = std::move(positions);
    // Re-reading the pattern on each fill makes later cells follow the current locale.
    m_oneDecimal = sensorfilter::pixelSizePattern();
    endResetModel();
}

void SensorListModel::setHeaderCaptions(const QStringList &captions)
{
    m_captions = captions;
    // Pads with empty captions or drops extras: three captions leave columns 3 and 4 without
    // captions.
    m_captions.resize(ColumnCount);
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

QString SensorListModel::cellText(int row, int column) const
{
    if (row < 0 || row >= int(m_positions.size()))
        return {};
    const int position = m_positions[row];
    // The position column is answered before the range check, so even a stale position shows its
    // number.
    if (column == PositionColumn)
        return QString::number(position);
    // A position outside the database gives empty cells instead of reading out of bounds.
    if (position < 0 || position >= m_database->size())
        return {};
    const sensore &record = (*m_database)[position];
    switch (column) {
    case 0: return record.produtt;
    case 1: return record.modello;
    case 2: return sensorfilter::resolutionText(record);
    case 3: return sensorfilter::pixelSizeText(record, m_oneDecimal);
    default: return {};
    }
}

int SensorListModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat, so no index has children.
    return parent.isValid() ? 0 : int(m_positions.size());
}

int SensorListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SensorListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return cellText(index.row(), index.column());
}

QVariant SensorListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_captions[section];
}

SensorGrid::SensorGrid(QWidget *parent)
    : QTableView(parent)
    , m_model(new SensorListModel(this))
{
    setModel(m_model);
    // The selection model exists only after setModel, so the connection must follow it. An invalid
    // index reports row -1, and its column is -1 as well.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                emit currentCellChanged(current.isValid() ? current.row() : -1, current.column(),
                                        previous.isValid() ? previous.row() : -1, previous.column());
            });
}

void SensorGrid::setCurrentCell(int row, int column)
{
    // An out-of-range row gives an invalid index, which clears the current cell.
    setCurrentIndex(m_model->index(row, column));
}

std::optional<SensorGrid::Cell> SensorGrid::item(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= SensorListModel::ColumnCount)
        return std::nullopt;
    return Cell{m_model->cellText(row, column)};
}

std::optional<SensorGrid::Cell> SensorGrid::horizontalHeaderItem(int column) const
{
    if (column < 0 || column >= SensorListModel::ColumnCount)
        return std::nullopt;
    return Cell{m_model->headerData(column, Qt::Horizontal).toString()};
}
