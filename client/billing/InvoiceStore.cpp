/*
 * Holds the one billing document in memory, lays drafts and service answers over it, and turns it
 * into JSON for the local draft and for saving. Code that changes m_doc must drop or replace the
 * cached JSON in m_json before it signals changed(), because listeners may ask for snapshot() or
 * totals() at once. Plain edits stop there, while preparing, duplicating, loading and saving a
 * document also write the draft. Service calls return futures whose continuations run in the
 * store's context and move the sync status along, and without a gateway they fail at once.
 */
#include "billing/InvoiceStore.h"

#include "billing/InvoiceGateway.h"
#include "billing/SampleDocument.h"
#include "format/Format.h"
#include "rules/BankDetails.h"
#include "rules/DocumentKinds.h"
#include "rules/Lines.h"
#include "rules/Notes.h"
#include "rules/Numbering.h"

#include <QDate>
#include <QJsonDocument>
#include <QPromise>
#include <QSettings>

#include "service/ApiError.h"

namespace qv {

namespace {

const QString kIdle = QStringLiteral("idle");
const QString kReady = QStringLiteral("ready");
const QString kSaving = QStringLiteral("saving");
const QString kSaved = QStringLiteral("saved");
const QString kOffline = QStringLiteral("offline");
const QString kRequestFailed = QStringLiteral("Request failed");
const ApiError kNoService(QStringLiteral("No service configured"));

// Fourteen days after the issue date: 20 March gives 3 April. Text that is not an ISO date gives
// an empty string, since an invalid QDate stays invalid through both calls.
QString dueDateFrom(const QString& issueDate)
{
    return QDate::fromString(issueDate, Qt::ISODate).addDays(14).toString(Qt::ISODate);
}

// `base` with every field `over` came with laid over it.
template <typename R>
R overlaid(const R& base, const R& over)
{
    // Merging the JSON as read, rather than the struct's fields, tells a missing field from an
    // empty one. With a base of name "A" and phone "1", an `over` holding only an empty phone
    // keeps the name and clears the phone.
    QJsonObject merged = base.toJson();
    for (auto it = over.asRead.begin(); it != over.asRead.end(); ++it)
        merged.insert(it.key(), it.value());
    return R::fromJson(merged);
}

// Whether the document came with the group `name` (an object, if an empty one).
bool cameWith(const invoices::Document& document, const char* name) { return document.asRead.value(QLatin1String(name)).isObject(); }

// The scrubbing works on JSON, and reading its result back fills asRead, which is what overlaid()
// merges from.
invoices::Payment scrubbed(const invoices::Payment& payment) { return invoices::Payment::fromJson(billing::scrubSampleBankDetails(payment.toJson())); }

// A future that has already failed, so a caller without a gateway handles the error the same way
// as a failed request. The promise must be finished before it goes out of scope, or its destructor
// would cancel the future.
template<typename T>
QFuture<T> failed(const ApiError& error)
{
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    promise.setException(error);
    promise.finish();
    return future;
}

// The stored record's payload; undefined when the answer carries none.
QJsonValue storedPayload(const QJsonObject& answer)
{
    // A missing or mistyped level reads as an empty object, so no check is needed here;
    // applySnapshot() ignores the undefined value that comes out.
    return answer.value(QLatin1String("invoice")).toObject().value(QLatin1String("payload"));
}

} // namespace

// Starts from the sample document without reading the draft or calling the service; initialize()
// does both.
InvoiceStore::InvoiceStore(InvoiceGateway* gateway, QObject* parent)
    : QObject(parent)
    , m_gateway(gateway)
    , m_doc(invoices::Document::fromJson(billing::sampleDocument()))
{
}

QJsonObject InvoiceStore::snapshot() const
{
    // Built on first demand and kept until the next change. A write to m_doc that leaves m_json
    // set would let the old document be saved and written as the draft.
    if (!m_json)
        m_json = m_doc.toJson();
    return *m_json;
}

// The given JSON becomes the cache as it stands. Nothing is signalled here, so callers emit
// changed() themselves, and a caller that alters m_doc afterwards must reset m_json again.
void InvoiceStore::changeDocument(const QJsonObject& document)
{
    m_doc = invoices::Document::fromJson(document);
    m_json = document;
}

// --- editing -------------------------------------------------------------------------------------

void InvoiceStore::setDocumentType(const QString& type)
{
    edit([&](invoices::Document& d) { d.documentType = type; });
}

// The cache is dropped between the change and the signal, so a listener that reads snapshot() or
// totals() sees the new document. The signal goes out even when `change` altered nothing.
void InvoiceStore::edit(const std::function<void(invoices::Document&)>& change)
{
    change(m_doc);
    m_json.reset();
    Q_EMIT changed();
}

void InvoiceStore::setNotes(const QString& notes)
{
    edit([&](invoices::Document& d) { d.notes = notes; });
}

void InvoiceStore::setItems(const QList<invoices::Line>& items)
{
    edit([&](invoices::Document& d) { d.items = items; });
}

// An unknown id alters no line but still signals changed().
void InvoiceStore::editLine(const QString& id, const std::function<void(invoices::Line&)>& change)
{
    edit([&](invoices::Document& d) {
        for (invoices::Line& line : d.items)
            if (line.id == id)
                change(line);
    });
}

// By the time the caller gets the id, changed() has been emitted and listeners have seen the new
// line.
QString InvoiceStore::addItem()
{
    const invoices::Line line = invoices::Line::fromJson(billing::blankLineItem());
    edit([&](invoices::Document& d) { d.items.append(line); });
    return line.id;
}

void InvoiceStore::removeItem(const QString& id)
{
    edit([&](invoices::Document& d) { d.items.removeIf([&](const invoices::Line& l) { return l.id == id; }); });
}

// --- taking in documents -----------------------------------------------------------------------------

void InvoiceStore::applySnapshot(const QJsonValue& document)
{
    if (!document.isObject())
        return;
    const invoices::Document given = invoices::Document::fromJson(document.toObject());

    // The given type wins, then the current one; "invoice" is used only when both are empty.
    if (!given.documentType.isEmpty())
        m_doc.documentType = given.documentType;
    else if (m_doc.documentType.isEmpty())
        m_doc.documentType = QStringLiteral("invoice");

    m_doc.company = overlaid(m_doc.company, given.company);
    m_doc.client = overlaid(m_doc.client, given.client);
    m_doc.invoice = overlaid(m_doc.invoice, given.invoice);
    m_doc.signature = overlaid(m_doc.signature, given.signature);
    // When the given document has no payment group, the store's own payment goes through the
    // scrubbing instead.
    m_doc.payment = overlaid(m_doc.payment, scrubbed(cameWith(given, "payment") ? given.payment : m_doc.payment));

    // Empty notes leave the current ones in place, whereas an items array replaces the current
    // lines even when it is empty.
    if (!given.notes.isEmpty())
        m_doc.notes = given.notes;
    if (given.asRead.value(QLatin1String("items")).isArray()) // an empty list too
        m_doc.items = given.items;

    // The document's e-way bill travels with it untouched, so that saving it again keeps it.
    if (!given.ewayBill.isEmpty())
        m_doc.ewayBill = given.ewayBill;
    else
        m_doc.forget(QStringLiteral("ewayBill"));

    m_json.reset();
    Q_EMIT changed();
}

// Reuses the current document: company, signature and most payment fields carry over to the new
// bill, while buyer, lines, notes and discount are cleared. It writes to m_doc directly instead of
// through edit(), so listeners get one changed() for the finished document and not one for each
// half-cleared step.
void InvoiceStore::prepareNewInvoice(const QString& previousNumber, const QString& kind)
{
    const QString type = billing::normalizeKind(kind);
    // The kind's first number is used as it is; only a previous number is counted on from.
    const QString number = previousNumber.trimmed().isEmpty()
        ? billing::numberingFor(type).firstNumber
        : billing::nextDocumentNumber(previousNumber, type);
    const QString today = todayIso();

    // What the last bill took from its buyer or the invoice it adjusted (place of supply, reverse
    // charge, export) belongs to that bill alone.
    invoices::Head& head = m_doc.invoice;
    for (const char* field : {"originalNumber", "originalDate", "reason", "billOfSupply", "placeOfSupply", "reverseCharge", "exportType",
                              "shippingBillNumber", "shippingBillDate", "portCode"})
        head.forget(QLatin1String(field));
    // Set after the loop above, which has just forgotten the last bill's reason. A kind with a
    // negative saleSign starts as a sales return, other kinds that refer to an original as a
    // correction.
    if (billing::documentKind(type).refersToOriginal)
        head.reason = billing::documentKind(type).saleSign < 0 ? billing::salesReturnReason() : QStringLiteral("Correction in invoice");

    m_doc.documentType = type;
    m_doc.client.name.clear();
    m_doc.client.email.clear();
    m_doc.client.phone.clear();
    m_doc.client.address.clear();
    m_doc.client.gstin.clear();
    m_doc.client.stateCode.clear();
    m_doc.client.shippingAddress.clear();
    head.number = number;
    head.issueDate = today;
    head.dueDate = dueDateFrom(today);
    head.status = QStringLiteral("Draft");

    invoices::Payment& payment = m_doc.payment;
    payment.discount = 0;
    if (payment.currency.isEmpty())
        payment.currency = QStringLiteral("INR");
    // A taxed kind keeps the last document's rate, and 0 becomes 18. So a bill after one at 5
    // starts at 5, and an invoice after an untaxed bill, which left 0 behind, starts at 18.
    double rate = 0;
    if (!billing::isUntaxedKind(type)) {
        rate = payment.taxRate;
        if (rate == 0)
            rate = 18;
    }
    payment.taxRate = rate;

    m_doc.notes.clear();
    m_doc.items.clear();
    m_doc.forget(QStringLiteral("ewayBill"));
    m_json.reset();
    Q_EMIT changed();
    setSyncStatus(kIdle);
    persist();
}

// Company, client and signature are merged over the current groups, while the lines are replaced
// whole. Like prepareNewInvoice(), it changes m_doc directly and signals once at the end.
void InvoiceStore::duplicateInvoice(const QJsonValue& sourceValue, const QString& latestNumber, const QString& kind)
{
    if (!sourceValue.isObject())
        return;
    const invoices::Document source = invoices::Document::fromJson(sourceValue.toObject());
    QString sourceType = kind.trimmed();
    if (sourceType.isEmpty())
        sourceType = source.documentType;
    const QString type = billing::normalizeKind(sourceType);

    // This may refer to the store's own head, so m_doc.invoice must not be changed until the
    // number and the merged head have been taken from it.
    const invoices::Head& sourceInvoice = cameWith(source, "invoice") ? source.invoice : m_doc.invoice;
    // The latest number comes first, then the source's own, then the kind's first number, so that
    // the copy follows the newest document and not the one it was copied from.
    QString base = latestNumber.trimmed();
    if (base.isEmpty())
        base = sourceInvoice.number.trimmed();
    if (base.isEmpty())
        base = billing::numberingFor(type).firstNumber;
    const QString number = billing::nextDocumentNumber(base, type);
    const QString today = todayIso();

    m_doc.documentType = type;
    m_doc.company = overlaid(m_doc.company, source.company);
    m_doc.client = overlaid(m_doc.client, source.client);
    m_doc.signature = overlaid(m_doc.signature, source.signature);
    if (!source.notes.isEmpty())
        m_doc.notes = source.notes;

    // The merge brings in the source's number, status and dates as well, so these are overwritten
    // afterwards to make the copy a draft of today.
    invoices::Head head = overlaid(m_doc.invoice, sourceInvoice);
    head.number = number;
    head.status = QStringLiteral("Draft");
    head.issueDate = today;
    head.dueDate = dueDateFrom(today);
    m_doc.invoice = head;

    const invoices::Payment given = scrubbed(cameWith(source, "payment") ? source.payment : m_doc.payment);
    m_doc.payment = overlaid(m_doc.payment, given);
    // The kind decides over the source here: a document taxed at 18 that is duplicated as an
    // untaxed kind gets 0.
    m_doc.payment.taxRate = billing::isUntaxedKind(type) ? 0.0 : given.taxRate;

    m_doc.items = source.items;
    // editLine() and removeItem() find lines by id, so the copied lines get ids of their own.
    for (invoices::Line& line : m_doc.items)
        line.id = billing::newLineId();
    m_doc.forget(QStringLiteral("ewayBill")); // a new document has none of its own yet

    m_json.reset();
    Q_EMIT changed();
    setSyncStatus(kIdle);
    persist();
}

namespace {

// The day a stored record was created, for a document without an issue date.
QString createdDay(const invoices::Stored& record)
{
    // Converted to local time first, because the calendar day can differ: 20:00 UTC is already
    // 01:30 of the next day in India. An unreadable time gives an empty string.
    const QDateTime created = parseIsoDateTime(record.createdAt);
    return created.isValid() ? created.toLocalTime().date().toString(Qt::ISODate) : QString();
}

} // namespace

// The order matters: prepareNewInvoice() sets the type and reason and empties the lines, and
// takeOriginal() then builds on that document. Listeners get changed() from both steps.
void InvoiceStore::prepareNote(const QJsonObject& original, const QString& latestNumber, const QString& kind)
{
    prepareNewInvoice(latestNumber, kind);
    takeOriginal(original);
}

void InvoiceStore::takeOriginal(const QJsonObject& original)
{
    const invoices::Stored stored = invoices::Stored::fromJson(original);
    const QJsonObject source = stored.payload.asRead;
    QJsonObject doc = billing::withOriginal(snapshot(), source, stored.invoiceNumber, createdDay(stored));
    // Asked of the merged `doc`, since m_doc still holds the note as it was before. A note that is
    // not a sales return does not get the original's lines.
    if (billing::isSalesReturn(m_doc.documentType, doc))
        doc = billing::withReturnLines(doc, source);
    changeDocument(doc);
    // The payment terms of the original: the note is settled against it.
    m_doc.payment.taxRate = stored.payload.payment.taxRate;
    // changeDocument() cached `doc` before the tax rate was set. Without this reset, snapshot()
    // and the draft written below would miss the new rate.
    m_json.reset();
    Q_EMIT changed();
    persist();
}

// --- local draft ---------------------------------------------------------------------------------------

void InvoiceStore::loadLocal()
{
    QSettings settings;
    if (!settings.contains(kDraftKey))
        return;
    QJsonParseError error{};
    const QJsonDocument draft = QJsonDocument::fromJson(settings.value(kDraftKey).toString().toUtf8(), &error);
    // Removed so that later starts do not meet the same unreadable text again.
    if (error.error != QJsonParseError::NoError) {
        settings.remove(kDraftKey);
        return;
    }
    // Laid over the current document, so a group or field the draft lacks keeps its present value.
    if (draft.isObject())
        applySnapshot(draft.object());
}

void InvoiceStore::persist()
{
    QSettings settings;
    settings.setValue(kDraftKey, QString::fromUtf8(QJsonDocument(snapshot()).toJson(QJsonDocument::Compact)));
}

void InvoiceStore::removeDraft()
{
    QSettings settings;
    settings.remove(kDraftKey);
}

// The draft is removed and not rewritten, so the next loadLocal() finds none and the sample stays.
void InvoiceStore::resetInvoice()
{
    changeDocument(billing::sampleDocument());
    removeDraft();
    Q_EMIT changed();
    setSyncStatus(kIdle);
}

void InvoiceStore::resetLocalDraft()
{
    resetInvoice();
}

// Signals only real changes, so repeated calls with the same status are harmless to listeners.
void InvoiceStore::setSyncStatus(const QString& status)
{
    if (status == m_syncStatus)
        return;
    m_syncStatus = status;
    Q_EMIT syncStatusChanged(status);
}

// --- the service ------------------------------------------------------------------------------------------

QFuture<void> InvoiceStore::initialize()
{
    // The draft goes in first, so where both carry a field the service's latest invoice wins, and
    // without a service the draft still shows.
    loadLocal();
    if (!m_gateway) {
        setSyncStatus(kOffline);
        return failed<void>(kNoService);
    }
    const ApiError cancelled(kRequestFailed);
    return m_gateway->fetchLatestInvoice(QStringLiteral("invoice"))
        .then(this,
              [this](QFuture<QJsonObject> answer) {
                  // Taking the future itself makes this run for a failed request too. result()
                  // then rethrows the request's error, which is passed on to the caller once the
                  // status is "offline".
                  try {
                      applySnapshot(storedPayload(answer.result()));
                  } catch (...) {
                      setSyncStatus(kOffline);
                      throw;
                  }
                  setSyncStatus(kReady);
              })
        .onCanceled(this, [this, cancelled] {
            // A cancelled request skips the continuation above. Throwing here turns the
            // cancellation into an ordinary failure for the caller.
            setSyncStatus(kOffline);
            throw cancelled;
        });
}

QFuture<QJsonObject> InvoiceStore::saveRemote(SaveMode mode)
{
    setSyncStatus(kSaving);
    if (!m_gateway) {
        setSyncStatus(kOffline);
        return failed<QJsonObject>(kNoService);
    }
    const ApiError missing(kRequestFailed);
    const bool salesReturn = billing::isSalesReturn(m_doc.documentType, snapshot());
    // Only the copy that is sent loses the unreturned lines. The store keeps them until the save
    // succeeds, so after a refusal the user can still enter quantities for them.
    const QJsonObject sent = salesReturn ? billing::withoutUnreturnedLines(snapshot()) : snapshot();
    return m_gateway->saveInvoice(m_doc.invoice.number, sent, mode)
        .then(this,
              [this, missing, salesReturn, sent](QFuture<QJsonObject> answer) {
                  QJsonObject result;
                  try {
                      result = answer.result();
                      // An answer without an invoice object counts as a failed save and takes the
                      // same path as a request error.
                      if (!result.value(QLatin1String("invoice")).isObject())
                          throw missing;
                  } catch (...) {
                      setSyncStatus(kOffline);
                      throw;
                  }
                  // The store takes over the lines as sent before persist() runs, so the draft
                  // matches the stored sales return.
                  if (salesReturn)
                      setItems(invoices::Document::fromJson(sent).items);
                  setSyncStatus(kSaved);
                  persist();
                  return result;
              })
        .onCanceled(this, [this, missing]() -> QJsonObject {
            setSyncStatus(kOffline);
            throw missing;
        });
}

// Leaves the sync status alone on failure, unlike initialize() and saveRemote().
QFuture<QJsonObject> InvoiceStore::loadInvoice(const QString& number)
{
    if (!m_gateway)
        return failed<QJsonObject>(kNoService);
    const ApiError cancelled(kRequestFailed);
    // This continuation takes the plain answer, so it is skipped when the request fails; the error
    // reaches the caller with document, status and draft untouched.
    return m_gateway->fetchInvoice(number)
        .then(this,
              [this](const QJsonObject& answer) {
                  applySnapshot(storedPayload(answer));
                  setSyncStatus(kReady);
                  persist();
                  return answer;
              })
        .onCanceled(this, [cancelled]() -> QJsonObject { throw cancelled; });
}

} // namespace qv
