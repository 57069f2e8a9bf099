/*
 * Shows stock movements page by page. A request is built from the page, the chosen reason and the
 * search text. Its answer goes through readMovements into the paged records, and the signals of
 * those records update the Refresh button and the reason buttons. showRows then filters the held
 * page by the same reason and text, fills the table and ends in showCounts. m_reason is the state
 * that requests, local filtering and button marking share, so it has to change before any of them
 * runs.
 */
#include "inventory/StockLedger.h"

#include "common/Card.h"
#include "common/FormLayout.h"
#include "common/RecordDelegates.h"
#include "common/RecordTable.h"
#include "common/Styled.h"
#include "inventory/InventoryText.h"
#include "inventory/InventoryWidgets.h"
#include "service/ApiError.h"
#include "service/InventoryApi.h"
#include "shell/WorkspaceShell.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qv {

using namespace inventory;

namespace {

// The raw reason as the service sends it, or an empty string when the field is absent or not a
// string. Both the label and the pill colours of a row start from it.
QString reasonOf(const QJsonObject& movement) { return movement.value(QLatin1String("reason")).toString(); }

// A page of movements: `total` counts every match (all on this page when the service does not say).
PagedRecords::Answer readMovements(const QJsonObject& answer)
{
    // A missing or malformed list becomes an empty page. The page count rounds up: 5214 matches
    // give (5214 + 299) / 300 = 18 pages, and 0 matches give 0, which max lifts to 1 so that page
    // 1 always exists.
    const QJsonArray movements = answer.value(QLatin1String("movements")).toArray();
    const int total = answer.contains(QLatin1String("total")) ? answer.value(QLatin1String("total")).toInt() : int(movements.size());
    return {movements, total, std::max(1, (total + StockLedger::kLimit - 1) / StockLedger::kLimit)};
}

} // namespace

StockLedger::StockLedger(const ViewContext& context, QWidget* parent)
    : ListScreen(
          context,
          [this](const PagedRecords::Query& q) {
              // Runs for each request, so it picks up the reason and search text of that moment.
              // Pages count from 1 but the service wants an offset: page 3 skips (3 - 1) * 300 =
              // 600 movements. No chosen reason is sent as an empty string.
              return listStockMovements(MovementQuery{kLimit, (q.page - 1) * kLimit, m_reason.value_or(QString()), searchField()->text()});
          },
          &readMovements, kLimit, parent)
{
    records()->setKeepRecordsOnFailure(true); // a failed reload keeps the movements shown
    // Builds the widgets that the handlers below and the first load() use, so it has to come
    // before them.
    frame()->setContent(buildPage());
    // Refresh stays disabled from start to end of a load. Both endings, loaded and loadFailed,
    // have to enable it again, or one failure would leave it dead.
    connect(records(), &PagedRecords::loadStarted, this, [this] { m_refresh->setEnabled(false); });
    connect(records(), &PagedRecords::loaded, this, [this] {
        m_refresh->setEnabled(true);
        takeReasons();
    });
    connect(records(), &PagedRecords::loadFailed, this, [this] { m_refresh->setEnabled(true); });
    // takeReasons() rebuilds only when the list of reasons changes, and that list starts out
    // empty. Without this call an account with no reasons would never get its "All" button.
    rebuildReasonButtons();
    load();
}

QWidget* StockLedger::buildPage()
{
    auto* page = new QWidget;
    auto* column = pageColumn(page, 14);
    m_refresh = new QPushButton(QStringLiteral("Refresh"));
    connect(m_refresh, &QPushButton::clicked, this, &StockLedger::load);
    column->addWidget(pageHeader(QStringLiteral("Stock Ledger"),
                                 QStringLiteral("Every stock change — sales, purchases, adjustments — with reason and reference."),
                                 m_refresh, page));
    m_error = new MessageLine(page);
    m_error->setObjectName(QStringLiteral("stockLedgerError"));
    column->addWidget(m_error);
    column->addWidget(buildTools(page));
    column->addWidget(buildTable(page));
    // makeFooter hands back the count label through m_count, which is why the label is adjusted
    // only afterwards.
    m_footer = makeFooter(page, &m_count, false);
    m_count->setProperty("role", "muted");
    m_count->setStyleSheet(QString());
    m_count->setObjectName(QStringLiteral("stockLedgerCount"));
    // Hidden until showCounts() finds movements or a page beyond the first.
    m_footer->hide();
    column->addWidget(m_footer);
    column->addStretch(1);
    return page;
}

