/*
 * Shows one service answer as a choice of stock reports. load() fetches the figures for m_days,
 * and FiguresRequest calls showReport() when the request starts and again when it ends.
 * chooseReport() ends in the same function, so the heading, the marked button and the body are
 * redrawn together from m_report, m_days and m_request. The page has to be built before the first
 * load, because showReport() uses its widgets at once.
 */
#include "inventory/InventoryReports.h"

#include "common/Card.h"
#include "common/FormLayout.h"
#include "common/Styled.h"
#include "inventory/InventoryText.h"
#include "inventory/InventoryWidgets.h"
#include "inventory/ReportBodies.h"
#include "service/ApiError.h"
#include "service/InventoryApi.h"
#include "shell/WorkspaceShell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

using namespace inventory;

InventoryReports::InventoryReports(const ViewContext& context, QWidget* parent)
    : WorkspaceView(context.auth, parent)
{
    frame()->setContent(buildPage());
    load();
}

QWidget* InventoryReports::buildPage()
{
    auto* page = new QWidget;
    auto* column = pageColumn(page, 14);
    // Made without a parent, since pageHeader() takes it into the header. It and m_days both start
    // at 30, so the marked button agrees with the first load.
    m_periods = new PeriodButtons(QString());
    connect(m_periods, &PeriodButtons::periodChosen, this, &InventoryReports::setPeriod);
    column->addWidget(pageHeader(QStringLiteral("Inventory Reports"), QStringLiteral("Stock, purchases, sales, profit and movement analysis."),
                                 m_periods, page));
    m_error = new MessageLine(page);
    m_error->setObjectName(QStringLiteral("inventoryReportsError"));
    column->addWidget(m_error);
    auto* split = new QHBoxLayout;
    split->setSpacing(18);
    split->addWidget(buildList(page), 0, Qt::AlignTop);
    split->addWidget(buildReport(page), 1, Qt::AlignTop);
    column->addLayout(split);
    column->addStretch(1);
    return page;
}

QWidget* InventoryReports::buildList(QWidget* page)
{
    auto* card = new Card(page);
    card->setFixedWidth(256);
    card->body()->setContentsMargins(8, 8, 8, 8);
    card->body()->setSpacing(2);
    for (const Report& r : reports()) {
        auto* button = new QPushButton(r.label, card);
        button->setProperty("variant", "tab");
        button->setStyleSheet(QStringLiteral("text-align: left;"));
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, key = r.key] { chooseReport(key); });
        card->body()->addWidget(button);
        m_reportButtons.append({r.key, button});
    }
    return card;
}

QWidget* InventoryReports::buildReport(QWidget* page)
{
    auto* card = new Card(page);
    m_reportColumn = card->body();
    m_heading = roleLabel(QString(), "subheading", card);
    // titleWithNote() returns HTML, so the heading is read as rich text and showReport() must
    // escape even a label without a note.
    m_heading->setTextFormat(Qt::RichText);
    m_reportColumn->addWidget(m_heading);
    m_loadingLine = roleLabel(QStringLiteral("Loading..."), "muted", card);
    m_reportColumn->addWidget(m_loadingLine);
    return card;
}

void InventoryReports::load() { m_request.run(this, getInventoryReports(m_days), m_error, [this] { showReport(); }); }

void InventoryReports::setPeriod(int days)
{
    // m_days changes before load(), which reads it for the request and for the heading drawn while
    // loading. Marking the button emits no signal, so a click does not come back here a second
    // time.
    m_days = days;
    m_periods->setPeriod(days);
    load();
}

void InventoryReports::chooseReport(const QString& key)
{
    m_report = key;
    showReport();
}

void InventoryReports::showReport()
{
    // A key that matches no report falls back to the first one; the marked button, heading and
    // body then follow chosen, not m_report.
    const Report* chosen = &reports().first();
    for (const Report& r : reports())
        if (r.key == m_report)
            chosen = &r;
    for (const auto& [key, button] : std::as_const(m_reportButtons))
        setStyleProperty(button, "active", key == chosen->key);
    m_heading->setText(chosen->forPeriod ? titleWithNote(chosen->label, periodNote(m_days)) : chosen->label.toHtmlEscaped());
    m_loadingLine->setVisible(m_request.loading());
    // Deleting the old body also takes it out of the column. m_body then stays null during a
    // request and after a failure, as ready() returns null in both cases.
    delete m_body;
    m_body = nullptr;
    if (const QJsonObject* answer = m_request.ready()) {
        m_body = reportBody(chosen->key, *answer, [this] { Q_EMIT navigate(QStringLiteral("stock-ledger")); }, m_reportColumn->parentWidget());
        m_reportColumn->addWidget(m_body);
    }
}

QPushButton* InventoryReports::reportButton(const QString& key) const
{
    for (const auto& [k, button] : m_reportButtons)
        if (k == key)
            return button;
    return nullptr;
}

QString InventoryReports::errorText() const { return m_error->errorText(); }

} // namespace qv
