#pragma once

#include "numbertext.h"
#include "sensorrecord.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>
#include <QVector>

#include <optional>
#include <vector>

// The rows of the sensor list: database positions, whose cells are made
// only when the view asks for them, so a list of any length is filled in
// the time it takes to copy its positions. Columns: "Manuf.", "Model",
// "Resolution", "Px Size (µm)" and, hidden, the record's position.
class SensorListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int ColumnCount = 5;
    static constexpr int PositionColumn = 4;

    explicit SensorListModel(QObject *parent = nullptr);

    // The records the positions refer to; the model lists none of them
    // until setRows. The database must outlive the model.
    void setDatabase(const QVector<sensore> &database);

    // The positions listed, in order; the database must hold them until the
    // next call.
    void setRows(std::vector<int> positions);
    void setHeaderCaptions(const QStringList &captions);

    int positionAt(int row) const { return m_positions[row]; }
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const QVector<sensore> *m_database;
    std::vector<int> m_positions;
    QStringList m_captions;
    numbertext::NumberPattern m_oneDecimal; // "#.0" in the locale of the last fill
};

// The grid `StringGrid1`: a table view over the sensor list with the few
// calls of a string grid that the window and its tests use.
class SensorGrid : public QTableView
{
    Q_OBJECT

public:
    // A cell's text, as a string grid gives it.
    struct Cell
    {
        QString value;
        QString text() const { return value; }
    };

    explicit SensorGrid(QWidget *parent = nullptr);

    // The grid lists positions of this database (see SensorListModel).
    void setDatabase(const QVector<sensore> &database) { m_model->setDatabase(database); }
    SensorListModel *list() const { return m_model; }
    int rowCount() const { return m_model->rowCount(); }
    int currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }
    void setCurrentCell(int row, int column);
    // No cell outside the grid.
    std::optional<Cell> item(int row, int column) const;
    std::optional<Cell> horizontalHeaderItem(int column) const;

signals:
    void currentCellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn);

private:
    SensorListModel *m_model;
};
