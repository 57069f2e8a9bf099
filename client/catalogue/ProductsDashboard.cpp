/*
 * Builds one set of widgets for both the catalogue and the stock view and switches between them by
 * showing and hiding, so that the loaded rows survive the switch. The constructor makes the page
 * first, then the drawer and the row menu, because applyScreenKey reaches into widgets that the
 * page and the menu steps create. The view follows the workspace's active screen: a change of
 * inputs runs applyScreenKey again, which sets the columns and fills the table through showRows.
 * Clicks on the widgets made here end in slots of the same class.
 */
#include "catalogue/ProductsDashboard.h"

#include "catalogue/BarcodeLabel.h"
#include "catalogue/MastersModal.h"
#include "catalogue/ProductForm.h"
#include "common/Card.h"
#include "common/Glyph.h"
#include "common/MetricCard.h"
#include "common/RecordTable.h"
#include "common/RowMenu.h"
#include "common/SideDrawer.h"
#include "common/Styled.h"
#include "shell/WorkspaceShell.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

namespace {

QWidget* tabBar(QWidget* parent, QHBoxLayout** layout)
{
    auto* bar = new QFrame(parent);
    bar->setProperty("role", "tabBar");
    *layout = new QHBoxLayout(bar);
    (*layout)->setContentsMargins(4, 4, 4, 4);
    (*layout)->setSpacing(4);
    return bar;
}

} // namespace

// The base gets the fetch as a function of page, page size and search text. The category filter is
// not among them, so it can only work on rows that are already loaded.
ProductsDashboard::ProductsDashboard(const ViewContext& context, QWidget* parent)
    : ListScreen(context, [](const PagedRecords::Query& q) { return items::listItems({q.page, q.pageSize, q.search}); },
                 PagedRecords::pagedAnswer(QStringLiteral("items")), kPageSize, parent)
{
    setFileChoosers(
        [](QWidget* p, const QString& proposed) {
            return QFileDialog::getSaveFileName(p, QStringLiteral("Export CSV"), proposed, QStringLiteral("CSV files (*.csv)"));
        },
        [](QWidget* p) {
            return QFileDialog::getOpenFileName(p, QStringLiteral("Import Excel/CSV"), QString(),
                                                QStringLiteral("Spreadsheets and CSV (*.csv *.xlsx *.xls)"));
        });
    // getText returns empty text on cancel, and also when the user confirms an empty field. The ok
    // flag tells the two apart: a cancel becomes no value, an empty entry becomes an empty string.
    m_prompt = [](QWidget* p, const QString& text, const QString& answer) -> std::optional<QString> {
        bool ok = false;
        const QString typed = QInputDialog::getText(p, QStringLiteral("Stock"), text, QLineEdit::Normal, answer, &ok);
        return ok ? std::optional<QString>(typed) : std::nullopt;
    };
    frame()->setContent(buildPage());
    buildDrawer();
    buildMenu();
    // The signal reports later changes of screen. The direct call after it sets up the screen that
    // is active now and gives the table its columns before the first load.
    connect(this, &ScreenView::inputsChanged, this, &ProductsDashboard::applyScreenKey);
    applyScreenKey();
    loadNames();
    load();
}

ProductsDashboard::~ProductsDashboard() = default;

void ProductsDashboard::setPrompt(Prompt prompt) { m_prompt = std::move(prompt); }

QWidget* ProductsDashboard::buildPage()
{
    auto* page = new QWidget;
    auto* column = pageColumn(page, 16);
    auto* titleRow = new QHBoxLayout;
    m_title = addHeading(titleRow, page);
    column->addLayout(titleRow);
    column->addWidget(buildTabs(page));
    column->addWidget(buildStockHead(page));
    // Has to run before the loop below, which moves buttons made in this step up to the title row.
    // Adding them to that layout also reparents them from the tools strip to the page.
    column->addWidget(buildTools(page));
    // The file and create buttons stand at the title's right, leaving the search line its width.
    for (QPushButton* b : {importButton(), exportButton(), m_create})
        titleRow->addWidget(b);
    column->addWidget(buildListCard(page));
    column->addWidget(makeFooter(page, &m_summary, true));
    column->addStretch(1);
    return page;
}

QWidget* ProductsDashboard::buildTabs(QWidget* page)
{
    auto* box = new QWidget(page);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* tabs = nullptr;
    m_catalogueTabs = tabBar(box, &tabs);
    for (const char* text : {"Items", "Categories", "Brands", "Price Lists", "Deleted"}) {
        // The size before the append is the new tab's index, so "Items" gets 0 and "Deleted" gets
        // 4. The lambda captures it by value, because each button must keep its own number after
        // the loop. selectTab and showCounts depend on this order.
        const int i = int(m_tabs.size());
        m_tabs << tabButton(QLatin1String(text), m_catalogueTabs);
        connect(m_tabs.last(), &QPushButton::clicked, this, [this, i] { selectTab(i); });
        tabs->addWidget(m_tabs.last());
    }
    tabs->addStretch(1);
    v->addWidget(m_catalogueTabs);
    QHBoxLayout* stock = nullptr;
    m_stockTabs = tabBar(box, &stock);
    QPushButton* warehouse = tabButton(QStringLiteral("Warehouse"), m_stockTabs);
    warehouse->setProperty("active", true);
    stock->addWidget(warehouse);
    stock->addWidget(tabButton(QStringLiteral("+ Warehouse"), m_stockTabs));
    stock->addStretch(1);
    v->addWidget(m_stockTabs);
    selectTab(0);
    return box;
}

