// What the products screen shows: the table of either view, counts, stock figures, the row menu.
#include "catalogue/ProductText.h"
#include "catalogue/ProductsDashboard.h"

#include "common/MetricCard.h"
#include "common/Pill.h"
#include "common/RecordDelegates.h"
#include "common/RecordTable.h"
#include "common/SideDrawer.h"
#include "format/Format.h"
#include "parties/PartyText.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace qv {

using items::Item;

namespace {

const QString kServiceNote = QStringLiteral("Services hold no stock.");
const QColor kOutOfStock(0xdc, 0x26, 0x26);
const CellBadge kItemBadge{QStringLiteral("1-"), QColor(0xee, 0xf2, 0xff), QColor(0x43, 0x38, 0xca), 30};

// A price over its tax caption.
TableColumn priceColumn(const QString& title, std::function<std::pair<std::optional<double>, QString>(const Item&)> price)
{
    // The record is parsed anew for each cell request, so the column holds no item that could go
    // stale. The price function is captured by value because the column outlives this call. A
    // missing price is shown as zero rupees.
    return TableColumn{title, QString(), [price](const QJsonObject& r, int role) -> QVariant {
                           const auto [value, caption] = price(Item::fromJson(r));
                           if (role == Qt::DisplayRole)
                               return formatRupees(value.value_or(0));
                           if (role == LinesDelegate::LinesRole)
                               return QStringList{caption};
                           return {};
                       }};
}

// Serves both views. With withUnit, as in the catalogue, the unit follows the number; without it,
// as in the stock view, a stock of zero or less turns red instead. An item at 0 with no unit gets
// "PCS" in the catalogue and red in the stock view, where 0.5 would keep the normal colour. A
// service gets a dash and the note in both.
QVariant quantityCell(const Item& item, int role, bool withUnit)
{
    const bool service = item.isService();
    switch (role) {
    case Qt::DisplayRole:
        return service ? QStringLiteral("—") : toText(api::writeValue(item.openingQuantity));
    case Qt::ToolTipRole:
        return service ? QVariant(kServiceNote) : QVariant();
    case LinesDelegate::SuffixRole:
        return withUnit && !service ? QVariant(item.primaryUnit.isEmpty() ? QStringLiteral("PCS") : item.primaryUnit) : QVariant();
    case Qt::ForegroundRole:
        return !withUnit && !service && item.stock() <= 0 ? QVariant(kOutOfStock) : QVariant();
    default:
        return {};
    }
}

} // namespace

