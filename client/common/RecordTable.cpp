#include "common/RecordTable.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>

namespace qv {

namespace {

// Style-sheet item rules paint over the model's background role; paint it first, then the cell.
class RowGroundDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QVariant ground = index.data(Qt::BackgroundRole);
        if (ground.canConvert<QBrush>())
            painter->fillRect(option.rect, ground.value<QBrush>());
        QStyledItemDelegate::paint(painter, option, index);
    }
};

} // namespace

RecordTableModel::RecordTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void RecordTableModel::setColumns(const QList<TableColumn>& columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void RecordTableModel::setRecords(const QJsonArray& records)
{
    beginResetModel();
    m_records = records;
    endResetModel();
}

void RecordTableModel::setRowBackground(std::function<QColor(const QJsonObject&)> background)
{
    m_background = std::move(background);
    if (!m_records.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

int RecordTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

int RecordTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_records.size() || index.column() >= m_columns.size())
        return {};
    const QJsonObject rec = m_records.at(index.row()).toObject();
    const TableColumn& col = m_columns.at(index.column());
    if (role == Qt::BackgroundRole && m_background) {
        const QColor c = m_background(rec);
        if (c.isValid())
            return c;
    }
    if (col.value) {
        QVariant v = col.value(rec, role);
        if (v.isValid() || role != Qt::TextAlignmentRole)
            return v;
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (col.field.isEmpty())
            return {};
        return rec.value(col.field).toVariant().toString();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(col.align);
    default:
        return {};
    }
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns.at(section).title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns.at(section).align);
    return {};
}

RecordTable::RecordTable(QWidget* parent)
    : QWidget(parent)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    m_model = new RecordTableModel(this);
    m_view = new QTableView(this);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new RowGroundDelegate(m_view));
    m_view->setObjectName(QStringLiteral("recordTable"));
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setShowGrid(false);
    m_view->setWordWrap(true);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(52);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lay->addWidget(m_view);

    m_placeholder = new QLabel(m_view->viewport());
    m_placeholder->setObjectName(QStringLiteral("tablePlaceholder"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setProperty("role", QStringLiteral("muted"));
    m_placeholder->hide();
    m_view->viewport()->installEventFilter(this);

    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        rebuildCellWidgets();
        updatePlaceholder();
    });
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { Q_EMIT rowActivated(i.row()); });
}

void RecordTable::setColumns(const QList<TableColumn>& columns)
{
    m_model->setColumns(columns);
    QHeaderView* header = m_view->horizontalHeader();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).width > 0) {
            header->setSectionResizeMode(i, QHeaderView::Fixed);
            header->resizeSection(i, columns.at(i).width);
        } else {
            header->setSectionResizeMode(i, QHeaderView::Stretch);
        }
    }
}

void RecordTable::setCellWidget(int column, CellFactory factory)
{
    m_factories.insert(column, std::move(factory));
    rebuildCellWidgets();
}

void RecordTable::setRecords(const QJsonArray& records)
{
    m_model->setRecords(records);
}

void RecordTable::setEmptyText(const QString& text)
{
    m_emptyText = text;
    updatePlaceholder();
}

void RecordTable::setLoading(bool loading, const QString& text)
{
    m_loading = loading;
    m_loadingText = text;
    updatePlaceholder();
}

QString RecordTable::placeholderText() const
{
    return m_placeholder->isVisibleTo(m_view) ? m_placeholder->text() : QString();
}

QWidget* RecordTable::cellWidget(int row, int column) const
{
    return m_view->indexWidget(m_model->index(row, column));
}

void RecordTable::setRowsFitContent(bool fit)
{
    m_fitRows = fit;
    m_view->verticalHeader()->setSectionResizeMode(fit ? QHeaderView::ResizeToContents : QHeaderView::Interactive);
}

bool RecordTable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        m_placeholder->setGeometry(0, 0, m_view->viewport()->width(), 56);
    return QWidget::eventFilter(watched, event);
}

void RecordTable::rebuildCellWidgets()
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QJsonObject rec = m_model->record(row);
        for (auto it = m_factories.constBegin(); it != m_factories.constEnd(); ++it) {
            if (it.key() >= m_model->columnCount())
                continue;
            QWidget* w = it.value()(rec, row, m_view->viewport());
            if (w)
                m_view->setIndexWidget(m_model->index(row, it.key()), w);
        }
    }
    if (m_fitRows)
        m_view->resizeRowsToContents();
}

void RecordTable::updatePlaceholder()
{
    QString text;
    if (m_loading && !m_loadingText.isEmpty())
        text = m_loadingText;
    else if (!m_loading && m_model->rowCount() == 0)
        text = m_emptyText;
    m_placeholder->setText(text);
    m_placeholder->setGeometry(0, 0, m_view->viewport()->width(), 56);
    m_placeholder->setVisible(!text.isEmpty() && m_model->rowCount() == 0);
}

} // namespace qv
