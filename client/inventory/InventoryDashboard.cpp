/*
 * Shows the state of the stock on one page: seven figure cards, the dues cards, and tables of
 * top-selling and dead products. load() starts two separate fetches, one for the dashboard answer,
 * which arrives through showState and showAnswer, and one left to the dues cards. A single array
 * of labels and field names drives both the making of the figure cards and their filling, which
 * keeps the two in the same order.
 */
#include "inventory/InventoryDashboard.h"

#include "common/Card.h"
#include "common/FormLayout.h"
#include "common/MetricCard.h"
#include "common/RecordTable.h"
#include "common/Styled.h"
#include "format/Format.h"
#include "inventory/InventoryWidgets.h"
#include "payments/DuesCards.h"
#include "service/ApiError.h"
#include "service/InventoryApi.h"
#include "shell/WorkspaceShell.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

using namespace inventory;

namespace {

// The seven figures: label, field, money or not, tone.
struct Figure {
    const char* label;
    // Key of the value in the dashboard answer.
    const char* field;
    // True formats the value as whole rupees, false as plain text.
    bool money;
    MetricCard::Tone tone;
};
// The position in this array is also the card's index. Adding a figure takes one entry here, and
// moving an entry moves its card and value together.
constexpr Figure kFigures[] = {
    {"Total Products", "totalProducts", false, MetricCard::Tone::Blue},
    {"Stock Value", "stockValue", true, MetricCard::Tone::Blue},
    {"Low Stock Items", "lowStockItems", false, MetricCard::Tone::Amber},
    {"Out of Stock", "outOfStock", false, MetricCard::Tone::Red},
    {"Today's Sales", "todaySales", true, MetricCard::Tone::Green},
    {"Today's Profit", "todayProfit", true, MetricCard::Tone::Green},
    {"Today's Purchases", "todayPurchases", true, MetricCard::Tone::Green},
};

} // namespace

InventoryDashboard::InventoryDashboard(const ViewContext& context, QWidget* parent)
    : WorkspaceView(context.auth, parent)
{
    frame()->setContent(buildPage());
    load();
}

QWidget* InventoryDashboard::buildPage()
{
    auto* page = new QWidget;
    auto* column = pageColumn(page, 14);
    m_refresh = new QPushButton(QStringLiteral("Refresh"));
    connect(m_refresh, &QPushButton::clicked, this, &InventoryDashboard::load);
    column->addWidget(pageHeader(QStringLiteral("Inventory Dashboard"),
                                 QStringLiteral("Live stock health, today's movement, and product performance."), m_refresh, page));
    m_error = new MessageLine(page);
    m_error->setObjectName(QStringLiteral("inventoryError"));
    column->addWidget(m_error);
    m_loadingLine = roleLabel(QStringLiteral("Loading inventory..."), "muted", page);
    column->addWidget(m_loadingLine);
    column->addWidget(buildContent(page));
    column->addStretch(1);
    return page;
}

QWidget* InventoryDashboard::buildContent(QWidget* page)
{
    m_content = new QWidget(page);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    m_figures = new FigureGrid(m_content);
    for (const Figure& f : kFigures)
        m_figures->add(QString::fromUtf8(f.label), f.tone);
    column->addWidget(m_figures);
    // Sits inside the content, so it stays hidden until the dashboard answer is ready, even when
    // its own data arrives first.
    m_dues = new DuesCards(m_content);
    connect(m_dues, &DuesCards::openRequested, this, [this] { Q_EMIT navigate(QStringLiteral("payments")); });
    column->addWidget(m_dues);

    auto* lists = new QHBoxLayout;
    lists->setSpacing(18);
    // Makes a card with a table and its empty line, and stores both through the pointers given, so
    // that showAnswer can switch between them later.
    const auto listCard = [this](const QString& title, const QString& note, const QList<FigureColumn>& cols,
                                 const QString& empty, RecordTable** table, QLabel** emptyLabel) {
        auto* card = new Card(m_content, titleWithNote(title, note));
        *table = figureTable(cols, QString(), card);
        *emptyLabel = emptyLine(empty, card);
        card->body()->addWidget(*table);
        card->body()->addWidget(*emptyLabel);
        card->body()->addStretch(1);
        return card;
    };
    m_topCard = listCard(QStringLiteral("Top Selling Products"), QStringLiteral("(last 30 days)"),
                         {{QStringLiteral("Product"), QStringLiteral("name")}, {QStringLiteral("Qty Sold"), QStringLiteral("quantity"), Cell::Number}},
                         QStringLiteral("No sales in the last 30 days."), &m_topTable, &m_topEmpty);
    // No note yet: the number of days comes with the answer, and showAnswer then sets the title
    // again.
    m_deadCard = listCard(QStringLiteral("Dead Stock"), QString(),
                          {{QStringLiteral("Product"), QStringLiteral("name")}, {QStringLiteral("Stock"), QStringLiteral("stock"), Cell::Number}},
                          QStringLiteral("No dead stock. Everything is moving."), &m_deadTable, &m_deadEmpty);
    lists->addWidget(m_topCard, 1);
    lists->addWidget(m_deadCard, 1);
    column->addLayout(lists);
    return m_content;
}

void InventoryDashboard::load()
{
    m_request.run(this, getInventoryDashboard(), m_error, [this] { showState(); });
    // The dues cards fetch for themselves, so a refresh has to reach them separately. The Refresh
    // button follows m_request and does not wait for them.
    m_dues->load();
}

void InventoryDashboard::showState()
{
    // Filled before the visibility changes, so the content does not appear with old values.
    if (const QJsonObject* answer = m_request.ready())
        showAnswer(*answer);
    m_refresh->setEnabled(!m_request.loading());
    m_loadingLine->setVisible(m_request.loading());
    m_content->setVisible(m_request.ready());
}

void InventoryDashboard::showAnswer(const QJsonObject& answer)
{
    // The cards were added from kFigures in the same order, so index i means the same figure in
    // both. For example, stockValue goes through formatRupeesWhole and lowStockItems through
    // toText.
    for (int i = 0; i < int(std::size(kFigures)); ++i) {
        const QJsonValue value = answer.value(QLatin1String(kFigures[i].field));
        m_figures->cards().at(i)->setValue(kFigures[i].money ? formatRupeesWhole(value) : toText(value));
        // Sales are taxable values; the GST collected with them is not income.
        if (QLatin1String(kFigures[i].field) == QLatin1String("todaySales"))
            m_figures->cards().at(i)->setHint(QStringLiteral("+ %1 GST").arg(formatRupees(answer.value(QLatin1String("todayGst")))));
    }
    // A missing or non-array field reads as an empty array, so it brings up the empty line just as
    // a period without sales does.
    const QJsonArray top = answer.value(QLatin1String("topSelling")).toArray();
    m_topTable->setRecords(top);
    m_topTable->setVisible(!top.isEmpty());
    m_topEmpty->setVisible(top.isEmpty());

    const QJsonArray dead = answer.value(QLatin1String("deadStock")).toArray();
    // With deadStockDays at 60 the note reads "(no sales in 60 days)".
    m_deadCard->setTitle(titleWithNote(QStringLiteral("Dead Stock"),
                                       QStringLiteral("(no sales in %1 days)").arg(toText(answer.value(QLatin1String("deadStockDays"))))));
    m_deadTable->setRecords(dead);
    m_deadTable->setVisible(!dead.isEmpty());
    m_deadEmpty->setVisible(dead.isEmpty());
}

QString InventoryDashboard::errorText() const { return m_error->errorText(); }

} // namespace qv
