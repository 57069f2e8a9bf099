// The customer directory: the parties of every account with their owner.
#include "admin/AdminDashboard.h"
#include "admin/AdminWidgets.h"

#include "common/Card.h"
#include "common/Pager.h"
#include "common/Pill.h"
#include "common/RecordDelegates.h"
#include "common/RecordTable.h"
#include "common/Styled.h"
#include "service/AdminApi.h"
#include "service/ApiError.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

namespace {

// Positions in the list given to setColumns() below. The delegates are attached by these numbers,
// so a column that is added or moved has to change in both places.
enum CustomerColumn { CustomerCol, OwnerCol, ContactCol, GstinCol, BalanceCol, TypeCol, CreatedCol };

} // namespace

// Builds the page without asking for data; chooseTab() loads the customers when the tab is first
// opened. The constructor puts the page into a scroll area.
QWidget* AdminDashboard::buildCustomersTab()
{
    auto* card = new Card(this);
    // Comes first, because it creates the search field, footer label and pager that footerRow(),
    // showFooter() and loadCustomers() use.
    QHBoxLayout* head = listHead(m_customers, card, QStringLiteral("Customer Directory"), QStringLiteral("All Customers"),
                                 QStringLiteral("Search customer, owner, company, GSTIN..."), &AdminDashboard::loadCustomers);
    card->body()->addLayout(head);
    m_customers.table = new RecordTable(card);
    // htmlColumn() cells are markup, so the GSTIN is escaped; a "<" in it would otherwise be read
    // as a tag.
    m_customers.table->setColumns(
        {htmlColumn(QStringLiteral("Customer"), &adminui::customerCell), htmlColumn(QStringLiteral("Owner"), &adminui::ownerCell),
         htmlColumn(QStringLiteral("Contact"), &adminui::contactCell, 160),
         htmlColumn(QStringLiteral("GSTIN"), [](const QJsonObject& c) { const QString g = c.value(QLatin1String("gstin")).toString(); return g.isEmpty() ? QStringLiteral("-") : g.toHtmlEscaped(); }, 170),
         htmlColumn(QStringLiteral("Balance"), &adminui::balanceCell, 120),
         TableColumn{QStringLiteral("Type"), QStringLiteral("partyType"), {}, Qt::AlignLeft | Qt::AlignVCenter, 112},
         htmlColumn(QStringLiteral("Created"), [](const QJsonObject& c) { return adminui::dateTimeHtml(c.value(QLatin1String("createdAt")), QStringLiteral("Not available")); }, 130)});
    // Every column but Type holds HTML and needs the rich text delegate. The view is the parent of
    // each delegate and deletes it.
    for (int c : {CustomerCol, OwnerCol, ContactCol, GstinCol, BalanceCol, CreatedCol})
        m_customers.table->setColumnDelegate(c, new RichTextDelegate(m_customers.table->view()));
    m_customers.table->setColumnDelegate(TypeCol, new PillDelegate([](const QJsonObject&) { return int(Pill::Tone::Info); }, m_customers.table->view()));
    m_customers.table->setEmptyText(QStringLiteral("No customers found."));
    m_customers.table->setHeightFitsRows(true);
    card->body()->addWidget(m_customers.table);
    card->body()->addLayout(footerRow(m_customers));
    showFooter(m_customers, QStringLiteral("Customers"));

    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 8, 8);
    column->addWidget(card);
    column->addStretch(1);
    return page;
}

// Asks for the page and search text held in m_customers, so callers set the page first. Starting a
// load also clears the error line, which all tabs share.
void AdminDashboard::loadCustomers()
{
    m_customers.loading = true;
    setErrorText(QString());
    m_customers.table->setLoading(true, QStringLiteral("Loading customers..."));
    m_customers.latest.run(
        this, admin::listAdminCustomers(m_customers.page, kPageSize, m_customers.search->text()),
        [this](const QJsonObject& answer) {
            // Has to run before the table and footer are filled, since both read the rows, page
            // and total that it stores.
            applyPage(m_customers, answer, "customers");
            m_customers.loading = false;
            m_customers.table->setLoading(false);
            m_customers.table->setRecords(m_customers.rows);
            showFooter(m_customers, QStringLiteral("Customers"));
        },
        [this](const ApiError& error) {
            // The rows and page number stay as they were. If no rows were ever loaded, choosing
            // the tab again repeats the request.
            m_customers.loading = false;
            m_customers.table->setLoading(false);
            setErrorText(error.message());
        });
}

} // namespace qv