QWidget* StockLedger::buildTools(QWidget* page)
{
    // The search over the reason buttons, so that a long row of reasons never crowds the field.
    auto* tools = new QWidget(page);
    auto* column = new QVBoxLayout(tools);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The rows held are filtered at once; the service is asked when typing rests.
    QLineEdit* search = makeSearch(tools, QStringLiteral("stockLedgerSearch"), kSearchDelayMs);
    search->setPlaceholderText(QStringLiteral("Search product, barcode, reference..."));
    search->setMaximumWidth(460);
    connect(search, &QLineEdit::textChanged, this, &StockLedger::showRows);
    column->addWidget(search);
    auto* reasons = new QFrame(tools);
    reasons->setProperty("role", "tabBar");
    // rebuildReasonButtons() later finds the parent for its buttons through this layout's
    // parentWidget(), so the layout has to stay installed on the frame.
    m_reasonRow = new QHBoxLayout(reasons);
    m_reasonRow->setContentsMargins(4, 4, 4, 4);
    m_reasonRow->setSpacing(4);
    column->addWidget(reasons, 0, Qt::AlignLeft);
    return tools;
}

QWidget* StockLedger::buildTable(QWidget* page)
{
    auto* card = new Card(page);
    // Shares the card with the table; showRows() makes exactly one of the two visible.
    m_placeholder = roleLabel(QString(), "muted", card);
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setMinimumHeight(56);
    card->body()->addWidget(m_placeholder);
    RecordTable* list = makeTable(card);
    // Turns a plain text function into a cell reader that answers the display role only. The
    // invalid QVariant for other roles leaves the view's defaults in force.
    const auto text = [](QString (*cell)(const QJsonObject&)) {
        return [cell](const QJsonObject& m, int role) -> QVariant { return role == Qt::DisplayRole ? QVariant(cell(m)) : QVariant(); };
    };
    // The order has to match the Column enum, because the pill delegate below is attached by
    // ReasonColumn.
    list->setColumns({
        TableColumn{QStringLiteral("Date"), QStringLiteral("createdAt"), text(&movementTime), Qt::AlignLeft | Qt::AlignVCenter, 180},
        TableColumn{QStringLiteral("Product"), QStringLiteral("productName"), text(&productText)},
        TableColumn{QStringLiteral("Reason"), QStringLiteral("reason"),
                    [](const QJsonObject& m, int role) -> QVariant { return role == Qt::DisplayRole ? QVariant(reasonLabel(reasonOf(m))) : QVariant(); },
                    Qt::AlignLeft | Qt::AlignVCenter, 140},
        TableColumn{QStringLiteral("Reference"), QStringLiteral("reference")},
        TableColumn{QStringLiteral("Change"), QStringLiteral("change"),
                    [](const QJsonObject& m, int role) -> QVariant {
                        const QJsonValue change = m.value(QLatin1String("change"));
                        if (role == Qt::DisplayRole)
                            return changeText(change);
                        if (role == Qt::ForegroundRole)
                            return changeColor(change);
                        if (role == Qt::FontRole) {
                            QFont font;
                            font.setWeight(QFont::DemiBold);
                            return font;
                        }
                        return {};
                    },
                    Qt::AlignRight | Qt::AlignVCenter, 90},
    });
    // The colours are looked up by the raw reason, not by the label shown, so rewording a label
    // does not change its pill.
    list->setColumnDelegate(ReasonColumn, new PillDelegate(PillDelegate::ColorsOf([](const QJsonObject& m) {
                                                                  const TagColors c = reasonColors(reasonOf(m));
                                                                  return std::pair(c.background, c.foreground);
                                                              }),
                                                              list));
    list->setRowHeights(RecordTable::RowHeights::Uniform);
    hugRows(list);
    card->body()->addWidget(list);
    return card;
}

