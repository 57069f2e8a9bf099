/*
 * Supplies the parts that the inventory screens share: a page header, a grid of figure cards,
 * period buttons, record tables and the tracking of one request. FigureGrid works out its columns
 * again on each resize and moves cards only when the number changes. PeriodButtons marks the
 * choice itself and then announces it, leaving the loading to its listener. FiguresRequest updates
 * its state first and then calls the screen's callback, so the screen can redraw from that state
 * alone.
 */
#include "inventory/InventoryWidgets.h"

#include "common/FormLayout.h"
#include "common/MetricCard.h"
#include "common/RecordTable.h"
#include "common/Styled.h"
#include "format/Format.h"
#include "service/ApiError.h"

#include <QFont>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace qv::inventory {

namespace {
constexpr int kCardMinWidth = 190;
constexpr int kGap = 14;
} // namespace

QWidget* pageHeader(const QString& title, const QString& line, QWidget* controls, QWidget* parent)
{
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(roleLabel(title, "heading", header));
    QLabel* sub = roleLabel(line, "muted", header);
    sub->setWordWrap(true);
    titles->addWidget(sub);
    row->addLayout(titles, 1);
    // The controls may be null. Otherwise the header becomes their parent, so a caller can create
    // them without one.
    if (controls) {
        controls->setParent(header);
        row->addWidget(controls, 0, Qt::AlignTop | Qt::AlignRight);
    }
    return header;
}

QString titleWithNote(const QString& title, const QString& note)
{
    // Both texts are escaped because the result is HTML. Passing them in one arg() call also keeps
    // a "%2" inside the title from being replaced by the note.
    return QStringLiteral("%1 <span style=\"color:#6B7280; font-size:12px; font-weight:500;\">%2</span>")
        .arg(title.toHtmlEscaped(), note.toHtmlEscaped());
}

// ---- Figure grid -----------------------------------------------------------------------------

FigureGrid::FigureGrid(QWidget* parent)
    : QWidget(parent)
{
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(kGap);
}

MetricCard* FigureGrid::add(const QString& label, MetricCard::Tone tone)
{
    auto* card = new MetricCard(label, QString(), tone, this);
    // This is lower than kCardMinWidth on purpose of layout: four columns need only 4*120 + 3*14 =
    // 522 px, while the grid goes down to three columns below 802 px. The grid can therefore
    // shrink far enough for resizeEvent() to drop a column.
    card->setMinimumWidth(120);
    m_cards << card;
    // Clearing the count makes place() lay the cards out again even if the number of columns is
    // unchanged. All cards then stand in one row until the next resize.
    m_columns = 0;
    place(int(m_cards.size()));
    return card;
}

void FigureGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // With no cards the upper bound of the clamp would fall below its lower bound, which
    // std::clamp does not allow.
    const int n = int(m_cards.size());
    if (n == 0)
        return;
    // Each column takes its card and one gap, and the last gap is not needed, hence the extra kGap
    // on the width. With 6 cards at 1100 px, 1114 / 204 gives 5 columns, which need 2 rows, and 2
    // rows need only 3 columns: the cards stand 3 and 3 instead of 5 and 1.
    const int fit = std::clamp((event->size().width() + kGap) / (kCardMinWidth + kGap), 1, n);
    // As few rows as the width allows, then as few columns as those rows need.
    const int rows = (n + fit - 1) / fit;
    place((n + rows - 1) / rows);
}

void FigureGrid::place(int columns)
{
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (MetricCard* c : m_cards)
        m_grid->removeWidget(c);
    // A QGridLayout keeps its column count when cards leave, so old stretches are cleared first;
    // otherwise empty columns would go on taking a share of the width.
    for (int i = 0; i < m_grid->columnCount(); ++i)
        m_grid->setColumnStretch(i, 0);
    for (int i = 0; i < m_cards.size(); ++i)
        m_grid->addWidget(m_cards.at(i), i / columns, i % columns);
    for (int i = 0; i < columns; ++i)
        m_grid->setColumnStretch(i, 1);
}

