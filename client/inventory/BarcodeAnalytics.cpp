/*
 * Fetches sales figures for a chosen number of days and shows them as five figure cards, three
 * product tables and a chart of billing hours. The first load and a change of period both go
 * through load(), whose callback showState fills the widgets from the answer and then sets what is
 * visible. Cards, tables and empty lines are matched to the answer by position, so the order in
 * which buildContent makes them must agree with the lists in showAnswer.
 */
#include "inventory/BarcodeAnalytics.h"

#include "common/Card.h"
#include "common/FormLayout.h"
#include "common/MetricCard.h"
#include "common/RecordTable.h"
#include "common/Styled.h"
#include "format/Format.h"
#include "inventory/InventoryText.h"
#include "inventory/InventoryWidgets.h"
#include "service/ApiError.h"
#include "service/InventoryApi.h"
#include "shell/WorkspaceShell.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace qv {

using namespace inventory;

// The share is clamped so that the fill cannot run past the track: 1.2 becomes 1 and -0.1 becomes
// 0.
PeakBarTrack::PeakBarTrack(double share, QWidget* parent)
    : QWidget(parent)
    , m_share(std::clamp(share, 0.0, 1.0))
{
    setMinimumWidth(60);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PeakBarTrack::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 10-pixel band centred in the height; at the hinted height of 12 it starts at y = 1.
    const QRectF track(0, (height() - 10) / 2.0, width(), 10);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe2, 0xe8, 0xf0));
    p.drawRoundedRect(track, 5, 5);
    if (m_share > 0) {
        p.setBrush(QColor(0x25, 0x63, 0xeb));
        // The fill is at least as wide as it is high, so its rounded ends keep their shape. On a
        // track 160 wide, a share of 0.5 gives 80, while 0.02 would give 3.2 and is widened to 10.
        p.drawRoundedRect(QRectF(track.left(), track.top(), std::max(track.height(), track.width() * m_share), track.height()), 5, 5);
    }
}

BarcodeAnalytics::BarcodeAnalytics(const ViewContext& context, QWidget* parent)
    : WorkspaceView(context.auth, parent)
{
    frame()->setContent(buildPage());
    load();
}

QWidget* BarcodeAnalytics::buildPage()
{
    auto* page = new QWidget;
    auto* column = pageColumn(page, 14);
    m_periods = new PeriodButtons(QStringLiteral("Last "));
    connect(m_periods, &PeriodButtons::periodChosen, this, &BarcodeAnalytics::setPeriod);
    column->addWidget(pageHeader(QStringLiteral("Barcode Analytics"),
                                 QStringLiteral("Most sold products, peak billing hours, and slow-moving stock."), m_periods, page));
    m_error = new MessageLine(page);
    m_error->setObjectName(QStringLiteral("analyticsError"));
    column->addWidget(m_error);
    m_loadingLine = roleLabel(QStringLiteral("Loading analytics..."), "muted", page);
    column->addWidget(m_loadingLine);
    column->addWidget(buildContent(page));
    column->addStretch(1);
    return page;
}

// Moves a ready table into a new card, together with the line shown in its place when it is empty.
// Each call appends that line to m_emptyLabels, so the calls must come in the order of the tables
// in showAnswer.
Card* BarcodeAnalytics::listCard(const QString& title, const QString& empty, RecordTable* table, QLabel** emptyLabel)
{
    auto* card = new Card(m_content, title);
    table->setParent(card);
    *emptyLabel = emptyLine(empty, card);
    card->body()->addWidget(table);
    card->body()->addWidget(*emptyLabel);
    card->body()->addStretch(1);
    m_emptyLabels << *emptyLabel;
    return card;
}

