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

using CellText = QString (*)(const QJsonObject&);

// A column showing `text` of the record; numbers sit on the right.
TableColumn column(const QString& title, CellText text, bool number = false, int width = 0)
{
    return TableColumn{title, QString(),
                       [text](const QJsonObject& record, int role) -> QVariant {
                           return role == Qt::DisplayRole ? QVariant(text(record)) : QVariant();
                       },
                       number ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter, width};
}

QString supplierText(const QJsonObject& p) { return p.value(QLatin1String("supplierName")).toString(); }
QString itemsText(const QJsonObject& p) { return QString::number(purchases::lineCount(p)); }
QString totalText(const QJsonObject& p) { return formatRupees(p.value(QLatin1String("total"))); }
QString dueText(const QJsonObject& p) { return formatRupees(purchases::purchaseDue(p)); }
QString dueNameText(const QJsonObject& d) { return d.value(QLatin1String("name")).toString(); }
QString dueAmountText(const QJsonObject& d) { return formatRupees(d.value(QLatin1String("amount"))); }

} // namespace

PurchasesDashboard::PurchasesDashboard(const ViewContext& context, QWidget* parent)
    : WorkspaceView(context.auth, parent)
{
    frame()->setContent(buildPage());
    buildDrawer();
    showPurchases();
    showMessages();
    load();
}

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
    page->installEventFilter(this);
    return page;
}

bool PurchasesDashboard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched->isWidgetType()) {
        const bool wide = static_cast<QWidget*>(watched)->width() >= kSideBySideWidth;
        m_lists->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        m_lists->setAlignment(m_dues->parentWidget(), wide ? Qt::AlignTop : Qt::Alignment());
        m_lists->setStretch(0, wide ? 3 : 0);
        m_lists->setStretch(1, wide ? 2 : 0);
    }
    return WorkspaceView::eventFilter(watched, event);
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
    m_table = new RecordTable(card);
    m_table->setObjectName(QStringLiteral("recentPurchases"));
    m_table->setColumns({column(QStringLiteral("Date"), &purchases::purchaseDate, false, 110), column(QStringLiteral("Supplier"), &supplierText),
                         column(QStringLiteral("Items"), &itemsText, true, 70), column(QStringLiteral("Total"), &totalText, true, 130),
                         column(QStringLiteral("Due"), &dueText, true, 130), TableColumn{QString(), QString(), {}, Qt::AlignRight | Qt::AlignVCenter, 180}});
    ActionsDelegate* actions = m_table->setActions(ActionsColumn, {RowAction{QStringLiteral("edit"), QStringLiteral("Edit"), {}, {}},
                                                                   RowAction{QStringLiteral("delete"), QStringLiteral("Delete"), QStringLiteral("danger"),
                                                                             QStringLiteral("Deleting...")}});
    actions->setBusyTest([this](const QJsonObject& p, const QString& key) {
        return key == QLatin1String("delete") && m_deleting && *m_deleting == p.value(QLatin1String("id")).toInteger();
    });
    connect(m_table, &RecordTable::actionTriggered, this, [this](const QString& key, int row) {
        if (key == QLatin1String("edit"))
            openEdit(row);
        else if (key == QLatin1String("delete"))
            askDelete(row);
    });
    m_table->setEmptyText(QStringLiteral("No purchases yet."));
    m_table->setHeightFitsRows(true);
    card->body()->addWidget(m_table);
    return card;
}

QWidget* PurchasesDashboard::buildDues(QWidget* page)
{
    auto* card = new Card(page, QStringLiteral("Outstanding by Supplier"));
    m_dues = new RecordTable(card);
    m_dues->setObjectName(QStringLiteral("supplierDues"));
    m_dues->setColumns({column(QStringLiteral("Supplier"), &dueNameText), column(QStringLiteral("Outstanding"), &dueAmountText, true, 140)});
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
    connect(m_drawer, &Overlay::closed, this, &PurchasesDashboard::showMessages);
}

void PurchasesDashboard::load()
{
    m_loading = true;
    m_errorText.clear();
    showMessages();
    m_table->setLoading(true, QStringLiteral("Loading..."));
    m_latest.run(
        this, purchases::listPurchases(),
        [this](const QJsonObject& answer) {
            m_purchases = answer.value(QLatin1String("purchases")).toArray();
            m_loading = false;
            showPurchases();
        },
        [this](const ApiError& error) {
            m_errorText = error.message();
            m_loading = false;
            showPurchases();
            showMessages();
        });
}

void PurchasesDashboard::showPurchases()
{
    const QList<purchases::SupplierDue> dues = purchases::supplierDues(m_purchases);
    QJsonArray dueRows;
    for (const purchases::SupplierDue& d : dues)
        dueRows.append(QJsonObject{{QStringLiteral("name"), d.name}, {QStringLiteral("amount"), d.amount}});
    m_countCard->setValue(QString::number(m_purchases.size()));
    m_duesCard->setValue(formatRupees(purchases::totalDues(dues)));
    m_table->setLoading(m_loading, QStringLiteral("Loading..."));
    if (!m_loading)
        m_table->setRecords(m_purchases);
    m_dues->setRecords(dueRows);
}