void StockLedger::takeReasons()
{
    // An answer without "reasons" yields an empty list here, and the buttons then come from the
    // reasons found in the movements held.
    QStringList reasons = records()->lastAnswer().value(QLatin1String("reasons")).toVariant().toStringList();
    if (reasons.isEmpty())
        reasons = reasonOrder(movements());
    if (m_reason && !reasons.contains(*m_reason))
        reasons << *m_reason; // the choice stays offered while it finds nothing
    // Rebuilding deletes the buttons, so it is skipped while the list is the same. A mere change
    // of order counts as a difference.
    if (reasons != m_reasons) {
        m_reasons = reasons;
        rebuildReasonButtons();
    }
}

void StockLedger::rebuildReasonButtons()
{
    // m_reasonButtons and m_choices are emptied and refilled together, since chooseReason() pairs
    // them by index: entry 0 is "All", entry 1 the first reason.
    qDeleteAll(m_reasonButtons);
    m_reasonButtons.clear();
    m_choices = {std::nullopt};
    for (const QString& reason : std::as_const(m_reasons))
        m_choices << reason;
    for (const std::optional<QString>& choice : std::as_const(m_choices)) {
        auto* button = new QPushButton(choice ? reasonLabel(*choice) : QStringLiteral("All"), m_reasonRow->parentWidget());
        button->setProperty("variant", "tab");
        button->setProperty("active", choice == m_reason);
        button->setCursor(Qt::PointingHandCursor);
        // The choice is captured by value, so the handler does not depend on m_choices, which the
        // next rebuild replaces.
        connect(button, &QPushButton::clicked, this, [this, choice] { chooseReason(choice); });
        m_reasonRow->addWidget(button);
        m_reasonButtons << button;
    }
}

void StockLedger::chooseReason(const std::optional<QString>& reason)
{
    // Set first, because showRows() and the request made by load() both read it.
    m_reason = reason;
    for (int i = 0; i < m_reasonButtons.size(); ++i)
        setStyleProperty(m_reasonButtons.at(i), "active", m_choices.at(i) == reason);
    showRows();
    // The current page number belongs to the old filter and may lie past the end of the new one:
    // page 9 means nothing to a reason with 40 movements.
    records()->setPage(1);
    load();
}

void StockLedger::showCounts()
{
    ListScreen::showCounts();
    // "Movements 1–300 of 5,214": what this page holds of all that match.
    const int first = (page() - 1) * kLimit + 1;
    // Counts the movements held, not the rows left by the local filter. Page 18 of 5214 starts at
    // 17 * 300 + 1 = 5101 and holds 114, so it ends at 5214.
    const int last = first + int(movements().size()) - 1;
    const QLocale india(QLocale::English, QLocale::India);
    m_count->setText(movements().isEmpty() ? QString()
                                           : QStringLiteral("Movements %1–%2 of %3").arg(india.toString(first), india.toString(last), india.toString(total())));
    // An empty page beyond the first keeps its footer, though the count in it is blank.
    m_footer->setVisible(!movements().isEmpty() || page() > 1);
}

void StockLedger::showRows()
{
    // While a filter's answer is on its way the rows held stay, filtered alike.
    m_shown = filterMovements(movements(), m_reason, searchField()->text());
    const bool empty = m_shown.isEmpty();
    // "Loading..." appears only when there is nothing to show; rows that survive the filter stay
    // visible during a load. The other text also covers a filter that matches nothing.
    const bool waiting = isLoading() && empty;
    m_placeholder->setText(waiting ? QStringLiteral("Loading...") : QStringLiteral("No stock movements yet."));
    m_placeholder->setVisible(empty);
    table()->setRecords(m_shown);
    table()->setVisible(!empty);
    showCounts();
}

QString StockLedger::errorText() const { return m_error->errorText(); }

void StockLedger::setErrorText(const QString& text)
{
    // The message line itself holds the error, and errorText() reads it back from there; an empty
    // text means no error.
    if (text.isEmpty())
        m_error->clear();
    else
        m_error->showError(text);
}

} // namespace qv