QWidget* ProductsDashboard::buildStockHead(QWidget* page)
{
    m_stockHead = new QWidget(page);
    auto* v = new QVBoxLayout(m_stockHead);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(14);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    const QColor ink(0x37, 0x41, 0x51);
    m_bulkIn = new QPushButton(glyphIcon(QStringLiteral("plus"), ink, 16), QStringLiteral("Bulk Items Stock In"), m_stockHead);
    m_bulkIn->setObjectName(QStringLiteral("bulkStockIn"));
    m_bulkOut = new QPushButton(glyphIcon(QStringLiteral("minus"), ink, 16), QStringLiteral("Bulk Items Stock Out"), m_stockHead);
    m_bulkOut->setObjectName(QStringLiteral("bulkStockOut"));
    auto* manage = new QPushButton(glyphIcon(QStringLiteral("inventory"), ink, 18), QStringLiteral("Manage Warehouses"), m_stockHead);
    auto* lock = new QLabel(m_stockHead);
    lock->setObjectName(QStringLiteral("warehouseLock"));
    lock->setPixmap(glyphIcon(QStringLiteral("lock"), QColor(0x9C, 0xA3, 0xAF), 16).pixmap(16, 16));
    connect(m_bulkIn, &QPushButton::clicked, this, [this] { bulkStock(true); });
    connect(m_bulkOut, &QPushButton::clicked, this, [this] { bulkStock(false); });
    actions->addWidget(m_bulkIn);
    actions->addWidget(m_bulkOut);
    actions->addStretch(1);
    actions->addWidget(manage);
    actions->addWidget(lock);
    v->addLayout(actions);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    // showFigures writes to the cards by index, from 0 for low stock to 3 for the purchase value.
    // A card moved here has to move there as well.
    const std::pair<const char*, MetricCard::Tone> figures[] = {{"Low Stock", MetricCard::Tone::Red},
                                                                {"Positive Stock", MetricCard::Tone::Green},
                                                                {"Stock Value Sales Price", MetricCard::Tone::Blue},
                                                                {"Stock Value With Purchase Price", MetricCard::Tone::Amber}};
    for (const auto& [text, tone] : figures) {
        m_figures << new MetricCard(QLatin1String(text), QString(), tone, m_stockHead);
        // With the width ignored, the length of a caption no longer counts, and the equal stretch
        // shares the row evenly among the cards.
        m_figures.last()->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Long captions wrap and the figures stay whole in a narrow window.
        // Captions get two lines' room, so that the figures stay in line when one of them wraps.
        for (QLabel* l : m_figures.last()->findChildren<QLabel*>()) {
            l->setWordWrap(true);
            const QString role = l->property("role").toString();
            if (role == QLatin1String("metricValue"))
                l->setStyleSheet(QStringLiteral("font-size: 18px;"));
            if (role == QLatin1String("metricLabel")) {
                l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
                // A style sheet's font reaches a label only when it is polished, which otherwise
                // happens at the first show. Measured earlier, the label could report another
                // font's spacing. With a line spacing of 15 pixels the minimum height becomes 30.
                l->ensurePolished();
                l->setMinimumHeight(2 * l->fontMetrics().lineSpacing());
            }
        }
        cards->addWidget(m_figures.last(), 1);
    }
    v->addLayout(cards);
    return m_stockHead;
}

QWidget* ProductsDashboard::buildTools(QWidget* page)
{
    auto* tools = new QWidget(page);
    auto* h = new QHBoxLayout(tools);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    QLineEdit* search = makeSearch(tools, QStringLiteral("productSearch"));
    search->setMinimumWidth(180);
    h->addWidget(search, 1);
    m_selectCategory = new QPushButton(QStringLiteral("Select Category"), tools);
    m_filter = new QPushButton(glyphIcon(QStringLiteral("filter"), QColor(0x37, 0x41, 0x51), 18), QString(), tools);
    m_filter->setAccessibleName(QStringLiteral("Filter"));
    m_categoryBox = new QComboBox(tools);
    m_categoryBox->setObjectName(QStringLiteral("categoryFilter"));
    m_categoryBox->setMinimumContentsLength(14);
    // The width follows the 14 characters set above and not the longest entry, so refilling the
    // box for another page of items does not shift the tools beside it.
    m_categoryBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // activated fires only when the user picks an entry. showCategories refills the box and sets
    // its index from code, which with currentIndexChanged would come back here as a new filter.
    // The first entry carries an empty string and so clears the filter.
    connect(m_categoryBox, &QComboBox::activated, this, [this](int index) {
        setCategoryFilter(m_categoryBox->itemData(index).toString());
    });
    makeFileButtons(tools, QStringLiteral("Import Excel/CSV"), QStringLiteral("Export CSV"));
    connect(exportButton(), &QPushButton::clicked, this, &ProductsDashboard::exportCsv);
    m_create = new QPushButton(QStringLiteral("+ New Item"), tools);
    m_create->setProperty("variant", "primary");
    connect(m_create, &QPushButton::clicked, this, &ProductsDashboard::openNew);
    m_actions = new QPushButton(QStringLiteral("Actions"), tools);
    for (QWidget* w : std::initializer_list<QWidget*>{m_selectCategory, m_filter, m_categoryBox, m_actions})
        h->addWidget(w);
    return tools;
}