void ProductsDashboard::setColumns()
{
    const bool stock = m_view == View::Stock;
    RecordTable* list = table();
    // Both views share one table, and delegates are set by column index. A leftover one could draw
    // the wrong kind of cell: column 2 is the selling price in the catalogue but the status pill
    // in the stock view.
    list->clearDelegates();
    if (!stock) {
        TableColumn name{QStringLiteral("Item"), QString(), [](const QJsonObject& r, int role) -> QVariant {
                             const Item item = Item::fromJson(r);
                             // A product named Pen without a SKU reads "00000 - Pen".
                             const QString text = (item.sku.isEmpty() ? QStringLiteral("00000") : item.sku) + QStringLiteral(" - ") + item.productName;
                             switch (role) {
                             case Qt::DisplayRole:
                             case Qt::ToolTipRole:
                                 return text;
                             case LinesDelegate::BadgeRole:
                                 return QVariant::fromValue(kItemBadge);
                             case LinesDelegate::LinesRole:
                                 return QStringList{item.itemType} + catalogue::customFieldPreview(item);
                             default:
                                 return {};
                             }
                         }};
        TableColumn quantity{QStringLiteral("Qty"), QString(),
                             [](const QJsonObject& r, int role) { return quantityCell(Item::fromJson(r), role, true); },
                             Qt::AlignLeft | Qt::AlignVCenter, 110};
        // The caption follows the item's own tax mode for this price, so the selling and the
        // purchase price of one item can carry different captions.
        TableColumn selling = priceColumn(QStringLiteral("Selling Price (Disc %)"), [](const Item& i) {
            return std::pair(i.sellingPrice, catalogue::taxCaption(i.taxRate, catalogue::includesTax(i.sellingPriceTaxMode)));
        });
        TableColumn purchase = priceColumn(QStringLiteral("Purchase Price"), [](const Item& i) {
            return std::pair(i.purchasePrice, catalogue::taxCaption(i.taxRate, catalogue::includesTax(i.purchasePriceTaxMode)));
        });
        selling.width = 190;
        purchase.width = 150;
        // The order must match CatalogueColumn, because the delegates and the actions below are
        // placed by those indexes. The stock columns further down depend on StockColumn in the
        // same way, and there the purchase price comes before the selling price.
        list->setColumns({name, quantity, selling, purchase, TableColumn{QString(), QString(), {}, Qt::AlignRight | Qt::AlignVCenter, 212}});
        list->setColumnDelegate(ItemColumn, new LinesDelegate(LinesDelegate::MainLine::Wrap));
        for (int c : {QuantityColumn, SellingColumn, PurchaseColumn})
            list->setColumnDelegate(c, new LinesDelegate);
        ActionsDelegate* actions = list->setActions(ActionsColumn, {RowAction{QStringLiteral("edit"), QStringLiteral("Edit"), QStringLiteral("secondary"), {}},
                                                                    RowAction{QStringLiteral("clone"), QStringLiteral("Clone"), QStringLiteral("secondary"), {}},
                                                                    RowAction{QStringLiteral("menu"), QStringLiteral("•••"), QStringLiteral("menu"), {}}});
        actions->setAlignment(Qt::AlignRight);
        list->setEmptyText(QStringLiteral("No items found yet."));
        return;
    }
    TableColumn name{QStringLiteral("Item"), QString(), [this](const QJsonObject& r, int role) -> QVariant {
                         const Item item = Item::fromJson(r);
                         switch (role) {
                         case Qt::DisplayRole:
                         case Qt::ToolTipRole:
                             return item.productName;
                         case LinesDelegate::BadgeRole:
                             // The badge colour comes from the row's position and not from the
                             // item, so an item can change colour when it moves to another row.
                             return QVariant::fromValue(CellBadge{catalogue::itemInitials(item), parties::avatarColor(rowOf(item.id)),
                                                                  QColor(0x1f, 0x29, 0x37), 36});
                         case LinesDelegate::LinesRole:
                             return catalogue::customFieldPreview(item);
                         default:
                             return {};
                         }
                     }};
    TableColumn quantity{QStringLiteral("Qty"), QString(), [](const QJsonObject& r, int role) { return quantityCell(Item::fromJson(r), role, false); },
                         Qt::AlignLeft | Qt::AlignVCenter, 52};
    TableColumn status{QStringLiteral("Status"), QString(), [](const QJsonObject& r, int role) -> QVariant {
                           const Item item = Item::fromJson(r);
                           if (role != Qt::DisplayRole)
                               return {};
                           // Services are tested first, because one without a quantity would
                           // otherwise read "Low Stock". For goods, zero and below is low and
                           // anything above is in stock. The pill below tests in the same order,
                           // and the two must agree or the text and its colour would contradict
                           // each other.
                           if (item.isService())
                               return QStringLiteral("Service");
                           return item.stock() <= 0 ? QStringLiteral("Low Stock") : QStringLiteral("In Stock");
                       },
                       Qt::AlignLeft | Qt::AlignVCenter, 120};
    TableColumn updated{QStringLiteral("Last Updated"), QString(), [](const QJsonObject& r, int role) -> QVariant {
                            return role == Qt::DisplayRole ? QVariant(catalogue::lastUpdatedText(Item::fromJson(r))) : QVariant();
                        },
                        Qt::AlignLeft | Qt::AlignVCenter, 120};
    TableColumn actions{QStringLiteral("Action"), QString(), [](const QJsonObject& r, int role) -> QVariant {
                            return role == Qt::ToolTipRole && Item::fromJson(r).isService() ? QVariant(kServiceNote) : QVariant();
                        },
                        Qt::AlignRight | Qt::AlignVCenter, 176};
    TableColumn purchase = priceColumn(QStringLiteral("Purchase Price"), [](const Item& i) { return std::pair(i.purchasePrice, catalogue::taxCaption(i.taxRate, true)); });
    TableColumn selling = priceColumn(QStringLiteral("Sale Price"), [](const Item& i) { return std::pair(i.sellingPrice, catalogue::taxCaption(i.taxRate, false)); });
    purchase.width = 124;
    selling.width = 100;
    list->setColumns({name, quantity, status, purchase, selling, updated, actions});
    list->setColumnDelegate(StockItemColumn, new LinesDelegate(LinesDelegate::MainLine::Wrap));
    for (int c : {StockQuantityColumn, StockPurchaseColumn, StockSellingColumn})
        list->setColumnDelegate(c, new LinesDelegate);
    auto* pill = new PillDelegate(PillDelegate::ToneOf([](const QJsonObject& r) {
        const Item item = Item::fromJson(r);
        if (item.isService())
            return int(Pill::Tone::Neutral);
        return int(item.stock() <= 0 ? Pill::Tone::Danger : Pill::Tone::Success);
    }));
    pill->setDot([](const QJsonObject& r) { return !Item::fromJson(r).isService(); });
    list->setColumnDelegate(StatusColumn, pill);
    ActionsDelegate* buttons = list->setActions(StockActionsColumn,
                                                {RowAction{QStringLiteral("stockIn"), QStringLiteral("+ Stock In"), QStringLiteral("secondary"), {}},
                                                 RowAction{QStringLiteral("stockOut"), QStringLiteral("- Stock Out"), QStringLiteral("secondary"), {}},
                                                 RowAction{QStringLiteral("menu"), QStringLiteral("•••"), QStringLiteral("menu"), {}}});
    buttons->setAlignment(Qt::AlignRight);
    // The stock buttons wait while a change is on its way; a service has none to use.
    buttons->setDisabledTest([this](const QJsonObject& r, const QString& key) {
        // The menu button stays usable while a change is on its way. m_busy is read each time the
        // table asks and is not copied here, which is why setBusy has to refresh the table.
        return key != QLatin1String("menu") && (m_busy || Item::fromJson(r).isService());
    });
    list->setEmptyText(QStringLiteral("No inventory items found yet."));
}

