#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSortFilterProxyModel>
#include <QWidget>

#include <functional>

class QAbstractItemDelegate;
class QLabel;
class QTableView;

namespace qv {

class ActionsDelegate;
struct RowAction;

// A column of a record table. Tables list their columns in the order of an enum of their own,
// so that code names a column by its enum value, never by a bare number.
struct TableColumn {
    QString title;
    QString field; // the record field shown as text (and sorted by) when `value` is not set
    // Optional: the cell's value for a role (display, raw value, foreground, font …); an invalid
    // answer falls back to `field`.
    std::function<QVariant(const QJsonObject& record, int role)> value;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    int width = 0; // fixed width in pixels; 0 stretches; kFitContent as wide as its widest cell

    // As wide as the widest cell (as its delegate measures it) and the heading, at most
    // kFitContentShare of the table, so that texts like bill numbers are never cut for want of a few pixels.
    static constexpr int kFitContent = -1;
    static constexpr double kFitContentShare = 0.4;
};

// A list of service records shown in columns, in the order given.
class RecordTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        RawValueRole = Qt::UserRole + 1, // the value to sort and filter by (a number stays a number)
        RecordRole,                      // the whole record (QJsonObject)
    };

    explicit RecordTableModel(QObject* parent = nullptr);

    void setColumns(const QList<TableColumn>& columns);
    const QList<TableColumn>& columns() const { return m_columns; }
    void setRecords(const QJsonArray& records);
    // Adds rows at the end: a further page of a list fetched as it scrolls.
    void appendRecords(const QJsonArray& records);
    const QJsonArray& records() const { return m_records; }
    // A list fetched as the view scrolls: near its end the view asks `canFetchMore`, then `fetchMore`,
    // which answers later with appendRecords.
    void setFetcher(std::function<bool()> canFetchMore, std::function<void()> fetchMore);
    QJsonObject record(int row) const { return m_records.at(row).toObject(); }
    // A ground colour per record (for example the default row); invalid for none.
    void setRowBackground(std::function<QColor(const QJsonObject&)> background);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    QList<TableColumn> m_columns;
    QJsonArray m_records;
    std::function<QColor(const QJsonObject&)> m_background;
    std::function<bool()> m_canFetchMore;
    std::function<void()> m_fetchMore;
};

// Sorts by the raw value (numbers as numbers, texts in the user's collation) and keeps the rows
// whose shown text contains the filter text in any column, ignoring case.
class RecordFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit RecordFilterProxy(QObject* parent = nullptr);

    void setFilterText(const QString& text);
    QString filterText() const { return m_filter; }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString m_filter;
};

// The table view over a RecordTableModel behind a RecordFilterProxy, with the loading and empty
// lines. Cells are drawn by delegates (no widgets per row); rows take the height their cells ask
// for. Rows are named by their row in the model (the records' order), whatever the sorting.
class RecordTable : public QWidget {
    Q_OBJECT
public:
    // FitEachRow measures every row (short lists with wrapped or rich cells); Uniform measures
    // the first row and gives all rows its height (long registers).
    enum class RowHeights { FitEachRow, Uniform };

    explicit RecordTable(QWidget* parent = nullptr);

    RecordTableModel* model() const { return m_model; }
    RecordFilterProxy* proxy() const { return m_proxy; }
    QTableView* view() const { return m_view; }
    void setColumns(const QList<TableColumn>& columns);
    void setColumnDelegate(int column, QAbstractItemDelegate* delegate);
    // Every column back to the table's own delegate, the action columns included (before other columns).
    void clearDelegates();
    // Buttons drawn in a column; a click raises actionTriggered(key, row).
    ActionsDelegate* setActions(int column, const QList<RowAction>& actions);
    void setRowHeights(RowHeights mode);
    // The view asks for the height of all its rows (a short page of records inside a scrolled page)
    // instead of scrolling them itself.
    void setHeightFitsRows(bool fit);
    void setRecords(const QJsonArray& records);
    void appendRecords(const QJsonArray& records) { m_model->appendRecords(records); }

    // The empty text shows only for a list that loaded and is empty: not before the first
    // answer, not while loading, not after a failed load.
    void setEmptyText(const QString& text);
    void setLoading(bool loading, const QString& text = QString());
    void setLoadFailed();
    QString placeholderText() const; // the line shown now, or empty

    // What a cell holds for a role, its text, and its text as drawn (cut to "…" where it is cut).
    QVariant cellData(int row, int column, int role) const;
    QString cellText(int row, int column) const { return cellData(row, column, Qt::DisplayRole).toString(); }
    QString shownText(int row, int column) const;
    // Whether the row shows the action's button and it takes clicks.
    bool isActionEnabled(int row, const QString& key) const;
    // The row under a point of the view's viewport, -1 for none.
    int rowAt(const QPoint& pos) const;

    int modelRow(const QModelIndex& viewIndex) const;
    QModelIndex viewIndex(int row, int column) const;
    // Where a row's cell is in the view's viewport (empty when filtered out).
    QRect cellRect(int row, int column) const;
    // Where an action's button of a row is drawn, in viewport coordinates.
    QRect actionRect(int row, const QString& key) const;
    // Repaints the cells (after a state the delegates read has changed).
    void refresh();

Q_SIGNALS:
    void actionTriggered(const QString& key, int row);
    void rowActivated(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updatePlaceholder();
    void fitRows();
    void fitRowsNow();
    void fitContentColumns();

    RecordTableModel* m_model = nullptr;
    RecordFilterProxy* m_proxy = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_placeholder = nullptr;
    QHash<int, ActionsDelegate*> m_actions;
    QString m_emptyText;
    QString m_loadingText;
    RowHeights m_heights = RowHeights::FitEachRow;
    bool m_loading = false;
    bool m_loaded = false;
    bool m_failed = false;
    bool m_fitPending = false;
    bool m_heightFitsRows = false;
};

} // namespace qv