// One error text: inside the drawer while it is open, else on the screen.
void PurchasesDashboard::showMessages()
{
    const bool inDrawer = m_drawer && m_drawer->isOpen();
    m_form->setError(inDrawer ? m_errorText : QString());
    m_error->setText(inDrawer ? QString() : m_errorText);
    m_error->setVisible(!m_error->text().isEmpty());
    m_success->setText(m_successText);
    m_success->setVisible(!m_successText.isEmpty());
}

void PurchasesDashboard::openNew()
{
    m_form->reset();
    m_editing.reset();
    m_drawer->setTexts(QStringLiteral("Purchase"), QStringLiteral("New Purchase"));
    m_form->setSaveText(QStringLiteral("Save & Receive Stock"));
    m_errorText.clear();
    m_errorFromForm = false;
    m_successText.clear();
    m_drawer->open();
    showMessages();
    m_form->supplierPicker()->field()->setFocus();
}

void PurchasesDashboard::openEdit(int row)
{
    if (row < 0 || row >= m_purchases.size())
        return;
    const QJsonObject purchase = m_purchases.at(row).toObject();
    m_form->fill(purchase);
    m_editing = purchase.value(QLatin1String("id")).toInteger();
    m_drawer->setTexts(QStringLiteral("Purchase"), QStringLiteral("Edit Purchase"));
    m_form->setSaveText(QStringLiteral("Save Changes"));
    m_errorText.clear();
    m_errorFromForm = false;
    m_successText.clear();
    m_drawer->open();
    showMessages();
    m_form->supplierPicker()->field()->setFocus();
}

void PurchasesDashboard::askDelete(int row)
{
    if (row < 0 || row >= m_purchases.size() || m_deleting)
        return;
    const QJsonObject purchase = m_purchases.at(row).toObject();
    const QString question = QStringLiteral("Delete the purchase from \"%1\" of %2 (%3)? The stock it brought in is taken back.")
                                 .arg(purchase.value(QLatin1String("supplierName")).toString(), formatRupees(purchase.value(QLatin1String("total"))),
                                      purchases::purchaseDate(purchase));
    confirmAction(this, question, [this, purchase] { deletePurchase(purchase); });
}

void PurchasesDashboard::deletePurchase(const QJsonObject& purchase)
{
    m_deleting = purchase.value(QLatin1String("id")).toInteger();
    m_errorText.clear();
    m_errorFromForm = false;
    m_successText.clear();
    showMessages();
    m_table->view()->viewport()->update();
    purchases::deletePurchase(*m_deleting)
        .then(this,
              [this](const QJsonObject&) {
                  m_deleting.reset();
                  m_successText = QStringLiteral("Purchase deleted and its stock taken back.");
                  showMessages();
                  load();
              })
        .onFailed(this, [this](const ApiError& error) {
            m_deleting.reset();
            m_errorText = error.message();
            showMessages();
            m_table->view()->viewport()->update();
        });
}

void PurchasesDashboard::formEdited()
{
    // A check of the form goes as soon as what it asked for is there; another problem waits for the
    // next save.
    if (!m_errorFromForm || m_saving)
        return;
    const QJsonObject body = m_form->body();
    if (purchases::formProblem(body.value(QLatin1String("supplierName")).toString(), body.value(QLatin1String("items")).toArray()) == m_errorText)
        return;
    m_errorText.clear();
    m_errorFromForm = false;
    showMessages();
}

void PurchasesDashboard::save()
{
    if (m_saving)
        return;
    const QJsonObject body = m_form->body();
    const QString problem = purchases::formProblem(body.value(QLatin1String("supplierName")).toString(), body.value(QLatin1String("items")).toArray());
    if (!problem.isEmpty()) {
        m_errorText = problem;
        m_errorFromForm = true;
        showMessages();
        return;
    }
    m_saving = true;
    m_errorText.clear();
    m_errorFromForm = false;
    m_form->setSaving(true);
    showMessages();
    const std::optional<qint64> editing = m_editing;
    (editing ? purchases::updatePurchase(*editing, body) : purchases::createPurchase(body))
        .then(this,
              [this, editing](const QJsonObject&) {
                  m_saving = false;
                  m_form->setSaving(false);
                  m_drawer->requestClose();
                  m_editing.reset();
                  m_successText = editing ? QStringLiteral("Purchase updated; stock and dues follow the change.")
                                          : QStringLiteral("Purchase recorded and stock updated.");
                  showMessages();
                  load();
              })
        .onFailed(this, [this](const ApiError& error) {
            m_saving = false;
            m_form->setSaving(false);
            m_errorText = error.message();
            showMessages();
        });
}

} // namespace qv
