/*
 * Shows an array of JSON records as a table that can be filtered and sorted, with cells drawn by
 * per-column delegates. Records pass from the source model through the filter proxy to the view,
 * and clicks come back the other way, so callers deal only in source rows, whatever the order on
 * screen. Column widths and row heights are not left to Qt: resets, inserts and resizes request
 * one deferred fitting pass, which sizes content columns first and rows after. Columns should be
 * set before their delegates, and the placeholder label follows the loading, loaded and failed
 * flags.
 */
#include "common/RecordTable.h"
#include "common/RecordDelegates.h"

#include <QBoxLayout>
#include <QCollator>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>

namespace qv {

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

// Inserts rows instead of resetting, so the view keeps its place. With 50 records held and 20
// added, the announced range is 50 to 69; an empty array returns early because its range would end
// before it starts.
void RecordTableModel::appendRecords(const QJsonArray& records)
{
    if (records.isEmpty())
        return;
    beginInsertRows({}, int(m_records.size()), int(m_records.size() + records.size()) - 1);
    for (const QJsonValue& r : records)
        m_records.append(r);
    endInsertRows();
}

// Either function may be empty: the model then reports nothing more to fetch, or ignores the
// request.
void RecordTableModel::setFetcher(std::function<bool()> canFetchMore, std::function<void()> fetchMore)
{
    m_canFetchMore = std::move(canFetchMore);
    m_fetchMore = std::move(fetchMore);
}

bool RecordTableModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && m_canFetchMore && m_canFetchMore(); }

void RecordTableModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid() && m_fetchMore)
        m_fetchMore();
}

// The colours are not cached: data() calls the function whenever a background is asked for, so it
// should be quick. Only BackgroundRole is announced, as texts and sort values stay the same.
void RecordTableModel::setRowBackground(std::function<QColor(const QJsonObject&)> background)
{
    m_background = std::move(background);
    if (!m_records.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

// Zero under a valid parent, since the table is flat and a cell has no children.
int RecordTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

int RecordTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

// Answers are tried in order: the whole record, the row's background, the column's own function,
// then the plain field. An invalid colour or variant means "no answer" and falls through, so a
// column function need handle only the roles it cares about. A valid row colour wins over one the
// column function would give.
QVariant RecordTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_records.size() || index.column() >= m_columns.size())
        return {};
    const QJsonObject rec = m_records.at(index.row()).toObject();
    const TableColumn& col = m_columns.at(index.column());
    if (role == RecordRole)
        return rec;
    if (role == Qt::BackgroundRole && m_background) {
        const QColor c = m_background(rec);
        if (c.isValid())
            return c;
    }
    if (col.value) {
        const QVariant v = col.value(rec, role);
        if (v.isValid())
            return v;
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return col.field.isEmpty() ? QVariant() : QVariant(rec.value(col.field).toVariant().toString());
    // Keeps the JSON type, so that the proxy can sort 9 before 10 as numbers where the display
    // text would be compared as a string.
    case RawValueRole:
        return col.field.isEmpty() ? QVariant() : rec.value(col.field).toVariant();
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

RecordFilterProxy::RecordFilterProxy(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setSortRole(RecordTableModel::RawValueRole);
}

void RecordFilterProxy::setFilterText(const QString& text)
{
    m_filter = text.trimmed();
    invalidateFilter();
}

// Two numbers (booleans count as 0 and 1) compare by value. Otherwise a null sorts before a value,
// and the rest compare as text, ignoring case and reading digit runs as numbers: "Item 2" comes
// before "item 10". A descending sort turns all of this round, so empty values then come last.
bool RecordFilterProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QVariant a = left.data(sortRole());
    const QVariant b = right.data(sortRole());
    const auto numeric = [](const QVariant& v) {
        const auto id = v.typeId();
        return id == QMetaType::Double || id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::Bool;
    };
    if (numeric(a) && numeric(b))
        return a.toDouble() < b.toDouble();
    if (a.isNull() != b.isNull())
        return a.isNull(); // empty values first
    // Built once and shared by all tables, as a sort calls this for a great many pairs.
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    return collator.compare(a.toString(), b.toString()) < 0;
}

// One matching column is enough. The match runs on the display text, so users find what they see,
// such as a formatted value, and not the raw field behind it.
bool RecordFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_filter.isEmpty())
        return true;
    const QAbstractItemModel* src = sourceModel();
    for (int c = 0; c < src->columnCount(sourceParent); ++c)
        if (src->index(sourceRow, c, sourceParent).data(Qt::DisplayRole).toString().contains(m_filter, Qt::CaseInsensitive))
            return true;
    return false;
}

