/*
 * Shows a modal list of sales bills, lets the user tick one and emits its invoice number when the
 * generate button is pressed. The caller hands in rows through setRows() and opens the dialog with
 * openWith(); the eway rules decide which rows are listed, and refresh() passes those to the
 * table. The choice is held in m_selected as an invoice number, not a row position, so it outlasts
 * a new search or a new set of rows. The tick column and the generate button both take their state
 * from it.
 */
#include "eway/EWayPicker.h"

#include "common/Pager.h"
#include "common/Pill.h"
#include "common/RecordDelegates.h"
#include "common/RecordTable.h"
#include "common/Styled.h"
#include "eway/EWayRules.h"
#include "format/Format.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

// Builds filters, table and footer, then calls refresh(), which uses m_search, m_table and
// m_generate and so can run only once all three exist.
EWayPicker::EWayPicker(QWidget* host)
    : ModalDialog(host, 980)
{
    setObjectName(QStringLiteral("ewayPicker"));
    setTitle(QStringLiteral("Create E-WayBill"));
    bodyLayout()->addWidget(buildFilters());
    m_table = new RecordTable(panel());
    // Wraps a plain text function as a cell callback that answers the display role only; other
    // roles get an empty QVariant.
    const auto shown = [](QString (*cell)(const QJsonObject&)) {
        return [cell](const QJsonObject& r, int role) -> QVariant { return role == Qt::DisplayRole ? QVariant(cell(r)) : QVariant(); };
    };
    // The order must match the Column enum, because the delegates below are attached by TickColumn
    // and StatusColumn.
    m_table->setColumns({
        TableColumn{QString(), QString(),
                    [this](const QJsonObject& r, int role) -> QVariant {
                        if (role != Qt::DisplayRole)
                            return {};
                        // Compared with m_selected whenever the cell is asked for, so a changed
                        // selection needs no new records.
                        const bool ticked = r.value(QLatin1String("invoiceNumber")).toString() == m_selected;
                        return QStringLiteral("<span style='font-size:19px;color:%1'>%2</span>&nbsp;&nbsp;<span style='color:#94a3b8'>ⓘ</span>")
                            .arg(ticked ? QStringLiteral("#2563eb") : QStringLiteral("#94a3b8"), ticked ? QStringLiteral("☑") : QStringLiteral("☐"));
                    },
                    Qt::AlignLeft | Qt::AlignVCenter, 64},
        TableColumn{QStringLiteral("Bill#"), QStringLiteral("invoiceNumber"), {}, Qt::AlignLeft | Qt::AlignVCenter, 170},
        TableColumn{QStringLiteral("Status"), QStringLiteral("status"),
                    shown([](const QJsonObject& r) { return eway::statusText(r.value(QLatin1String("status")).toString()); }),
                    Qt::AlignLeft | Qt::AlignVCenter, 130},
        TableColumn{QStringLiteral("Amount"), QStringLiteral("amount"),
                    shown([](const QJsonObject& r) { return groupIndian(r.value(QLatin1String("amount")).toDouble(), 2); }),
                    Qt::AlignRight | Qt::AlignVCenter, 120},
        TableColumn{QStringLiteral("Party Name"), QStringLiteral("customer")},
        TableColumn{QStringLiteral("Date / Updated Time"), QStringLiteral("date"), {}, Qt::AlignLeft | Qt::AlignVCenter, 170},
    });
    m_table->setColumnDelegate(TickColumn, new RichTextDelegate(m_table->view()));
    m_table->setColumnDelegate(StatusColumn,
                               new PillDelegate([](const QJsonObject& r) { return eway::statusTone(r.value(QLatin1String("status")).toString()); },
                                                m_table->view()));
    m_table->setEmptyText(QStringLiteral("No eligible sales bills found."));
    m_table->setMinimumHeight(260);
    connect(m_table->view(), &QTableView::clicked, this, [this](const QModelIndex& index) {
        // A negative row means the click maps to no record, and the selection stays as it was.
        const int row = m_table->modelRow(index);
        if (row >= 0)
            select(m_table->model()->record(row).value(QLatin1String("invoiceNumber")).toString());
    });
    bodyLayout()->addWidget(m_table, 1);
    bodyLayout()->addWidget(buildFooter());
    refresh();
}

