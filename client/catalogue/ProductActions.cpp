// Creating, editing, cloning and deleting items; the label and master-list dialogs.
#include "catalogue/ProductsDashboard.h"

#include "catalogue/BarcodeLabel.h"
#include "catalogue/MastersModal.h"
#include "catalogue/ProductForm.h"
#include "catalogue/Sku.h"
#include "common/FormLayout.h"
#include "common/ModalDialog.h"
#include "common/SideDrawer.h"
#include "service/MastersApi.h"
#include "shell/WorkspaceShell.h"

#include <QLineEdit>

namespace qv {

using items::Item;

namespace {

// Carries out what the user asks of one item and keeps the form's category and brand suggestions
// current. New, edit and clone end in the same drawer and form, and the editing id set on the way
// tells save() whether to update or create. Edit and clone first read the whole record and open
// the drawer only once it has arrived. A successful save, or a change in a master list, leads back
// to loadNames(). Deleting and the barcode label work from the listed row instead.
QStringList namesOf(const QJsonObject& answer)
{
    QStringList names;
    for (const QJsonValue& entry : answer.value(QLatin1String("items")).toArray())
        names << entry.toObject().value(QLatin1String("name")).toString();
    return names;
}

} // namespace

// The two lists are read independently, so one can fail while the other is refreshed. Each is kept
// twice: in the form for the suggestions, and here so that save() can tell whether a typed name is
// new.
void ProductsDashboard::loadNames()
{
    // A failure leaves the suggestions as they were.
    masters::listEntries(QStringLiteral("categories")).then(this, [this](const QJsonObject& answer) {
        m_categoryNames = namesOf(answer);
        m_form->setCategoryNames(m_categoryNames);
    }).onFailed(this, [](const ApiError&) {});
    masters::listEntries(QStringLiteral("brands")).then(this, [this](const QJsonObject& answer) {
        m_brandNames = namesOf(answer);
        m_form->setBrandNames(m_brandNames);
    }).onFailed(this, [](const ApiError&) {});
}

void ProductsDashboard::openNew()
{
    closeMenu();
    // A record still being read for an edit or clone must not arrive after this: its callback
    // would fill the blank form and, for an edit, set the editing id, so that Add Item would
    // change that record.
    m_itemRead.cancel();
    m_form->reset();
    setEditing(std::nullopt);
    m_drawer->setSaveText(QStringLiteral("Add Item"));
    m_drawer->messageLine()->clear();
    m_drawer->open();
}

void ProductsDashboard::readWholeItem(qint64 id, std::function<void(const Item&)> then)
{
    // List rows carry no picture: the drawer is filled from the whole record.
    closeMenu();
    setErrorText(QString());
    // `then` runs only on success. After a failure nothing is filled or opened, and the message
    // goes to the dashboard.
    m_itemRead.run(
        this, items::getItem(id), [then](const QJsonObject& answer) { then(items::readItem(answer)); },
        [this](const ApiError& error) { setErrorText(error.message()); });
}

void ProductsDashboard::openEdit(qint64 id)
{
    readWholeItem(id, [this, id](const Item& item) {
        m_form->fill(item);
        m_form->setHeading(QStringLiteral("Edit Item"));
        setEditing(id);
        // Taken after fill() has cleared the touched marks, so it is the field's text and not a
        // number. save() compares with exactly this value.
        m_editingQuantity = m_form->body(QString()).value(QLatin1String("openingQuantity"));
        m_drawer->setSaveText(QStringLiteral("Save Changes"));
        m_drawer->messageLine()->clear();
        m_drawer->open();
    });
}

void ProductsDashboard::openClone(qint64 id)
{
    readWholeItem(id, [this](const Item& item) {
        m_form->fill(item, QStringLiteral(" Copy"));
        m_form->setHeading(QStringLiteral("Basic Details"));
        // Without an editing id save() creates an item, although the form was filled from an
        // existing one.
        setEditing(std::nullopt);
        m_drawer->setSaveText(QStringLiteral("Add Item"));
        m_drawer->messageLine()->clear();
        m_drawer->open();
    });
}

void ProductsDashboard::save()
{
    if (m_busy)
        return;
    setErrorText(QString());
    m_drawer->messageLine()->clear();
    QString sku = m_form->field(QStringLiteral("sku"))->text().trimmed();
    if (sku.isEmpty()) {
        sku = catalogue::generateSku(m_form->field(QStringLiteral("productName"))->text());
        // Written back to the field, so that another try after a failed save sends the same SKU
        // instead of generating a new one.
        m_form->field(QStringLiteral("sku"))->setText(sku);
    }
    QJsonObject body = m_form->body(sku);
    const std::optional<qint64> editing = editingId();
    // An edit that leaves the quantity as it was read does not send it: sales and purchases saved
    // since then have changed the stored one.
    if (editing && body.value(QLatin1String("openingQuantity")) == m_editingQuantity)
        body.remove(QStringLiteral("openingQuantity"));
    if (editing)
        body.insert(QStringLiteral("stockNote"), QStringLiteral("Edit")); // names a changed quantity in the stock ledger
    // Kept for its category and brand: by the time the answer comes, the form may hold something
    // else.
    const Item sent = Item::fromJson(body);
    saveFrom(
        m_drawer, editing ? items::updateItem(*editing, body) : items::createItem(body),
        [this, sent](const QJsonObject&) {
            addMissingName(QStringLiteral("categories"), sent.category, m_categoryNames);
            addMissingName(QStringLiteral("brands"), sent.brand, m_brandNames);
            loadNames();
        },
        [this](const ApiError& error) { setErrorText(error.message()); });
}

void ProductsDashboard::addMissingName(const QString& list, const QString& typed, const QStringList& known)
{
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return;
    // Case is ignored: "frames " typed beside a known "Frames" adds nothing.
    for (const QString& k : known)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return;
    // A refusal (a name added meanwhile, say) is of no concern here.
    masters::addEntry(list, name).then(this, [this](const QJsonObject&) { loadNames(); }).onFailed(this, [](const ApiError&) {});
}

void ProductsDashboard::askDelete(qint64 id)
{
    const std::optional<Item> item = rowById(id);
    if (!item)
        return;
    deleteAfterQuestion(rowOf(id), QStringLiteral("Delete \"") + item->productName + QStringLiteral("\"?"), {&items::deleteItem});
}

void ProductsDashboard::openBarcode(qint64 id)
{
    const std::optional<Item> item = rowById(id);
    closeMenu();
    if (!item)
        return;
    if (m_label)
        m_label->deleteLater();
    m_label = new BarcodeLabel(item->toJson(), this);
    // The lambda holds its own copy of the item, so the label does not depend on the rows staying
    // as they are.
    connect(m_label, &BarcodeLabel::saveBarcode, this, [this, item = *item](const QString& code) { saveBarcode(item, code); });
    connect(m_label, &BarcodeLabel::closeRequested, this, [this] {
        if (m_label)
            m_label->deleteLater();
    });
    m_label->show();
}

void ProductsDashboard::saveBarcode(const Item& item, const QString& code)
{
    // The label may be closed or replaced before the answer comes. This guarded pointer is then
    // null, whereas m_label could already be another item's label.
    QPointer<BarcodeLabel> dialog = m_label;
    setErrorText(QString());
    // Only the barcode: the row's other fields (its quantity above all) may be out of date.
    items::updateItem(item.id, {{QStringLiteral("barcode"), code}})
        .then(this,
              [this, dialog](const QJsonObject&) {
                  if (dialog)
                      dialog->deleteLater();
                  load();
              })
        .onFailed(this, [this, dialog](const ApiError& error) {
            if (dialog)
                dialog->showError(error.message());
            setErrorText(error.message());
        });
}

void ProductsDashboard::openMasters(const QString& resource, const QString& title)
{
    if (m_masters)
        m_masters->deleteLater();
    m_masters = new MastersModal(resource, title, frame()->overlayHost());
    // Connected to loadNames() so that entries changed in the dialog reach the suggestions while
    // it is still open.
    connect(m_masters, &MastersModal::changed, this, &ProductsDashboard::loadNames);
    connect(m_masters, &MastersModal::closed, m_masters, &QObject::deleteLater);
    m_masters->open();
    m_masters->raise();
}

} // namespace qv