RecordTable::RecordTable(QWidget* parent)
    : QWidget(parent)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    m_model = new RecordTableModel(this);
    m_proxy = new RecordFilterProxy(this);
    m_proxy->setSourceModel(m_model);
    m_view = new QTableView(this);
    m_view->setModel(m_proxy);
    // Columns without a delegate of their own use this one, so the row's background is painted
    // under them too.
    m_view->setItemDelegate(new RecordDelegate(m_view));
    m_view->setObjectName(QStringLiteral("recordTable"));
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setShowGrid(false);
    m_view->setWordWrap(true);
    // Without tracking, mouse moves arrive only while a button is held, and the hover look in
    // eventFilter() would not follow the pointer.
    m_view->setMouseTracking(true);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lay->addWidget(m_view);
    setRowHeights(RowHeights::FitEachRow);

    m_placeholder = new QLabel(m_view->viewport());
    m_placeholder->setObjectName(QStringLiteral("tablePlaceholder"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setProperty("role", QStringLiteral("muted"));
    m_placeholder->hide();
    // Installed only once m_placeholder exists, because a resize of the viewport moves it.
    m_view->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);

    const auto reshaped = [this] {
        updatePlaceholder();
        fitRows();
    };
    connect(m_proxy, &QAbstractItemModel::modelReset, this, reshaped);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, reshaped);
    // Rows also arrive without a reset, through appendRecords() or a loosened filter, and need
    // their heights.
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, [this] { fitRows(); });
    // A new column width changes how wrapped text breaks, and with it the row heights.
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { fitRows(); });
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { Q_EMIT rowActivated(modelRow(i)); });
}

// The model goes first, because the header needs its sections before modes can be set on them. A
// positive width is fixed in pixels; a kFitContent column starts at its title's width until
// fitContentColumns() measures it; the others share the remaining space.
void RecordTable::setColumns(const QList<TableColumn>& columns)
{
    m_model->setColumns(columns);
    QHeaderView* header = m_view->horizontalHeader();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).width > 0) {
            header->setSectionResizeMode(i, QHeaderView::Fixed);
            header->resizeSection(i, columns.at(i).width);
        } else if (columns.at(i).width == TableColumn::kFitContent) {
            header->setSectionResizeMode(i, QHeaderView::Fixed);
            header->resizeSection(i, header->sectionSizeHint(i));
        } else {
            header->setSectionResizeMode(i, QHeaderView::Stretch);
        }
    }
}

void RecordTable::setColumnDelegate(int column, QAbstractItemDelegate* delegate)
{
    // The view does not take ownership of a column delegate, so the parent set here is what gets
    // it deleted.
    delegate->setParent(m_view);
    m_view->setItemDelegateForColumn(column, delegate);
    if (auto* record = qobject_cast<RecordDelegate*>(delegate))
        connect(record, &RecordDelegate::triggered, this,
                [this](const QString& key, const QModelIndex& index) { Q_EMIT actionTriggered(key, modelRow(index)); });
    fitRows();
}

// Walks the model's current columns, so call it before setColumns() removes any, or their
// delegates stay set on the view.
void RecordTable::clearDelegates()
{
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (QAbstractItemDelegate* own = m_view->itemDelegateForColumn(c)) {
            m_view->setItemDelegateForColumn(c, nullptr);
            // Deferred, as the call may come from a click that this same delegate is still
            // handling.
            own->deleteLater();
        }
    }
    m_actions.clear();
}

ActionsDelegate* RecordTable::setActions(int column, const QList<RowAction>& actions)
{
    auto* delegate = new ActionsDelegate(actions, m_view);
    m_actions.insert(column, delegate);
    setColumnDelegate(column, delegate);
    return delegate;
}

void RecordTable::setRowHeights(RowHeights mode)
{
    m_heights = mode;
    // Fixed in both modes: the heights come from fitRowsNow(), and the user cannot drag them.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    fitRows();
}

