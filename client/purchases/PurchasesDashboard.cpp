/*
 * Shows the purchases list with the dues worked out from it, and drives the drawer in which a
 * purchase is entered or corrected. showRows() fills the cards and both tables from the same
 * loaded records. Row actions go through runAction() to openEdit() or askDelete(). openNew() and
 * openEdit() prepare the form and the editing id, which save() later reads to choose between
 * create and update. A successful save loads the list again. Error and success texts are kept in
 * members, and showMessages() decides where they appear.
 */
#include "purchases/PurchasesDashboard.h"

#include "billing/EditorPickers.h"
#include "common/Card.h"
#include "common/MetricCard.h"
#include "common/ModalDialog.h"
#include "common/RecordDelegates.h"
#include "common/RecordTable.h"
#include "common/Styled.h"
#include "format/Format.h"
#include "purchases/PurchaseForm.h"
#include "purchases/PurchaseRules.h"
#include "sales/RegisterOverlays.h"
#include "service/ApiError.h"
#include "service/PurchasesApi.h"
#include "shell/WorkspaceShell.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

namespace {

using purchases::Purchase;
using CellText = QString (*)(const Purchase&);

// A column showing `text` of the purchase; numbers sit on the right.
TableColumn column(const QString& title, CellText text, bool number = false, int width = 0)
{
    // The record is parsed again for each cell text asked for, so the `text` functions should stay
    // cheap. Other roles get an empty QVariant.
    return TableColumn{title, QString(),
                       [text](const QJsonObject& record, int role) -> QVariant {
                           return role == Qt::DisplayRole ? QVariant(text(Purchase::fromJson(record))) : QVariant();
                       },
                       number ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter, width};
}

// A column of the dues table, whose rows are made here.
TableColumn dueColumn(const QString& title, const QString& field, bool money, int width = 0)
{
    // The amount travels as a number and becomes rupee text only here, when the cell is shown.
    return TableColumn{title, QString(),
                       [field, money](const QJsonObject& due, int role) -> QVariant {
                           if (role != Qt::DisplayRole)
                               return {};
                           return money ? formatRupees(due.value(field)) : due.value(field).toString();
                       },
                       money ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter, width};
}

QString supplierText(const Purchase& p) { return p.supplierName; }
QString itemsText(const Purchase& p) { return QString::number(p.lines.size()); }
QString totalText(const Purchase& p) { return formatRupees(p.total); }
QString dueText(const Purchase& p) { return formatRupees(purchases::purchaseDue(p)); }

// Keys of the rows that showRows() makes for the dues table. buildDues() gives the same constants
// to its columns, so that writer and reader agree.
const QString kName = QStringLiteral("name");
const QString kAmount = QStringLiteral("amount");

} // namespace

// The fetch ignores its query and asks for the list without arguments. The order of the calls
// matters: showRows() writes to the cards and the dues table made by buildPage(), and
// showMessages() to the form made by buildDrawer(), both without null checks. load() comes last,
// when the widgets an answer updates exist.
PurchasesDashboard::PurchasesDashboard(const ViewContext& context, QWidget* parent)
    : ListScreen(context, [](const PagedRecords::Query&) { return purchases::listPurchases(); },
                 PagedRecords::wholeAnswer(QStringLiteral("purchases")), 0, parent)
{
    records()->setKeepRecordsOnFailure(true);
    frame()->setContent(buildPage());
    buildDrawer();
    showRows();
    showMessages();
    load();
}

QList<Purchase> PurchasesDashboard::purchases() const { return api::readRecords<Purchase>(records()->records()); }