void ProductsDashboard::runAction(const QString& key, int row)
{
    if (row < 0 || row >= table()->model()->rowCount())
        return;
    // The row counts what the table shows, so the record comes from the table's model and not from
    // records(). With a category chosen, row 0 of the table may be row 2 of the loaded page, and
    // the action would hit the wrong item. From here on the id stands for the item.
    const qint64 id = Item::fromJson(table()->model()->record(row)).id;
    if (key == QLatin1String("edit"))
        openEdit(id);
    else if (key == QLatin1String("clone"))
        openClone(id);
    else if (key == QLatin1String("stockIn"))
        stockChange(id, true);
    else if (key == QLatin1String("stockOut"))
        stockChange(id, false);
}

void ProductsDashboard::selectTab(int index)
{
    // "Categories" and "Brands" open their master list and leave the selected tab as it is.
    if (index == 1 || index == 2) {
        openMasters(index == 1 ? QStringLiteral("categories") : QStringLiteral("brands"),
                    index == 1 ? QStringLiteral("Categories") : QStringLiteral("Brands"));
        return;
    }
    m_tab = index;
    markTab(m_tabs, index);
}

void ProductsDashboard::loadStarting()
{
    // The rows on screen stay until the answer comes, so that typing does not make the list jump.
    table()->setLoading(true, loadingText());
}

QString ProductsDashboard::loadingText() const
{
    return m_view == View::Stock ? QStringLiteral("Loading inventory...") : QStringLiteral("Loading items...");
}

// Parses the whole loaded page on each call and leaves the category filter out. The figures and
// the category choices are built from this, so choosing a category does not shrink them.
QList<Item> ProductsDashboard::rows() const { return api::readRecords<Item>(records()->records()); }

QList<Item> ProductsDashboard::visibleRows() const
{
    return m_view == View::Stock ? catalogue::rowsInCategory(rows(), m_categoryFilter) : rows();
}