void RecordTable::setRecords(const QJsonArray& records)
{
    // Both flags are set before the model resets, since the reset runs updatePlaceholder(), which
    // reads them.
    m_loaded = true;
    m_failed = false;
    m_model->setRecords(records);
    // Rows shown take their heights at once, so that no row is drawn (or clicked) at another.
    if (m_view->isVisible() && m_view->viewport()->width() > 0)
        fitRowsNow();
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
    if (loading)
        m_failed = false;
    updatePlaceholder();
}

// Rows already loaded stay. With none, the placeholder stays blank instead of showing the empty
// text, as a failed load does not tell whether there are records.
void RecordTable::setLoadFailed()
{
    m_failed = true;
    m_loading = false;
    updatePlaceholder();
}

// Visibility is judged relative to the view, so the text is reported even while the window itself
// is not shown.
QString RecordTable::placeholderText() const
{
    return m_placeholder->isVisibleTo(m_view) ? m_placeholder->text() : QString();
}

QVariant RecordTable::cellData(int row, int column, int role) const { return viewIndex(row, column).data(role); }

QString RecordTable::shownText(int row, int column) const
{
    const QModelIndex index = viewIndex(row, column);
    QStyleOptionViewItem option;
    // The option is filled by hand, because the text a delegate cuts depends on the font and the
    // cell's rectangle; initFrom() does not set the font member.
    option.initFrom(m_view);
    option.font = m_view->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.rect = m_view->visualRect(index);
    option.textElideMode = m_view->textElideMode();
    if (auto* delegate = qobject_cast<RecordDelegate*>(m_view->itemDelegateForIndex(index)))
        return delegate->shownText(option, index);
    return index.data(Qt::DisplayRole).toString();
}

bool RecordTable::isActionEnabled(int row, const QString& key) const
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        if (it.value()->isEnabled(viewIndex(row, it.key()), key))
            return true;
    return false;
}

int RecordTable::rowAt(const QPoint& pos) const { return modelRow(m_view->indexAt(pos)); }

// Gives the position in the records array, or -1 for no cell. If sorting puts record 7 at the top,
// the top row gives 7.
int RecordTable::modelRow(const QModelIndex& viewIndex) const
{
    return viewIndex.isValid() ? m_proxy->mapToSource(viewIndex).row() : -1;
}

// Takes a source row. If the filter hides it the index is invalid, so cellData() gives an invalid
// variant and cellRect() an empty rectangle.
QModelIndex RecordTable::viewIndex(int row, int column) const
{
    return m_proxy->mapFromSource(m_model->index(row, column));
}

QRect RecordTable::cellRect(int row, int column) const
{
    return m_view->visualRect(viewIndex(row, column));
}

QRect RecordTable::actionRect(int row, const QString& key) const
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const QModelIndex index = viewIndex(row, it.key());
        const QRect r = it.value()->buttonRect(m_view->visualRect(index), index, key, m_view->font());
        if (!r.isEmpty())
            return r;
    }
    return {};
}

// Repaints only, for changes the model does not know of, such as a new answer from a busy test.
// Nothing is measured again.
void RecordTable::refresh()
{
    m_view->viewport()->update();
}

void RecordTable::fitRows()
{
    // Once per turn of the event loop, after the columns have their widths.
    if (m_fitPending)
        return;
    m_fitPending = true;
    // The flag is cleared before fitting, so that a column resized during the pass can book
    // another one. With this as context, the call is dropped if the table is destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_fitPending = false;
        fitRowsNow();
    });
}

void RecordTable::fitRowsNow()
{
    // Columns come first, since row heights depend on the widths text wraps in.
    fitContentColumns();
    if (m_heights == RowHeights::FitEachRow) {
        m_view->resizeRowsToContents();
    } else if (m_proxy->rowCount() > 0) {
        // The first row's cells as their delegates measure them.
        QStyleOptionViewItem option;
        option.initFrom(m_view);
        option.font = m_view->font();
        int height = 0;
        for (int c = 0; c < m_proxy->columnCount(); ++c) {
            option.rect = QRect(0, 0, m_view->columnWidth(c), 1);
            const QModelIndex index = m_proxy->index(0, c);
            height = qMax(height, m_view->itemDelegateForIndex(index)->sizeHint(option, index).height());
        }
        // One height serves every row, which avoids measuring each of them; it suits tables whose
        // rows need no more than the first.
        m_view->verticalHeader()->setDefaultSectionSize(height);
    }
    if (m_heightFitsRows) {
        // With a 30 px header, a 1 px frame and three rows of 40, the minimum is 30 + 2 + 120 =
        // 152. Without rows it is 30 + 64 = 94, which leaves room for the 56 px placeholder.
        int height = m_view->horizontalHeader()->sizeHint().height() + 2 * m_view->frameWidth();
        for (int r = 0; r < m_proxy->rowCount(); ++r)
            height += m_view->rowHeight(r);
        m_view->setMinimumHeight(std::max(height, m_view->horizontalHeader()->sizeHint().height() + 64));
    }
}

