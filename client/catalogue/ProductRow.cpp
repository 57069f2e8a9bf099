/*
 * Builds the widgets of a products list row from an item's JSON, in one of two column layouts. The
 * constructor calls the build helpers, which fill the label and button members while they make the
 * cells, and then hands the cells to placeCells for their widths. The header goes through the same
 * placeCells, which keeps the titles above their columns. Clicks leave the row as signals, so the
 * row itself changes no item. After construction, setMenuOpen and setBusy adjust the highlight and
 * the stock buttons.
 */
#include "catalogue/ProductRow.h"

#include "catalogue/ProductText.h"
#include "common/Pill.h"
#include "format/Format.h"
#include "parties/PartyText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qv {

namespace {

// Fixed because header and rows are separate layouts: if the last column followed its own content,
// the stretched columns before it would no longer line up.
constexpr int kCatalogueActions = 212;
// Stock columns: the name takes what is left; the others keep the width of their content.
const QList<int> kStockWidths{0, 52, 104, 108, 108, 100, 158};

// Makes a borderless container and returns its layout through `layout`. The widget owns that
// layout, and spacing depends on direction: 10 between items side by side, 2 between stacked
// lines.
QWidget* cell(QWidget* parent, QBoxLayout** layout, QBoxLayout::Direction direction)
{
    auto* w = new QWidget(parent);
    *layout = new QBoxLayout(direction, w);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(direction == QBoxLayout::LeftToRight ? 10 : 2);
    return w;
}

QLabel* text(const QString& value, const QString& style, QWidget* parent)
{
    auto* label = new QLabel(value, parent);
    // Item text is shown literally. QLabel's default format would render a name that contains
    // markup as rich text.
    label->setTextFormat(Qt::PlainText);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}

// Ends with a semicolon because buildQuantity appends a colour to it.
const QString kBold = QStringLiteral("font-weight: 700;");
const QString kSmall = QStringLiteral("color: #6B7280; font-size: 11px;");

} // namespace