QWidget* EWayPicker::buildFilters()
{
    auto* w = new QWidget(panel());
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 4);
    h->setSpacing(10);
    m_search = new QLineEdit(w);
    m_search->setPlaceholderText(QStringLiteral("Search by transaction, customers, invoice #..."));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, &EWayPicker::refresh);
    m_type = new QComboBox(w);
    m_type->addItem(QStringLiteral("Sales"), QStringLiteral("sales"));
    const int year = QDate::currentDate().year();
    // arg() fills both %1 marks with the one number: 2026 gives "01-01-2026  ->  31-12-2026".
    auto* range = roleLabel(QStringLiteral("01-01-%1  ->  31-12-%1").arg(year), "muted", w);
    h->addWidget(m_search, 1);
    h->addWidget(m_type);
    h->addWidget(range);
    return w;
}

QWidget* EWayPicker::buildFooter()
{
    auto* w = new QWidget(panel());
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 6, 0, 0);
    m_pager = new Pager(w);
    m_pager->setPage(1, 1);
    h->addWidget(m_pager);
    h->addWidget(roleLabel(QStringLiteral("Rows per page"), "muted", w));
    auto* perPage = new QComboBox(w);
    perPage->addItem(QStringLiteral("10"));
    h->addWidget(perPage);
    h->addStretch(1);
    m_generate = new QPushButton(QStringLiteral("Generate E-Way Bill"), w);
    m_generate->setProperty("variant", "primary");
    connect(m_generate, &QPushButton::clicked, this, [this] {
        // Searches all of m_rows, not just the listed ones, so a selected bill that the search
        // hides can still be generated.
        if (eway::indexOfInvoice(m_rows, m_selected) >= 0)
            Q_EMIT generateRequested(m_selected);
    });
    h->addWidget(m_generate);
    return w;
}

void EWayPicker::setRows(const QJsonArray& rows, bool loading)
{
    m_rows = rows;
    m_loading = loading;
    refresh();
}

// Recomputes the listed bills from m_rows and the search text. eligibleRows() returns positions in
// m_rows, so they must be used on that same array before it is replaced.
void EWayPicker::refresh()
{
    QJsonArray shown;
    for (int i : eway::eligibleRows(m_rows, m_search->text()))
        shown.append(m_rows.at(i));
    m_table->setLoading(m_loading, QStringLiteral("Loading bills..."));
    // While loading, the records set earlier stay in the model, and so listed() still returns
    // them.
    if (!m_loading)
        m_table->setRecords(shown);
    m_generate->setEnabled(eway::indexOfInvoice(m_rows, m_selected) >= 0);
}

void EWayPicker::openWith(const QString& number)
{
    // Signals are blocked so that clearing the search does not trigger refresh() before the
    // selection is settled; the call at the end does it once.
    m_search->blockSignals(true);
    m_search->clear();
    m_search->blockSignals(false);
    if (!number.isEmpty()) {
        // A given number is taken without a check. If no row carries it, refresh() leaves the
        // generate button disabled.
        m_selected = number;
    } else {
        const QList<int> eligible = eway::eligibleRows(m_rows, QString());
        bool kept = false;
        for (int i : eligible)
            kept = kept || m_rows.at(i).toObject().value(QLatin1String("invoiceNumber")).toString() == m_selected;
        // With bills A and B eligible, a selection of B is kept, while a selection that is no
        // longer eligible moves to A. With none eligible it becomes empty.
        if (!kept)
            m_selected = eligible.isEmpty() ? QString() : m_rows.at(eligible.first()).toObject().value(QLatin1String("invoiceNumber")).toString();
    }
    refresh();
    open();
}

// Updates only what depends on the selection, the button and the ticks; the list itself is not
// filtered again.
void EWayPicker::select(const QString& number)
{
    m_selected = number;
    m_generate->setEnabled(eway::indexOfInvoice(m_rows, m_selected) >= 0);
    m_table->refresh();
}

QStringList EWayPicker::listed() const
{
    QStringList out;
    for (const QJsonValue& v : m_table->model()->records())
        out << v.toObject().value(QLatin1String("invoiceNumber")).toString();
    return out;
}

} // namespace qv
