// Creating, editing and deleting one party.
#include "parties/CustomerDashboard.h"

#include "common/FormLayout.h"
#include "common/SideDrawer.h"
#include "parties/PartyForm.h"
#include "service/CustomersApi.h"

namespace qv {

void CustomerDashboard::openNew()
{
    closeMenu();
    m_form->reset();
    // With no edited id, save() creates a party instead of updating one.
    setEditing(std::nullopt);
    m_drawer->messageLine()->clear();
    m_drawer->open();
}

void CustomerDashboard::openEdit(int row)
{
    // menuRow() can be negative, and a reload can leave fewer rows than before.
    if (row < 0 || row >= records()->records().size())
        return;
    const customers::Party party = customers::Party::fromJson(recordAt(row));
    m_form->fill(party);
    closeMenu();
    m_drawer->messageLine()->clear();
    m_drawer->open();
    // From here on save() updates this party.
    setEditing(party.id);
}

void CustomerDashboard::save()
{
    // Ignores a second press while a request is under way, which could otherwise create the party
    // twice.
    if (isSaving())
        return;
    setErrorText(QString());
    m_drawer->messageLine()->clear();
    const QJsonObject body = m_form->body(m_labels.type);
    // The edited id alone chooses between update and create; the body is built the same way for
    // both.
    saveFrom(m_drawer, editingId() ? customers::updateCustomer(*editingId(), body) : customers::createCustomer(body));
}

void CustomerDashboard::askDelete(int row)
{
    if (row < 0 || row >= records()->records().size())
        return;
    const customers::Party party = customers::Party::fromJson(recordAt(row));
    deleteAfterQuestion(row, QStringLiteral("Delete \"") + party.fullName + QStringLiteral("\"?"), {&customers::deleteCustomer});
}

} // namespace qv
