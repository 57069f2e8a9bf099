#pragma once
#include "billing/InvoiceGateway.h"
#include "rules/Totals.h"
#include "service/InvoicesApi.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace qv {

// The billing document store `invoice`: the one document being edited (eight groups), its local draft
// "invoice-studio-state" in the per-user settings and its exchange with the service. Lives for the whole
// run, used from the GUI thread. Answers are applied as they arrive (the last to arrive wins) and are
// dropped once the store is gone.
class InvoiceStore : public QObject {
    Q_OBJECT
public:
    static inline const QString kDraftKey = QStringLiteral("invoice-studio-state");

    // `gateway` is not owned and must outlive the requests it serves.
    explicit InvoiceStore(InvoiceGateway* gateway = nullptr, QObject* parent = nullptr);

    // The document and its groups; a reference holds until the document next changes.
    const invoices::Document& document() const { return m_doc; }
    QString documentType() const { return m_doc.documentType; }
    const invoices::Company& company() const { return m_doc.company; }
    const invoices::Client& client() const { return m_doc.client; }
    const invoices::Head& invoice() const { return m_doc.invoice; }
    const invoices::Payment& payment() const { return m_doc.payment; }
    const invoices::Signature& signature() const { return m_doc.signature; }
    QString notes() const { return m_doc.notes; }
    const QList<invoices::Line>& items() const { return m_doc.items; }
    QString syncStatus() const { return m_syncStatus; }
    // The document as JSON (what is saved and kept as the draft), with the e-way bill of a loaded document.
    QJsonObject snapshot() const;

    // Totals of the current document (rules/Totals.h), in rupees exact to the paisa.
    billing::DocumentTotals totals() const { return billing::computeTotals(snapshot()); }

    // Editing in place. None of these writes the local draft; call persist() where that is wanted.
    void setDocumentType(const QString& type);
    void edit(const std::function<void(invoices::Document&)>& change); // then signals changed()
    void setNotes(const QString& notes);
    void setItems(const QList<invoices::Line>& items);
    // Changes the line with this id, if there is one.
    void editLine(const QString& id, const std::function<void(invoices::Line&)>& change);

    // Lays a billing document over the store: record groups merged field by field, items replaced
    // whole, demonstration bank details scrubbed, its ewayBill (as the service keeps it) carried
    // along or dropped when it has none. Nothing happens for a value that is not an object.
    void applySnapshot(const QJsonValue& document);
    // Applies the local draft; a draft that is not valid JSON is removed.
    void loadLocal();
    // loadLocal, then lays the latest saved invoice over it ("ready"); "offline" on any failure.
    QFuture<void> initialize();
    // Writes the snapshot as the local draft.
    void persist();
    // Saves the document under its number; resolves with the answer ({ invoice }) and persists, or fails
    // ("offline") with the request's error. CreateOnly refuses (412) a number that is already stored.
    // A sales return is sent without its lines at quantity 0, and kept so once saved.
    QFuture<QJsonObject> saveRemote(SaveMode mode = SaveMode::Replace);
    // A new document of `kind` numbered after `previousNumber` (or the kind's first number).
    void prepareNewInvoice(const QString& previousNumber = {}, const QString& kind = QStringLiteral("invoice"));
    // A new draft copied from a stored document; `kind` defaults to the source's documentType.
    void duplicateInvoice(const QJsonValue& source, const QString& latestNumber = {}, const QString& kind = {});
    // A new note of `kind` ("credit-note", "debit-note") numbered after `latestNumber`, adjusting the
    // stored document `original` (a record: invoiceNumber, createdAt, payload): its buyer, seller
    // registration and place of supply, and for a credit note its lines at quantity 0 as a sales return.
    void prepareNote(const QJsonObject& original, const QString& latestNumber, const QString& kind);
    // The current note made to adjust `original` instead (the user typed or scanned its number): as
    // prepareNote, keeping the note's number, dates and status.
    void takeOriginal(const QJsonObject& original);
    // Fetches a stored document and makes it the current one; a failure changes nothing.
    QFuture<QJsonObject> loadInvoice(const QString& number);
    // Appends a blank line and returns its id.
    QString addItem();
    void removeItem(const QString& id);
    // Back to the sample document; removes the local draft.
    void resetInvoice();
    void resetLocalDraft();

Q_SIGNALS:
    void changed();
    void syncStatusChanged(const QString& status);

private:
    void changeDocument(const QJsonObject& document); // replaces the document whole
    void setSyncStatus(const QString& status);
    void removeDraft();

    InvoiceGateway* m_gateway = nullptr;
    invoices::Document m_doc;
    mutable std::optional<QJsonObject> m_json; // m_doc as JSON, until it changes
    QString m_syncStatus = QStringLiteral("idle");
};

} // namespace qv