QWidget* BarcodeAnalytics::buildContent(QWidget* page)
{
    m_content = new QWidget(page);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    m_figures = new FigureGrid(m_content);
    // showAnswer fills these cards by index, so a new label needs a value at the same place there.
    for (const char* label : {"Bills", "Revenue", "Items Sold", "Avg. Bill", "Busiest Day"})
        m_figures->add(QString::fromUtf8(label), MetricCard::Tone::Blue);
    column->addWidget(m_figures);

    const FigureColumn product{QStringLiteral("Product"), QStringLiteral("name")};
    // listCard must have somewhere to put the label. m_emptyLabels keeps the pointers, so this one
    // is overwritten and not read.
    QLabel* unused = nullptr;
    m_mostSold = figureTable({product, {QStringLiteral("Qty"), QStringLiteral("quantity"), Cell::Number},
                              {QStringLiteral("Revenue"), QStringLiteral("revenue"), Cell::Money}},
                             QString(), m_content);
    m_topByOrders = figureTable({product, {QStringLiteral("Bills"), QStringLiteral("orders"), Cell::Number},
                                 {QStringLiteral("Qty"), QStringLiteral("quantity"), Cell::Number}},
                                QString(), m_content);
    m_slowMoving = figureTable({product, {QStringLiteral("Sold"), QStringLiteral("sold"), Cell::Number}, {QStringLiteral("Stock"), QStringLiteral("stock"), Cell::Number}},
                               QString(), m_content);
    auto* grid = new QGridLayout;
    grid->setSpacing(18);
    grid->addWidget(listCard(QStringLiteral("Most Sold Products"), QStringLiteral("No sales in this period."), m_mostSold, &unused), 0, 0);
    grid->addWidget(listCard(QStringLiteral("Fastest Selling (most bills)"), QStringLiteral("No sales in this period."), m_topByOrders, &unused), 0, 1);

    auto* peak = new Card(m_content, QStringLiteral("Peak Billing Hours"));
    // Kept because showPeakHours puts new rows into this column for each answer.
    m_peakColumn = peak->body();
    m_peakEmpty = emptyLine(QStringLiteral("No bills in this period."), peak);
    m_peakColumn->addWidget(m_peakEmpty);
    m_peakColumn->addStretch(1);
    grid->addWidget(peak, 1, 0);
    grid->addWidget(listCard(QStringLiteral("Slow-moving Inventory"), QStringLiteral("No products yet."), m_slowMoving, &unused), 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    return m_content;
}

void BarcodeAnalytics::load() { m_request.run(this, getBarcodeAnalytics(m_days), m_error, [this] { showState(); }); }

void BarcodeAnalytics::setPeriod(int days)
{
    // The days are stored before load(), which reads them for the request. The buttons are set
    // too, since this public slot can be called without a click on them.
    m_days = days;
    m_periods->setPeriod(days);
    load();
}

void BarcodeAnalytics::showState()
{
    // ready() gives a null pointer when there is no answer to show; the widgets then keep their
    // values and the content is hidden below.
    if (const QJsonObject* answer = m_request.ready())
        showAnswer(*answer);
    m_loadingLine->setVisible(m_request.loading());
    m_content->setVisible(m_request.ready());
}

void BarcodeAnalytics::showAnswer(const QJsonObject& answer)
{
    const QJsonObject summary = answer.value(QLatin1String("summary")).toObject();
    // A null or missing busiestDay reads as an empty object, so the date can be looked up without
    // a check. If the text comes out empty, the card shows a dash.
    const QString busiest = toText(summary.value(QLatin1String("busiestDay")).toObject().value(QLatin1String("date")));
    const QList<QString> values{toText(summary.value(QLatin1String("invoices"))), formatRupeesWhole(summary.value(QLatin1String("revenue"))),
                                toText(summary.value(QLatin1String("itemsSold"))), formatRupeesWhole(summary.value(QLatin1String("avgBill"))),
                                busiest.isEmpty() ? QStringLiteral("—") : busiest};
    for (int i = 0; i < values.size(); ++i)
        m_figures->cards().at(i)->setValue(values.at(i));
    // Index 1 is Revenue in the label list of buildContent.
    m_figures->cards().at(1)->setHint(QStringLiteral("+ %1 GST").arg(formatRupeesWhole(summary.value(QLatin1String("gst")))));

    // Same order as the listCard calls, so index i picks the empty line that belongs to table i.
    // Either the table or its line is set visible, not both.
    const QList<QPair<RecordTable*, const char*>> lists{{m_mostSold, "mostSold"}, {m_topByOrders, "topByOrders"}, {m_slowMoving, "slowMoving"}};
    for (int i = 0; i < lists.size(); ++i) {
        const QJsonArray rows = answer.value(QLatin1String(lists.at(i).second)).toArray();
        lists.at(i).first->setRecords(rows);
        lists.at(i).first->setVisible(!rows.isEmpty());
        m_emptyLabels.at(i)->setVisible(rows.isEmpty());
    }
    showPeakHours(answer);
}

void BarcodeAnalytics::showPeakHours(const QJsonObject& answer)
{
    // The rows are rebuilt for each answer. Deleting the container also deletes its labels and
    // bars, so the list of pointers to them is cleared at once. On the first call the pointer is
    // null and the delete does nothing.
    delete m_peakRows;
    m_peakBars.clear();
    const QList<PeakBar> bars = peakBars(answer.value(QLatin1String("peakHours")).toArray());
    m_peakEmpty->setVisible(bars.isEmpty());
    m_peakRows = new QWidget(m_peakColumn->parentWidget());
    auto* rows = new QGridLayout(m_peakRows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setHorizontalSpacing(12);
    rows->setVerticalSpacing(8);
    for (int i = 0; i < bars.size(); ++i) {
        const QString label = hourLabel(bars.at(i).hour);
        auto* track = new PeakBarTrack(bars.at(i).share, m_peakRows);
        QLabel* hour = roleLabel(label, "fieldLabel", m_peakRows);
        hour->setMinimumWidth(52);
        rows->addWidget(hour, i, 0);
        rows->addWidget(track, i, 1);
        QLabel* count = roleLabel(bars.at(i).count, nullptr, m_peakRows);
        count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        count->setMinimumWidth(32);
        rows->addWidget(count, i, 2);
        m_peakBars.append({label, track});
    }
    rows->setColumnStretch(1, 1);
    // Inserted at a fixed index rather than appended, because the column ends in a stretch and the
    // rows belong above it.
    m_peakColumn->insertWidget(1, m_peakRows);
}

QString BarcodeAnalytics::errorText() const { return m_error->errorText(); }

} // namespace qv
