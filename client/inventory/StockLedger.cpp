#include "inventory/StockLedger.h"

#include "common/Card.h"
#include "common/Pager.h"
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
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace qv {

using namespace inventory;

namespace {

QString reasonOf(const QJsonObject& movement) { return movement.value(QLatin1String("reason")).toString(); }

} // namespace

StockLedger::StockLedger(const ViewContext& context, QWidget* parent)
    : WorkspaceView(context.auth, parent)
{
    frame()->setContent(buildPage());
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
    m_footer = new QWidget(page);
    auto* footer = new QHBoxLayout(m_footer);
    footer->setContentsMargins(0, 0, 0, 0);
    m_count = roleLabel(QString(), "muted", m_footer);
    m_count->setObjectName(QStringLiteral("stockLedgerCount"));
    footer->addWidget(m_count);
    footer->addStretch(1);
    m_pager = new Pager(m_footer);
    connect(m_pager, &Pager::previousRequested, this, [this] { goToPage(m_page - 1); });
    connect(m_pager, &Pager::nextRequested, this, [this] { goToPage(m_page + 1); });
    footer->addWidget(m_pager);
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
    m_search = new QLineEdit(tools);
    m_search->setObjectName(QStringLiteral("stockLedgerSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search product, barcode, reference..."));
    m_search->setClearButtonEnabled(true);
    m_search->setMaximumWidth(460);
    // The rows held are filtered at once; the service is asked when typing rests.
    m_searchDelay = new QTimer(this);
    m_searchDelay->setSingleShot(true);
    m_searchDelay->setInterval(kSearchDelayMs);
    connect(m_searchDelay, &QTimer::timeout, this, [this] {
        m_page = 1;
        load();
    });
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        showRows();
        m_searchDelay->start();
    });
    column->addWidget(m_search);
    auto* reasons = new QFrame(tools);
    reasons->setProperty("role", "tabBar");
    m_reasonRow = new QHBoxLayout(reasons);
    m_reasonRow->setContentsMargins(4, 4, 4, 4);
    m_reasonRow->setSpacing(4);
    column->addWidget(reasons, 0, Qt::AlignLeft);
    return tools;
}

QWidget* StockLedger::buildTable(QWidget* page)
{
    auto* card = new Card(page);
    m_placeholder = roleLabel(QString(), "muted", card);
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setMinimumHeight(56);
    card->body()->addWidget(m_placeholder);
    m_table = new RecordTable(card);
    const auto text = [](QString (*cell)(const QJsonObject&)) {
        return [cell](const QJsonObject& m, int role) -> QVariant { return role == Qt::DisplayRole ? QVariant(cell(m)) : QVariant(); };
    };
    m_table->setColumns({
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
    m_table->setColumnDelegate(ReasonColumn, new PillDelegate(PillDelegate::ColorsOf([](const QJsonObject& m) {
                                                                  const TagColors c = reasonColors(reasonOf(m));
                                                                  return std::pair(c.background, c.foreground);
                                                              }),
                                                              m_table));
    m_table->setRowHeights(RecordTable::RowHeights::Uniform);
    hugRows(m_table);
    card->body()->addWidget(m_table);
    return card;
}

void StockLedger::load()
{
    m_searchDelay->stop();
    m_loading = true;
    m_error->clear();
    m_refresh->setEnabled(false);
    showRows();
    const MovementQuery query{kLimit, (m_page - 1) * kLimit, m_reason.value_or(QString()), m_search->text()};
    m_latest.run(
        this, listStockMovements(query),
        [this](const QJsonObject& answer) {
            m_loading = false;
            m_refresh->setEnabled(true);
            m_movements = answer.value(QLatin1String("movements")).toArray();
            m_total = answer.contains(QLatin1String("total")) ? answer.value(QLatin1String("total")).toInt() : int(m_movements.size());
            QStringList reasons = answer.value(QLatin1String("reasons")).toVariant().toStringList();
            if (reasons.isEmpty())
                reasons = reasonOrder(m_movements);
            if (m_reason && !reasons.contains(*m_reason))
                reasons << *m_reason; // the choice stays offered while it finds nothing
            if (reasons != m_reasons) {
                m_reasons = reasons;
                rebuildReasonButtons();
            }
            showRows();
        },
        [this](const ApiError& error) {
            m_loading = false;
            m_refresh->setEnabled(true);
            m_error->showError(error.message());
            showRows();
        });
}

void StockLedger::rebuildReasonButtons()
{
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
        connect(button, &QPushButton::clicked, this, [this, choice] { chooseReason(choice); });
        m_reasonRow->addWidget(button);
        m_reasonButtons << button;
    }
}

void StockLedger::chooseReason(const std::optional<QString>& reason)
{
    m_reason = reason;
    for (int i = 0; i < m_reasonButtons.size(); ++i)
        setStyleProperty(m_reasonButtons.at(i), "active", m_choices.at(i) == reason);
    showRows();
    m_page = 1;
    load();
}

int StockLedger::totalPages() const { return std::max(1, (m_total + kLimit - 1) / kLimit); }

void StockLedger::goToPage(int page)
{
    const int target = std::clamp(page, 1, totalPages());
    if (target == m_page)
        return;
    m_page = target;
    load();
}

void StockLedger::showCounts()
{
    // "Movements 1–300 of 5,214": what this page holds of all that match.
    const int first = (m_page - 1) * kLimit + 1;
    const int last = first + int(m_movements.size()) - 1;
    const QLocale india(QLocale::English, QLocale::India);
    m_count->setText(m_movements.isEmpty() ? QString()
                                           : QStringLiteral("Movements %1–%2 of %3").arg(india.toString(first), india.toString(last), india.toString(m_total)));
    m_pager->setPage(m_page, totalPages());
    m_footer->setVisible(!m_movements.isEmpty() || m_page > 1);
}

void StockLedger::showRows()
{
    // While a filter's answer is on its way the rows held stay, filtered alike.
    m_shown = filterMovements(m_movements, m_reason, m_search->text());
    const bool empty = m_shown.isEmpty();
    const bool waiting = m_loading && empty;
    m_placeholder->setText(waiting ? QStringLiteral("Loading...") : QStringLiteral("No stock movements yet."));
    m_placeholder->setVisible(empty);
    m_table->setRecords(m_shown);
    m_table->setVisible(!empty);
    showCounts();
}

QString StockLedger::errorText() const { return m_error->errorText(); }

} // namespace qv