// ---- Period buttons --------------------------------------------------------------------------

PeriodButtons::PeriodButtons(const QString& prefix, QWidget* parent)
    : QFrame(parent)
{
    setProperty("role", "tabBar");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    for (int days : {7, 30, 90}) {
        auto* button = new QPushButton(prefix + QString::number(days) + QStringLiteral(" days"), this);
        button->setProperty("variant", "tab");
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, days] {
            // The mark is set before the signal, so a listener that asks for period() gets the new
            // value. setPeriod() itself emits nothing and may be called from the listener.
            setPeriod(days);
            Q_EMIT periodChosen(days);
        });
        row->addWidget(button);
        m_buttons.append({days, button});
    }
    setPeriod(30);
}

void PeriodButtons::setPeriod(int days)
{
    // A value other than 7, 30 or 90 is stored too, and then no button is marked.
    m_days = days;
    for (const auto& [value, button] : m_buttons)
        setStyleProperty(button, "active", value == days);
}

QPushButton* PeriodButtons::button(int days) const
{
    for (const auto& [value, button] : m_buttons)
        if (value == days)
            return button;
    return nullptr;
}

// ---- Tables ----------------------------------------------------------------------------------

RecordTable* figureTable(const QList<FigureColumn>& columns, const QString& emptyText, QWidget* parent)
{
    auto* table = new RecordTable(parent);
    QList<TableColumn> cols;
    for (const FigureColumn& c : columns) {
        const Qt::Alignment align = (c.cell == Cell::Text ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
        // The column is captured by copy, because the table asks for cells long after the caller's
        // list may be gone.
        cols << TableColumn{c.title, c.field,
                            [c](const QJsonObject& record, int role) -> QVariant {
                                const bool footer = record.value(QLatin1String("footer")).toBool();
                                const QJsonValue value = record.value(c.field);
                                if (role == Qt::FontRole && footer) {
                                    QFont bold;
                                    bold.setWeight(QFont::Bold);
                                    return bold;
                                }
                                if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
                                    return {};
                                // This comes before the formatters so that a total row can leave
                                // out fields, such as the unit cost, and show a blank there.
                                if (footer && value.isUndefined())
                                    return QString();
                                if (c.cell == Cell::Money)
                                    return formatRupeesWhole(value);
                                return c.cell == Cell::UnitPrice ? formatRupees(value) : toText(value);
                            },
                            align};
    }
    // The columns go in first, since the resize modes below address header sections that must
    // already exist.
    table->setColumns(cols);
    // Names take the room the figures leave.
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).cell != Cell::Text)
            table->view()->horizontalHeader()->setSectionResizeMode(i, QHeaderView::ResizeToContents);
    table->setEmptyText(emptyText);
    hugRows(table);
    return table;
}

void hugRows(RecordTable* table)
{
    table->setHeightFitsRows(true);
    table->view()->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // Maximum makes the size hint the upper limit for the height, while the width may still grow.
    table->view()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

QLabel* emptyLine(const QString& text, QWidget* parent)
{
    QLabel* label = roleLabel(text, "muted", parent);
    label->setWordWrap(true);
    return label;
}

void FiguresRequest::run(QObject* context, QFuture<QJsonObject> request, MessageLine* error, std::function<void()> shown)
{
    // The state is set before shown() runs, here and in both handlers, because the callback reads
    // loading() and ready(). The old answer is kept but hidden by ready() until the request ends.
    // This object and the error line are captured as plain pointers, so both must live as long as
    // the context.
    m_loading = true;
    error->clear();
    shown();
    m_latest.run(
        context, std::move(request),
        [this, shown](const QJsonObject& answer) {
            m_loading = false;
            m_answer = answer;
            shown();
        },
        [this, error, shown](const ApiError& failure) {
            m_loading = false;
            m_answer.reset();
            error->showError(failure.message());
            shown();
        });
}

} // namespace qv::inventory