QWidget* PurchasesDashboard::buildPage()
{
    auto* page = new QWidget;
    auto* column = pageColumn(page, 14);
    column->addWidget(buildHeader(page));
    m_error = roleLabel(QString(), "error", page);
    m_error->setObjectName(QStringLiteral("purchasesError"));
    m_success = roleLabel(QString(), "success", page);
    m_success->setObjectName(QStringLiteral("purchasesSuccess"));
    for (QLabel* line : {m_error, m_success}) {
        line->setWordWrap(true);
        column->addWidget(line);
    }
    auto* cards = new QHBoxLayout;
    cards->setSpacing(14);
    m_countCard = new MetricCard(QStringLiteral("Total Purchases"), {}, MetricCard::Tone::Blue, page);
    m_duesCard = new MetricCard(QStringLiteral("Supplier Dues"), {}, MetricCard::Tone::Red, page);
    cards->addWidget(m_countCard, 1);
    cards->addWidget(m_duesCard, 1);
    column->addLayout(cards);
    // The two lists side by side on a wide page, one above the other otherwise.
    m_lists = new QBoxLayout(QBoxLayout::TopToBottom);
    m_lists->setSpacing(14);
    m_lists->addWidget(buildRecent(page));
    m_lists->addWidget(buildDues(page));
    column->addLayout(m_lists);
    column->addStretch(1);
    // Installed at the end because eventFilter() uses m_lists and m_dues, which are set by the
    // lines above.
    page->installEventFilter(this);
    return page;
}

bool PurchasesDashboard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched->isWidgetType()) {
        // The layout follows the page's own width and not the window's: at 1199 the lists are
        // stacked, at 1200 they sit side by side.
        const bool wide = static_cast<QWidget*>(watched)->width() >= kSideBySideWidth;
        m_lists->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        // Side by side, the dues card keeps its own height at the top instead of being stretched
        // to the height of the longer list. Stacked, the empty alignment lets it fill the width
        // again.
        m_lists->setAlignment(m_dues->parentWidget(), wide ? Qt::AlignTop : Qt::Alignment());
        // Index 0 is the recent list and 1 the dues, in the order buildPage() added them. Side by
        // side they share the width 3 to 2; stacked, the stretch goes back to 0 so that it does
        // not divide the height.
        m_lists->setStretch(0, wide ? 3 : 0);
        m_lists->setStretch(1, wide ? 2 : 0);
    }
    return ListScreen::eventFilter(watched, event);
}

QWidget* PurchasesDashboard::buildHeader(QWidget* page)
{
    auto* header = new QWidget(page);
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(0, 0, 0, 0);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(roleLabel(QStringLiteral("Purchases"), "heading", header));
    titles->addWidget(roleLabel(QStringLiteral("Record supplier purchases — stock increases automatically."), "muted", header));
    h->addLayout(titles, 1);
    m_add = new QPushButton(QStringLiteral("+ New Purchase"), header);
    m_add->setProperty("variant", "primary");
    connect(m_add, &QPushButton::clicked, this, &PurchasesDashboard::openNew);
    h->addWidget(m_add, 0, Qt::AlignTop);
    return header;
}

QWidget* PurchasesDashboard::buildRecent(QWidget* page)
{
    auto* card = new Card(page, QStringLiteral("Recent Purchases"));
    RecordTable* recent = makeTable(card);
    recent->setObjectName(QStringLiteral("recentPurchases"));
    // The order must match PurchaseColumn, because the row buttons are placed by ActionsColumn
    // below. That last column has no title and no text function, as it holds only the buttons.
    recent->setColumns({column(QStringLiteral("Date"), &purchases::purchaseDate, false, 110), column(QStringLiteral("Supplier"), &supplierText),
                        column(QStringLiteral("Items"), &itemsText, true, 70), column(QStringLiteral("Total"), &totalText, true, 130),
                        column(QStringLiteral("Due"), &dueText, true, 130), TableColumn{QString(), QString(), {}, Qt::AlignRight | Qt::AlignVCenter, 180}});
    ActionsDelegate* actions = recent->setActions(ActionsColumn, {RowAction{QStringLiteral("edit"), QStringLiteral("Edit"), {}, {}},
                                                                  RowAction{QStringLiteral("delete"), QStringLiteral("Delete"), QStringLiteral("danger"),
                                                                            QStringLiteral("Deleting...")}});
    // Marks only the row whose purchase is being deleted, by comparing ids and not row numbers.
    // deletingId() is empty when no delete is running, so it is tested before it is read.
    actions->setBusyTest([this](const QJsonObject& p, const QString& key) {
        return key == QLatin1String("delete") && deletingId() && *deletingId() == Purchase::fromJson(p).id;
    });
    recent->setEmptyText(QStringLiteral("No purchases yet."));
    recent->setHeightFitsRows(true);
    card->body()->addWidget(recent);
    return card;
}