QWidget* ProductsDashboard::buildListCard(QWidget* page)
{
    auto* card = new Card(page);
    card->body()->setContentsMargins(0, 4, 0, 4);
    card->body()->setSpacing(0);
    makeMessageLines(card, card->body(), QMargins(16, 8, 16, 8));
    skipImportedButton()->setParent(card);
    auto* offer = new QHBoxLayout;
    offer->setContentsMargins(16, 0, 16, 8);
    offer->addWidget(skipImportedButton());
    offer->addStretch(1);
    card->body()->insertLayout(1, offer); // under the error line
    RecordTable* list = makeTable(card);
    list->setHeightFitsRows(true);
    list->view()->setAccessibleName(QStringLiteral("Items"));
    card->body()->addWidget(list);
    return card;
}

void ProductsDashboard::buildDrawer()
{
    m_drawer = new SideDrawer(frame()->overlayHost());
    m_drawer->setTitle(QStringLiteral("Basic Details"));
    m_form = new ProductForm;
    m_drawer->bodyLayout()->addWidget(m_form);
    m_drawer->bodyLayout()->addStretch(1);
    connect(m_drawer, &SideDrawer::saveRequested, this, &ProductsDashboard::save);
    // Closing the drawer drops the record being edited, so that the next save is not taken for a
    // change to it.
    connect(m_drawer, &SideDrawer::closed, this, [this] { setEditing(std::nullopt); });
    connect(m_form, &ProductForm::imageRefused, m_drawer, &SideDrawer::showError);
}

void ProductsDashboard::buildMenu()
{
    makeRowMenu(table()->parentWidget());
    m_menuEdit = addMenuEntry(QStringLiteral("Edit"));
    m_menuBarcode = addMenuEntry(QStringLiteral("Barcode"));
    m_menuDelete = addMenuEntry(QStringLiteral("Delete"), "danger");
    setMenuDeleteEntry(m_menuDelete);
    // Turns a slot that takes an item id into a click handler. The id is read when the click comes
    // and not when the menu is built, because one menu serves all the rows. With no row chosen the
    // click does nothing.
    const auto menuItem = [this](void (ProductsDashboard::*action)(qint64)) {
        return [this, action] {
            if (menuId())
                (this->*action)(*menuId());
        };
    };
    connect(m_menuEdit, &QPushButton::clicked, this, menuItem(&ProductsDashboard::openEdit));
    connect(m_menuBarcode, &QPushButton::clicked, this, menuItem(&ProductsDashboard::openBarcode));
    connect(m_menuDelete, &QPushButton::clicked, this, menuItem(&ProductsDashboard::askDelete));
}

void ProductsDashboard::applyScreenKey()
{
    // Any key other than "inventory" counts as "products", so the key is never empty and the first
    // call, while m_key still is, gets past the test below. Later calls with the same key stop
    // there, so other input changes neither rebuild the columns nor close an open menu.
    const QString key = activeScreen() == QLatin1String("inventory") ? activeScreen() : QStringLiteral("products");
    if (key == m_key)
        return;
    m_key = key;
    // Has to be set before setColumns and showRows, since both read it. Otherwise the table would
    // get the columns and the filter of the view being left.
    m_view = key == QLatin1String("inventory") ? View::Stock : View::Catalogue;
    const bool stock = m_view == View::Stock;
    closeMenu();
    m_title->setText(stock ? QStringLiteral("Inventory") : QStringLiteral("Products & Services"));
    searchField()->setPlaceholderText(stock ? QStringLiteral("Search Inventory") : QStringLiteral("Search products, category, description, barcode..."));
    m_catalogueTabs->setVisible(!stock);
    m_stockTabs->setVisible(stock);
    m_stockHead->setVisible(stock);
    for (QWidget* w : std::initializer_list<QWidget*>{m_selectCategory, m_filter, m_create})
        w->setVisible(!stock);
    m_categoryBox->setVisible(stock);
    m_actions->setVisible(stock);
    // The catalogue rows carry an Edit button of their own, so the menu offers Edit only in the
    // stock view, where they do not.
    m_menuEdit->setVisible(stock);
    setColumns();
    showRows(); // the same rows in the other view; nothing is loaded again
}

} // namespace qv
