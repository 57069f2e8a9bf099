// Creating, editing and deleting one party.
#include "parties/CustomerDashboard.h"

#include "common/FormLayout.h"
#include "common/ModalDialog.h"
#include "common/SideDrawer.h"
#include "parties/PartyForm.h"
#include "service/CustomersApi.h"

namespace qv {

namespace {
// A missing id, or one that is not a whole number, gives 0.
qint64 idOf(const QJsonObject& party) { return party.value(QLatin1String("id")).toInteger(); }
} // namespace

void CustomerDashboard::openNew()
{
    closeMenu();
    m_form->reset();
    // With no id here the next save() creates; one left from an earlier edit would make it update
    // that party with the new entries.
    m_editing.reset();
    m_drawer->messageLine()->clear();
    m_drawer->open();
}

void CustomerDashboard::openEdit(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const QJsonObject party = m_rows.at(row).toObject();
    m_form->fill(party);
    closeMenu();
    m_drawer->messageLine()->clear();
    m_drawer->open();
    m_editing = idOf(party);
}

void CustomerDashboard::save()
{
    // Drops a second call while a request is running, which could otherwise create the same party
    // twice.
    if (m_saving)
        return;
    setSaving(true);
    setErrorText(QString());
    m_drawer->messageLine()->clear();
    const QJsonObject body = m_form->body(m_labels.type);
    // The answer handler uses this copy, since openNew() or openEdit() may change m_editing before
    // the answer comes.
    const std::optional<qint64> editing = m_editing;
    QFuture<QJsonObject> request = editing ? customers::updateCustomer(*editing, body) : customers::createCustomer(body);
    request
        .then(this,
              [this, editing](const QJsonObject&) {
                  setSaving(false);
                  if (!editing)
                      m_page = 1;
                  m_drawer->requestClose();
                  m_editing.reset();
                  load();
              })
        .onFailed(this, [this](const ApiError& error) {
            // The form and m_editing stay as they are, so the user can correct the entry and save
            // again as the same create or update.
            setSaving(false);
            m_drawer->showError(error.message());
        });
}

void CustomerDashboard::askDelete(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const QJsonObject party = m_rows.at(row).toObject();
    const QString question = QStringLiteral("Delete \"") + party.value(QLatin1String("fullName")).toString() + QStringLiteral("\"?");
    // The party is captured by value, not by row, because the row number could mean another party
    // if the list reloads while the question is open.
    confirmAction(this, question, [this, party] { deleteParty(party); });
}

void CustomerDashboard::deleteParty(const QJsonObject& party)
{
    m_deleting = idOf(party);
    setErrorText(QString());
    placeMenu();
    customers::deleteCustomer(*m_deleting)
        .then(this,
              [this](const QJsonObject&) {
                  m_deleting.reset();
                  closeMenu();
                  // m_rows still counts the deleted party here, so size 1 means the page is now
                  // empty. On page 3 with one row this goes to page 2; on page 1 it reloads in
                  // place.
                  if (m_rows.size() == 1 && m_page > 1)
                      goToPage(m_page - 1);
                  else
                      load();
              })
        .onFailed(this, [this](const ApiError& error) {
            m_deleting.reset();
            placeMenu();
            setErrorText(error.message());
        });
}

} // namespace qv