// The keys are those given to the row actions in buildRecent(); any other key does nothing.
void PurchasesDashboard::runAction(const QString& key, int row)
{
    if (key == QLatin1String("edit"))
        openEdit(row);
    else if (key == QLatin1String("delete"))
        askDelete(row);
}

QWidget* PurchasesDashboard::buildDues(QWidget* page)
{
    auto* card = new Card(page, QStringLiteral("Outstanding by Supplier"));
    m_dues = new RecordTable(card);
    m_dues->setObjectName(QStringLiteral("supplierDues"));
    m_dues->setColumns({dueColumn(QStringLiteral("Supplier"), kName, false), dueColumn(QStringLiteral("Outstanding"), kAmount, true, 140)});
    m_dues->setEmptyText(QStringLiteral("No supplier dues."));
    m_dues->setHeightFitsRows(true);
    card->body()->addWidget(m_dues);
    return card;
}

void PurchasesDashboard::buildDrawer()
{
    m_drawer = new EditorDrawer(frame()->overlayHost());
    m_drawer->setTexts(QStringLiteral("Purchase"), QStringLiteral("New Purchase"));
    m_form = new PurchaseForm;
    m_drawer->setBody(m_form);
    connect(m_form, &PurchaseForm::saveRequested, this, &PurchasesDashboard::save);
    connect(m_form, &PurchaseForm::edited, this, &PurchasesDashboard::formEdited);
    // An error shown in the drawer moves to the page when the drawer closes, since showMessages()
    // picks the place by whether it is open.
    connect(m_drawer, &Overlay::closed, this, &PurchasesDashboard::showMessages);
}

void PurchasesDashboard::loadStarting()
{
    showMessages();
    table()->setLoading(true, QStringLiteral("Loading..."));
}

void PurchasesDashboard::showRows()
{
    const QList<Purchase> list = purchases();
    // Both the dues card and the dues table come from this one result, so the card's total is the
    // sum of the rows shown. A supplier that was overpaid is left out and does not lower it.
    const QList<purchases::SupplierDue> dues = purchases::supplierDues(list);
    QJsonArray dueRows;
    for (const purchases::SupplierDue& d : dues)
        dueRows.append(QJsonObject{{kName, d.name}, {kAmount, d.amount}});
    m_countCard->setValue(QString::number(list.size()));
    m_duesCard->setValue(formatRupees(purchases::totalDues(dues)));
    // While a load is running the purchases table is not given records, but the cards and the dues
    // table are still filled from those held at that moment.
    table()->setLoading(isLoading(), QStringLiteral("Loading..."));
    if (!isLoading())
        table()->setRecords(records()->records());
    m_dues->setRecords(dueRows);
}

void PurchasesDashboard::setErrorText(const QString& text)
{
    m_errorText = text;
    // Only clearing resets the flag here. A new text leaves it as it is, which is why save() sets
    // it to false before sending: a service error must not count as a form check.
    if (text.isEmpty())
        m_errorFromForm = false;
    showMessages();
}

// One error text: inside the drawer while it is open, else on the screen.
void PurchasesDashboard::showMessages()
{
    const bool inDrawer = m_drawer && m_drawer->isOpen();
    // The place not in use is emptied, so the same error is never shown twice.
    m_form->setError(inDrawer ? m_errorText : QString());
    m_error->setText(inDrawer ? QString() : m_errorText);
    m_error->setVisible(!m_error->text().isEmpty());
    m_success->setText(m_successText);
    m_success->setVisible(!m_successText.isEmpty());
}

void PurchasesDashboard::openNew()
{
    m_form->reset();
    // With no editing id, save() creates a purchase instead of updating one.
    setEditing(std::nullopt);
    openDrawer(QStringLiteral("New Purchase"), QStringLiteral("Save & Receive Stock"));
}