// The helpers read m_item and m_view, so both are set before the body runs. `position` matters in
// the stock view alone, where it picks the avatar colour.
ProductRow::ProductRow(const QJsonObject& item, View view, int position, QWidget* parent)
    : QFrame(parent)
    , m_item(item)
    , m_view(view)
{
    setObjectName(QStringLiteral("productRow"));
    // The #productRow selector keeps the border and background on the row itself; without it they
    // would cascade to the child widgets. The menuOpen rule answers to the property that
    // setMenuOpen sets.
    setStyleSheet(QStringLiteral("#productRow { border-top: 1px solid #EEF0F5; background: transparent; }"
                                 "#productRow[menuOpen=\"true\"] { background: #F8FAFF; }"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(16, 10, 16, 10);
    if (view == View::Catalogue) {
        placeCells(h, {buildCatalogueName(), buildQuantity(true),
                       buildPrice("sellingPrice", &m_selling, &m_sellingCaption,
                                  catalogue::taxCaption(item.value(QLatin1String("taxRate")), catalogue::includesTax(item.value(QLatin1String("sellingPriceTaxMode"))))),
                       buildPrice("purchasePrice", &m_purchase, &m_purchaseCaption,
                                  catalogue::taxCaption(item.value(QLatin1String("taxRate")), catalogue::includesTax(item.value(QLatin1String("purchasePriceTaxMode"))))),
                       buildActions(QStringLiteral("Edit"), QStringLiteral("Clone"))},
                   view);
        // The catalogue row has no status or last change cell, so statusPill() and updatedLabel()
        // stay null in this view.
        return;
    }
    auto* statusCell = new QWidget(this);
    auto* sh = new QHBoxLayout(statusCell);
    sh->setContentsMargins(0, 0, 0, 0);
    const bool service = catalogue::isService(item);
    // Zero counts as low, as in stockSummary. For a service the result is unused, since the pill
    // checks `service` first.
    const bool low = catalogue::quantityOf(item) <= 0;
    auto* pill = service ? new Pill(QStringLiteral("Service"), Pill::Tone::Neutral, statusCell)
                         : new Pill(low ? QStringLiteral("Low Stock") : QStringLiteral("In Stock"), low ? Pill::Tone::Danger : Pill::Tone::Success, statusCell);
    pill->setObjectName(QStringLiteral("stockStatus"));
    pill->setDot(!service);
    m_status = pill;
    sh->addWidget(pill);
    sh->addStretch(1);
    m_updated = text(catalogue::lastUpdatedText(item), QString(), this);
    m_updated->setObjectName(QStringLiteral("lastUpdated"));
    const QJsonValue rate = item.value(QLatin1String("taxRate"));
    // Purchase comes before selling here, the reverse of the catalogue order, and must match the
    // titles in header(). The captions are fixed as well: purchase reads as inclusive and selling
    // as exclusive, whatever tax mode the item holds.
    placeCells(h, {buildStockName(position), buildQuantity(false), statusCell,
                   buildPrice("purchasePrice", &m_purchase, &m_purchaseCaption, catalogue::taxCaption(rate, true)),
                   buildPrice("sellingPrice", &m_selling, &m_sellingCaption, catalogue::taxCaption(rate, false)), m_updated,
                   buildActions(QStringLiteral("+ Stock In"), QStringLiteral("- Stock Out"))},
               view);
    // Must follow buildActions, because setBusy uses the buttons created there.
    if (service) {
        setBusy(false); // stays disabled: a service holds no stock
        for (QPushButton* b : {m_first, m_second})
            b->setToolTip(QStringLiteral("Services hold no stock."));
    }
}

// Shared by rows and header, so it must depend on the view and the cell order alone, not on what a
// cell contains. The list must not be empty, since the catalogue branch takes its last cell.
void ProductRow::placeCells(QHBoxLayout* layout, const QList<QWidget*>& cells, View view)
{
    if (view == View::Stock) {
        layout->setSpacing(10);
        for (qsizetype i = 0; i < cells.size(); ++i) {
            // A width of 0 marks the column that stretches. In a row 1000 wide, the fixed columns
            // take 630, the six gaps 60 and the margins 32, which leaves 278 for the name.
            const int width = kStockWidths.value(i);
            if (width > 0)
                cells[i]->setFixedWidth(width);
            else
                cells[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            layout->addWidget(cells[i], width > 0 ? 0 : 1);
        }
        return;
    }
    layout->setSpacing(12);
    // Shares of the space left beside the actions. In a row 1000 wide, margins take 32, gaps 48
    // and actions 212; the remaining 708 splits by 5:2:4:3 into about 253, 101, 202 and 152.
    const QList<int> stretch{5, 2, 4, 3};
    for (qsizetype i = 0; i + 1 < cells.size(); ++i) {
        // Ignored drops the cell's size hint, so a long name or price cannot widen its column and
        // push it out of line with the header.
        cells[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(cells[i], stretch.value(i, 1));
    }
    cells.last()->setFixedWidth(kCatalogueActions);
    layout->addWidget(cells.last(), 0);
}

QWidget* ProductRow::header(View view, QWidget* parent)
{
    auto* header = new QWidget(parent);
    auto* h = new QHBoxLayout(header);
    // The left and right margins equal those of a row; a difference would shift the titles against
    // the columns.
    h->setContentsMargins(16, 4, 16, 10);
    // One title per cell, in the order the constructor passes them. The empty catalogue title
    // holds the place of the actions column.
    const QStringList titles = view == View::Catalogue
                                   ? QStringList{"Item", "Qty", "Selling Price (Disc %)", "Purchase Price", ""}
                                   : QStringList{"Item", "Qty", "Status", "Purchase Price", "Sale Price", "Last Updated", "Action"};
    QList<QWidget*> cells;
    for (const QString& title : titles) {
        auto* label = new QLabel(title, header);
        label->setProperty("role", "muted");
        label->setStyleSheet(QStringLiteral("font-weight: 600;"));
        cells << label;
    }
    if (view == View::Stock)
        qobject_cast<QLabel*>(cells.last())->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeCells(h, cells, view);
    return header;
}

// Adds one label per preview line to the caller's layout and records it in m_preview, which stays
// empty when the item has no custom field to show.
void ProductRow::addPreview(QLayout* layout, QWidget* parent)
{
    for (const QString& line : catalogue::customFieldPreview(m_item)) {
        QLabel* label = text(line, kSmall, parent);
        label->setObjectName(QStringLiteral("customPreview"));
        layout->addWidget(label);
        m_preview << label;
    }
}

QWidget* ProductRow::buildCatalogueName()
{
    QBoxLayout* h = nullptr;
    QWidget* w = cell(this, &h, QBoxLayout::LeftToRight);
    auto* badge = new QLabel(QStringLiteral("1-"), w);
    badge->setObjectName(QStringLiteral("itemBadge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(30, 30);
    badge->setStyleSheet(QStringLiteral("background: #EEF2FF; color: #4338CA; border-radius: 15px; font-size: 11px; font-weight: 700;"));
    h->addWidget(badge, 0, Qt::AlignTop);
    QBoxLayout* v = nullptr;
    QWidget* texts = cell(w, &v, QBoxLayout::TopToBottom);
    const QString sku = m_item.value(QLatin1String("sku")).toString();
    // An item without a SKU still gets a prefix: "Bolt" reads "00000 - Bolt", while with SKU "A12"
    // it reads "A12 - Bolt".
    const QString name = (sku.isEmpty() ? QStringLiteral("00000") : sku) + QStringLiteral(" - ")
                         + m_item.value(QLatin1String("productName")).toString();
    m_name = text(name, kBold, texts);
    m_name->setObjectName(QStringLiteral("itemName"));
    m_name->setWordWrap(true);
    m_name->setToolTip(name);
    v->addWidget(m_name);
    v->addWidget(text(m_item.value(QLatin1String("itemType")).toString(), kSmall, texts));
    addPreview(v, texts);
    // Lets the text block shrink below its natural width, so the name wraps inside the column
    // beside the fixed badge.
    texts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    h->addWidget(texts, 1);
    return w;
}

QWidget* ProductRow::buildStockName(int position)
{
    QBoxLayout* h = nullptr;
    QWidget* w = cell(this, &h, QBoxLayout::LeftToRight);
    auto* avatar = new QLabel(catalogue::itemInitials(m_item), w);
    avatar->setObjectName(QStringLiteral("avatar"));
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(36, 36);
    avatar->setStyleSheet(QStringLiteral("background: %1; border-radius: 18px; color: #1F2937; font-weight: 700;")
                              .arg(parties::avatarColor(position).name()));
    h->addWidget(avatar, 0, Qt::AlignVCenter);
    QBoxLayout* v = nullptr;
    QWidget* texts = cell(w, &v, QBoxLayout::TopToBottom);
    // This stretch and the one after the preview centre the text vertically against the avatar.
    v->addStretch(1);
    const QString name = m_item.value(QLatin1String("productName")).toString();
    m_name = text(name, kBold, texts);
    m_name->setObjectName(QStringLiteral("itemName"));
    m_name->setWordWrap(true);
    m_name->setToolTip(name);
    v->addWidget(m_name);
    addPreview(v, texts);
    v->addStretch(1);
    texts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    h->addWidget(texts, 1);
    return w;
}

// `withUnit` also tells the views apart: true adds the unit for the catalogue, false colours a
// quantity of 0 or less red for the stock list. A service gets a dash with neither.
QWidget* ProductRow::buildQuantity(bool withUnit)
{
    QBoxLayout* h = nullptr;
    QWidget* w = cell(this, &h, QBoxLayout::LeftToRight);
    h->setSpacing(4);
    const QJsonValue quantity = m_item.value(QLatin1String("openingQuantity"));
    const bool service = catalogue::isService(m_item);
    m_quantity = text(service ? QStringLiteral("—") : toText(quantity), kBold, w);
    m_quantity->setObjectName(QStringLiteral("quantity"));
    if (service)
        m_quantity->setToolTip(QStringLiteral("Services hold no stock."));
    else if (!withUnit && catalogue::quantityOf(m_item) <= 0)
        m_quantity->setStyleSheet(kBold + QStringLiteral(" color: #DC2626;"));
    h->addWidget(m_quantity);
    if (withUnit && !service) {
        const QString unit = m_item.value(QLatin1String("primaryUnit")).toString();
        QLabel* unitLabel = text(unit.isEmpty() ? QStringLiteral("PCS") : unit, kSmall, w);
        unitLabel->setObjectName(QStringLiteral("unit"));
        h->addWidget(unitLabel);
    }
    h->addStretch(1);
    return w;
}

// `value` and `caption` are addresses of the row's members, so one helper serves both prices. The
// labels belong to the returned cell.
QWidget* ProductRow::buildPrice(const char* field, QLabel** value, QLabel** caption, const QString& captionText)
{
    QBoxLayout* v = nullptr;
    QWidget* w = cell(this, &v, QBoxLayout::TopToBottom);
    *value = text(formatRupees(m_item.value(QLatin1String(field))), kBold, w);
    *caption = text(captionText, kSmall, w);
    v->addStretch(1);
    v->addWidget(*value);
    v->addWidget(*caption);
    v->addStretch(1);
    return w;
}

QWidget* ProductRow::buildActions(const QString& first, const QString& second)
{
    QBoxLayout* h = nullptr;
    QWidget* w = cell(this, &h, QBoxLayout::LeftToRight);
    h->setSpacing(6);
    h->addStretch(1);
    m_first = new QPushButton(first, w);
    m_second = new QPushButton(second, w);
    m_first->setObjectName(QStringLiteral("rowFirstAction"));
    m_second->setObjectName(QStringLiteral("rowSecondAction"));
    // The stock buttons stand one above the other, so that the name keeps its room.
    QBoxLayout* pair = h;
    // `pair` is the horizontal layout itself in the catalogue, so the buttons sit side by side. In
    // the stock view it is a nested vertical layout, owned by `h` once added.
    if (m_view == View::Stock) {
        pair = new QVBoxLayout;
        pair->setSpacing(4);
        h->addLayout(pair);
    }
    for (QPushButton* b : {m_first, m_second}) {
        b->setProperty("variant", "secondary");
        b->setStyleSheet(QStringLiteral("padding: 5px 10px;"));
        pair->addWidget(b);
    }
    // The row reports clicks without saying what they mean; the receiver must know the view to
    // tell "Edit" from "+ Stock In".
    connect(m_first, &QPushButton::clicked, this, &ProductRow::firstClicked);
    connect(m_second, &QPushButton::clicked, this, &ProductRow::secondClicked);
    m_more = new QPushButton(QStringLiteral("•••"), w);
    m_more->setObjectName(QStringLiteral("rowMenuButton"));
    m_more->setAccessibleName(QStringLiteral("Actions for ") + m_item.value(QLatin1String("productName")).toString());
    m_more->setFixedWidth(52);
    connect(m_more, &QPushButton::clicked, this, &ProductRow::menuRequested);
    h->addWidget(m_more, 0, Qt::AlignVCenter);
    return w;
}

void ProductRow::setMenuOpen(bool open)
{
    setProperty("menuOpen", open);
    setProperty("class", open ? QStringLiteral("has-open-menu") : QString());
    // Qt does not re-evaluate property selectors when a dynamic property changes, so the style is
    // removed and applied again; without this the highlight would not follow the menu.
    style()->unpolish(this);
    style()->polish(this);
}

// Has no effect on a catalogue row, and leaves the menu button enabled in both views. Ending the
// busy state does not enable a service's buttons.
void ProductRow::setBusy(bool busy)
{
    if (m_view != View::Stock)
        return;
    const bool service = catalogue::isService(m_item);
    m_first->setEnabled(!busy && !service);
    m_second->setEnabled(!busy && !service);
}

} // namespace qv
