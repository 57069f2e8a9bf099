#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QTableView;

namespace qv {

struct TableColumn {
    QString title;
    QString field; // the record field shown as text when `value` is not set
    // Optional: the cell's value for a role (Qt::DisplayRole, Qt::ForegroundRole, Qt::FontRole …).
    std::function<QVariant(const QJsonObject& record, int role)> value;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    int width = 0; // fixed width in pixels; 0 stretches
};

// A list of service records shown in columns. Keeps the records in the order given.
class RecordTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordTableModel(QObject* parent = nullptr);

    void setColumns(const QList<TableColumn>& columns);
    const QList<TableColumn>& columns() const { return m_columns; }
    void setRecords(const QJsonArray& records);
    const QJsonArray& records() const { return m_records; }
    QJsonObject record(int row) const { return m_records.at(row).toObject(); }
    // A ground colour per record (for example the default row); invalid for none.
    void setRowBackground(std::function<QColor(const QJsonObject&)> background);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<TableColumn> m_columns;
    QJsonArray m_records;
    std::function<QColor(const QJsonObject&)> m_background;
};

// The table view over a RecordTableModel, with the empty and loading lines and optional widgets
// per cell (radio buttons, row actions). Cell widgets suit short lists such as settings pages;
// long lists should draw their cells in the model.
class RecordTable : public QWidget {
    Q_OBJECT
public:
    using CellFactory = std::function<QWidget*(const QJsonObject& record, int row, QWidget* parent)>;

    explicit RecordTable(QWidget* parent = nullptr);

    RecordTableModel* model() const { return m_model; }
    QTableView* view() const { return m_view; }
    void setColumns(const QList<TableColumn>& columns);
    void setCellWidget(int column, CellFactory factory);
    void setRecords(const QJsonArray& records);
    // Shown as the single line of an empty table.
    void setEmptyText(const QString& text);
    void setLoading(bool loading, const QString& text = QString());
    QString placeholderText() const; // the line shown now, or empty
    QWidget* cellWidget(int row, int column) const;
    void setRowsFitContent(bool fit);

Q_SIGNALS:
    void rowActivated(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildCellWidgets();
    void updatePlaceholder();

    RecordTableModel* m_model = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_placeholder = nullptr;
    QHash<int, CellFactory> m_factories;
    QString m_emptyText;
    QString m_loadingText;
    bool m_loading = false;
    bool m_fitRows = false;
};

} // namespace qv