void PurchasesDashboard::openDrawer(const QString& title, const QString& saveText)
{
    m_drawer->setTexts(QStringLiteral("Purchase"), title);
    m_form->setSaveText(saveText);
    m_errorText.clear();
    m_errorFromForm = false;
    m_successText.clear();
    // The drawer must be open before showMessages() runs, because that asks isOpen(). The texts
    // are cleared first, so that nothing from an earlier save or delete shows beside the new form.
    m_drawer->open();
    showMessages();
    m_form->supplierPicker()->field()->setFocus();
}

void PurchasesDashboard::openEdit(int row)
{
    // Ignores a row outside the current records, since recordAt() is called with it next.
    if (row < 0 || row >= records()->records().size())
        return;
    const Purchase purchase = Purchase::fromJson(recordAt(row));
    m_form->fill(purchase);
    // Kept for save(), which sends the form as an update of this id.
    setEditing(purchase.id);
    openDrawer(QStringLiteral("Edit Purchase"), QStringLiteral("Save Changes"));
}

void PurchasesDashboard::askDelete(int row)
{
    if (row < 0 || row >= records()->records().size())
        return;
    const Purchase purchase = Purchase::fromJson(recordAt(row));
    const QString question = QStringLiteral("Delete the purchase from \"%1\" of %2 (%3)? The stock it brought in is taken back.")
                                 .arg(purchase.supplierName, formatRupees(purchase.total), purchases::purchaseDate(purchase));
    // Hands over the delete call and two callbacks: one drops an earlier success text, the other
    // sets the new one and shows it.
    deleteAfterQuestion(row, question,
                        {&purchases::deletePurchase, [this] { m_successText.clear(); }, [this] {
                             m_successText = QStringLiteral("Purchase deleted and its stock taken back.");
                             showMessages();
                         }});
}

void PurchasesDashboard::formEdited()
{
    // A check of the form goes as soon as what it asked for is there; another problem waits for the
    // next save.
    if (!m_errorFromForm || isSaving())
        return;
    const Purchase body = m_form->purchase();
    // Suppose the error is "Select or enter a supplier.": typing a quantity leaves the same
    // problem, so the text stays. Once a supplier is entered the result is empty or the message
    // about items, and the old text goes.
    if (purchases::formProblem(body.supplierName, body.lines) == m_errorText)
        return;
    setErrorText(QString());
}

void PurchasesDashboard::save()
{
    // A second click while a request is running would otherwise record the purchase twice.
    if (isSaving())
        return;
    const Purchase body = m_form->purchase();
    const QString problem = purchases::formProblem(body.supplierName, body.lines);
    if (!problem.isEmpty()) {
        // Set directly and not through setErrorText(), which has no way to mark the text as a form
        // check. The flag lets formEdited() remove it later; nothing has been sent yet, so the
        // drawer stays open for correction.
        m_errorText = problem;
        m_errorFromForm = true;
        showMessages();
        return;
    }
    setSaving(true);
    m_errorText.clear();
    m_errorFromForm = false;
    m_form->setSaving(true);
    showMessages();
    // Copied before the request, because the success handler clears the editing id and only then
    // chooses its message. The copy also keeps the choice of message tied to the call that was
    // made.
    const std::optional<qint64> editing = editingId();
    (editing ? purchases::updatePurchase(*editing, body) : purchases::createPurchase(body))
        .then(this,
              [this, editing](const QJsonObject&) {
                  setSaving(false);
                  m_form->setSaving(false);
                  m_drawer->requestClose();
                  setEditing(std::nullopt);
                  m_successText = editing ? QStringLiteral("Purchase updated; stock and dues follow the change.")
                                          : QStringLiteral("Purchase recorded and stock updated.");
                  showMessages();
                  // Fetches the list again, so that the table, the count and the dues include the
                  // saved purchase.
                  load();
              })
        .onFailed(this, [this](const ApiError& error) {
            // The drawer, its entries and the editing id are left alone, so pressing save again
            // repeats the same create or update. The error is not marked as a form check, so
            // editing the form does not remove it; the next valid save or opening of the drawer
            // does.
            setSaving(false);
            m_form->setSaving(false);
            setErrorText(error.message());
        });
}

} // namespace qv