void RecordTable::fitContentColumns()
{
    QHeaderView* header = m_view->horizontalHeader();
    const QList<TableColumn>& columns = m_model->columns();
    // Measured over the first rows only: a register of thousands is uniform enough.
    const int rows = qMin(m_proxy->rowCount(), 2000);
    for (int c = 0; c < columns.size(); ++c) {
        if (columns.at(c).width != TableColumn::kFitContent)
            continue;
        QStyleOptionViewItem option;
        // The rectangle stays that of the whole view, so cells are not measured against the column
        // width being worked out.
        option.initFrom(m_view);
        option.font = m_view->font();
        int wanted = header->sectionSizeHint(c);
        for (int r = 0; r < rows; ++r) {
            const QModelIndex index = m_proxy->index(r, c);
            wanted = qMax(wanted, m_view->itemDelegateForIndex(index)->sizeHint(option, index).width());
        }
        // The cap is a share of the table's width but never less than the title needs, so one long
        // value cannot crowd out the other columns and the title still fits.
        const int cap = qMax(header->sectionSizeHint(c), int(m_view->viewport()->width() * TableColumn::kFitContentShare));
        wanted = qMin(wanted, cap);
        // Only a real change is applied: it emits sectionResized, which books another pass, and
        // the passes end once the widths hold.
        if (header->sectionSize(c) != wanted)
            header->resizeSection(c, wanted);
    }
}

void RecordTable::setHeightFitsRows(bool fit)
{
    m_heightFitsRows = fit;
    // The bar is not needed while the minimum height from fitRowsNow() covers all the rows.
    m_view->setVerticalScrollBarPolicy(fit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    fitRows();
}

bool RecordTable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport()) {
        if (event->type() == QEvent::Resize) {
            m_placeholder->setGeometry(0, 0, m_view->viewport()->width(), 56);
            fitRows(); // a column sized to its content is capped by the table's width
        }
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Leave) {
            const QPoint pos = event->type() == QEvent::MouseMove ? static_cast<QMouseEvent*>(event)->position().toPoint() : QPoint(-1, -1);
            const QModelIndex at = m_view->indexAt(pos);
            bool overButton = false;
            for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
                // Every actions delegate hears of each move, with an invalid index unless the
                // pointer is in its column, so the one just left is told as well.
                it.value()->hoverAt(at.column() == it.key() ? at : QModelIndex(), m_view->visualRect(at), pos, m_view->font());
                overButton = overButton || it.value()->isHovering();
            }
            m_view->viewport()->setCursor(overButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
        }
    } else if (watched == m_view && event->type() == QEvent::KeyPress) {
        // Enter runs the first action of the current row, Delete the "delete" action.
        const auto* key = static_cast<QKeyEvent*>(event);
        const int row = modelRow(m_view->currentIndex());
        if (row >= 0 && !m_actions.isEmpty()) {
            const QList<RowAction>& actions = m_actions.cbegin().value()->actions();
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !actions.isEmpty()) {
                Q_EMIT actionTriggered(actions.first().key, row);
                return true;
            }
            if (key->key() == Qt::Key_Delete) {
                Q_EMIT actionTriggered(QStringLiteral("delete"), row);
                return true;
            }
        }
    }
    // Mouse and resize events go on to the view after the work above; only the handled keys are
    // kept from it.
    return QWidget::eventFilter(watched, event);
}

// The empty text depends on the source model's count, so a filter that hides every record does not
// claim there are none. The loading text takes precedence, but nothing is shown over visible rows.
void RecordTable::updatePlaceholder()
{
    QString text;
    if (m_loading)
        text = m_loadingText;
    else if (m_loaded && !m_failed && m_model->rowCount() == 0)
        text = m_emptyText;
    m_placeholder->setText(text);
    m_placeholder->setGeometry(0, 0, m_view->viewport()->width(), 56);
    m_placeholder->setVisible(!text.isEmpty() && m_proxy->rowCount() == 0);
}

} // namespace qv