// Searches only the loaded rows. An id from another page gives no value, so a caller has to test
// the result.
std::optional<Item> ProductsDashboard::rowById(qint64 id) const
{
    const int row = rowOf(id);
    return row < 0 ? std::nullopt : std::optional<Item>(Item::fromJson(recordAt(row)));
}

void ProductsDashboard::showRows()
{
    closeMenu();
    // After a stock change the buttons stay locked until the stored quantities are here. This
    // method can also run during a load, for example on a change of view, while the old rows are
    // still on screen. The isLoading test keeps the lock in place for that time.
    if (m_busyUntilLoad && !isLoading()) {
        m_busyUntilLoad = false;
        setBusy(false);
    }
    table()->setLoading(isLoading(), loadingText());
    const bool filtered = m_view == View::Stock && !m_categoryFilter.isEmpty();
    // The table takes JSON records, so filtered items are written back to JSON, while an
    // unfiltered page goes in as it was loaded.
    table()->setRecords(filtered ? api::writeRecords(visibleRows()) : records()->records());
    if (records()->hasFailed())
        table()->setLoadFailed(); // a failed load is no proof of an empty list
    showCounts();
    showFigures();
    showCategories();
}

QString ProductsDashboard::listNote() const { return table()->placeholderText(); }

void ProductsDashboard::showCounts()
{
    ListScreen::showCounts();
    // The count comes from records() and not from the rows shown, so a category filter leaves it
    // unchanged. The first tab and the footer get the same text, and buildPage must have made
    // both.
    const QString count = QStringLiteral("Items ") + records()->countText();
    m_tabs[0]->setText(count);
    m_summary->setText(count);
}

void ProductsDashboard::showFigures()
{
    // Sums up the loaded page only, not the rows left by the filter. The indexes below follow the
    // order of the cards in buildStockHead.
    const catalogue::StockSummary s = catalogue::stockSummary(rows());
    m_figures[0]->setValue(catalogue::countFigure(s.lowCount, s.lowQuantity));
    m_figures[1]->setValue(catalogue::countFigure(s.positiveCount, s.positiveQuantity));
    m_figures[2]->setValue(formatRupees(s.saleValue));
    m_figures[3]->setValue(formatRupees(s.purchaseValue));
}

void ProductsDashboard::showCategories()
{
    // The choices come from the loaded page, so turning the page can lose the category in force;
    // it is then added at the end. With "Tea" and "Milk" on the page and "Rice" chosen, "Select
    // Category" is entry 0 and "Rice" is entry 3, which findData returns.
    QStringList choices = catalogue::categoryChoices(rows());
    if (!m_categoryFilter.isEmpty() && !choices.contains(m_categoryFilter))
        choices << m_categoryFilter; // the filter in force stays shown
    m_categoryBox->clear();
    m_categoryBox->addItem(QStringLiteral("Select Category"), QString());
    for (const QString& c : std::as_const(choices))
        m_categoryBox->addItem(c, c);
    // findData gives -1 when nothing matches, which would leave the box blank. The max turns that
    // into the first entry.
    m_categoryBox->setCurrentIndex(std::max(0, m_categoryBox->findData(m_categoryFilter)));
}

void ProductsDashboard::setCategoryFilter(const QString& category)
{
    if (category == m_categoryFilter)
        return;
    m_categoryFilter = category;
    // The query does not carry the category, so the filter only sifts loaded rows. On page 1
    // showing them again is enough, without a request. From page 3 the list first goes back to
    // page 1 and has to load it.
    if (page() != 1) {
        records()->setPage(1);
        load();
    } else {
        showRows();
    }
}

// A save locks the stock buttons too, since it shares m_busy with the stock changes.
void ProductsDashboard::setSaving(bool saving)
{
    ListScreen::setSaving(saving);
    setBusy(saving);
}

void ProductsDashboard::setBusy(bool busy)
{
    // Set before the refresh, because the stock buttons' disabled test reads it when the table is
    // drawn again. The drawer is marked as saving only while it is open, since a stock change made
    // from the list involves no form.
    m_busy = busy;
    m_drawer->setSaving(busy && m_drawer->isOpen());
    m_bulkIn->setEnabled(!busy);
    m_bulkOut->setEnabled(!busy);
    table()->refresh();
}

} // namespace qv
