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

const char* const kRecordGroups[] = {"company", "client", "invoice", "signature"};

QString dueDateFrom(const QString& issueDate)
{
    return QDate::fromString(issueDate, Qt::ISODate).addDays(14).toString(Qt::ISODate);
}

// A payment's taxRate as a number (numeric texts read, anything else 0).
double taxRateOf(const QJsonObject& payment)
{
    return toNumber(payment.value(QLatin1String("taxRate")));
}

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
    return answer.value(QLatin1String("invoice")).toObject().value(QLatin1String("payload"));
}

} // namespace

InvoiceStore::InvoiceStore(InvoiceGateway* gateway, QObject* parent)
    : QObject(parent), m_gateway(gateway), m_doc(billing::sampleDocument())
{
}

// --- editing -------------------------------------------------------------------------------------

void InvoiceStore::setDocumentType(const QString& type)
{
    m_doc.insert(QLatin1String("documentType"), type);
    Q_EMIT changed();
}

void InvoiceStore::setGroup(const QString& name, const QJsonObject& value)
{
    m_doc.insert(name, value);
    Q_EMIT changed();
}

void InvoiceStore::setField(const QString& groupName, const QString& field, const QJsonValue& value)
{
    QJsonObject g = m_doc.value(groupName).toObject();
    g.insert(field, value);
    m_doc.insert(groupName, g);
    Q_EMIT changed();
}

void InvoiceStore::setNotes(const QString& notes)
{
    m_doc.insert(QLatin1String("notes"), notes);
    Q_EMIT changed();
}

void InvoiceStore::setItems(const QJsonArray& items)
{
    m_doc.insert(QLatin1String("items"), items);
    Q_EMIT changed();
}

void InvoiceStore::setItemField(const QString& id, const QString& field, const QJsonValue& value)
{
    QJsonArray list = items();
    for (qsizetype i = 0; i < list.size(); ++i) {
        QJsonObject line = list[i].toObject();
        if (line.value(QLatin1String("id")).toString() == id) {
            line.insert(field, value);
            list[i] = line;
        }
    }
    setItems(list);
}

QString InvoiceStore::addItem()
{
    const QJsonObject line = billing::blankLineItem();
    QJsonArray list = items();
    list.append(line);
    setItems(list);
    return line.value(QLatin1String("id")).toString();
}

void InvoiceStore::removeItem(const QString& id)
{
    QJsonArray kept;
    for (const QJsonValue& v : items()) {
        if (v.toObject().value(QLatin1String("id")).toString() != id)
            kept.append(v);
    }
    setItems(kept);
}

// --- taking in documents -----------------------------------------------------------------------------

void InvoiceStore::mergeGroup(const QString& name, const QJsonValue& given)
{
    if (!given.isObject())
        return;
    QJsonObject merged = m_doc.value(name).toObject();
    const QJsonObject fields = given.toObject();
    for (auto it = fields.begin(); it != fields.end(); ++it)
        merged.insert(it.key(), it.value());
    m_doc.insert(name, merged);
}

void InvoiceStore::applySnapshot(const QJsonValue& document)
{
    if (!document.isObject())
        return;
    const QJsonObject doc = document.toObject();

    const QString type = doc.value(QLatin1String("documentType")).toString();
    if (!type.isEmpty())
        m_doc.insert(QLatin1String("documentType"), type);
    else if (documentType().isEmpty())
        m_doc.insert(QLatin1String("documentType"), QStringLiteral("invoice"));

    for (const char* name : kRecordGroups)
        mergeGroup(QLatin1String(name), doc.value(QLatin1String(name)));

    const QJsonValue given = doc.value(QLatin1String("payment"));
    mergeGroup(QStringLiteral("payment"),
               billing::scrubSampleBankDetails(given.isObject() ? given.toObject() : payment()));

    const QString notes = doc.value(QLatin1String("notes")).toString();
    if (!notes.isEmpty())
        m_doc.insert(QLatin1String("notes"), notes);

    const QJsonValue list = doc.value(QLatin1String("items"));
    if (list.isArray())
        m_doc.insert(QLatin1String("items"), list);

    // The document's e-way bill travels with it untouched, so that saving it again keeps it.
    const QJsonValue eway = doc.value(QLatin1String("ewayBill"));
    if (eway.isObject())
        m_doc.insert(QLatin1String("ewayBill"), eway);
    else
        m_doc.remove(QLatin1String("ewayBill"));

    Q_EMIT changed();
}

void InvoiceStore::prepareNewInvoice(const QString& previousNumber, const QString& kind)
{
    const QString type = billing::normalizeKind(kind);
    const QString number = previousNumber.trimmed().isEmpty()
        ? billing::numberingFor(type).firstNumber
        : billing::nextDocumentNumber(previousNumber, type);
    const QString today = todayIso();

    // What a note took from the invoice it adjusted belongs to that note alone.
    QJsonObject head = invoice();
    const bool afterNote = billing::documentKind(documentType()).refersToOriginal;
    for (const char* field : {"originalNumber", "originalDate", "reason", "billOfSupply"})
        head.remove(QLatin1String(field));
    if (afterNote) {
        head.remove(QStringLiteral("placeOfSupply"));
        head.remove(QStringLiteral("reverseCharge"));
    }
    if (billing::documentKind(type).refersToOriginal)
        head.insert(QStringLiteral("reason"), billing::documentKind(type).saleSign < 0 ? billing::salesReturnReason() : QStringLiteral("Correction in invoice"));
    m_doc.insert(QLatin1String("invoice"), head);

    m_doc.insert(QLatin1String("documentType"), type);
    mergeGroup(QStringLiteral("client"),
               QJsonObject{{QStringLiteral("name"), QString()},
                           {QStringLiteral("email"), QString()},
                           {QStringLiteral("phone"), QString()},
                           {QStringLiteral("address"), QString()}});
    mergeGroup(QStringLiteral("invoice"),
               QJsonObject{{QStringLiteral("number"), number},
                           {QStringLiteral("issueDate"), today},
                           {QStringLiteral("dueDate"), dueDateFrom(today)},
                           {QStringLiteral("status"), QStringLiteral("Draft")}});

    const QJsonObject current = payment();
    QJsonObject paymentChanges{{QStringLiteral("discount"), 0}};
    if (current.value(QLatin1String("currency")).toString().isEmpty())
        paymentChanges.insert(QLatin1String("currency"), QStringLiteral("INR"));
    double rate = 0;
    if (!billing::isUntaxedKind(type)) {
        rate = taxRateOf(current);
        if (rate == 0)
            rate = 18;
    }
    paymentChanges.insert(QLatin1String("taxRate"), rate);
    mergeGroup(QStringLiteral("payment"), paymentChanges);

    m_doc.insert(QLatin1String("notes"), QString());
    m_doc.insert(QLatin1String("items"), QJsonArray());
    m_doc.remove(QLatin1String("ewayBill"));
    Q_EMIT changed();
    setSyncStatus(kIdle);
    persist();
}

void InvoiceStore::duplicateInvoice(const QJsonValue& sourceValue, const QString& latestNumber, const QString& kind)
{
    if (!sourceValue.isObject())
        return;
    const QJsonObject source = sourceValue.toObject();
    QString sourceType = kind.trimmed();
    if (sourceType.isEmpty())
        sourceType = source.value(QLatin1String("documentType")).toString();
    const QString type = billing::normalizeKind(sourceType);

    const QJsonObject sourceInvoice = source.value(QLatin1String("invoice")).isObject()
        ? source.value(QLatin1String("invoice")).toObject()
        : invoice();
    QString base = latestNumber.trimmed();
    if (base.isEmpty())
        base = sourceInvoice.value(QLatin1String("number")).toString().trimmed();
    if (base.isEmpty())
        base = billing::numberingFor(type).firstNumber;
    const QString number = billing::nextDocumentNumber(base, type);
    const QString today = todayIso();

    m_doc.insert(QLatin1String("documentType"), type);
    for (const char* name : {"company", "client", "signature"})
        mergeGroup(QLatin1String(name), source.value(QLatin1String(name)));
    const QString notes = source.value(QLatin1String("notes")).toString();
    if (!notes.isEmpty())
        m_doc.insert(QLatin1String("notes"), notes);

    QJsonObject newInvoice = sourceInvoice;
    newInvoice.insert(QLatin1String("number"), number);
    newInvoice.insert(QLatin1String("status"), QStringLiteral("Draft"));
    newInvoice.insert(QLatin1String("issueDate"), today);
    newInvoice.insert(QLatin1String("dueDate"), dueDateFrom(today));
    mergeGroup(QStringLiteral("invoice"), newInvoice);

    const QJsonValue sourcePayment = source.value(QLatin1String("payment"));
    QJsonObject newPayment = billing::scrubSampleBankDetails(sourcePayment.isObject() ? sourcePayment.toObject() : payment());
    newPayment.insert(QLatin1String("taxRate"), billing::isUntaxedKind(type) ? 0.0 : taxRateOf(newPayment));
    mergeGroup(QStringLiteral("payment"), newPayment);

    QJsonArray copies;
    for (const QJsonValue& v : source.value(QLatin1String("items")).toArray()) {
        if (!v.isObject())
            continue;
        QJsonObject line = v.toObject();
        line.insert(QLatin1String("id"), billing::newLineId());
        copies.append(line);
    }
    m_doc.insert(QLatin1String("items"), copies);
    m_doc.remove(QLatin1String("ewayBill")); // a new document has none of its own yet

    Q_EMIT changed();
    setSyncStatus(kIdle);
    persist();
}

namespace {

// The day a stored record was created, for a document without an issue date.
QString createdDay(const QJsonObject& record)
{
    const QDateTime created = parseIsoDateTime(record.value(QLatin1String("createdAt")).toString());
    return created.isValid() ? created.toLocalTime().date().toString(Qt::ISODate) : QString();
}

} // namespace

void InvoiceStore::prepareNote(const QJsonObject& original, const QString& latestNumber, const QString& kind)
{
    prepareNewInvoice(latestNumber, kind);
    takeOriginal(original);
}

void InvoiceStore::takeOriginal(const QJsonObject& original)
{
    const QJsonObject source = original.value(QLatin1String("payload")).toObject();
    const QString number = original.value(QLatin1String("invoiceNumber")).toString();
    QJsonObject doc = billing::withOriginal(m_doc, source, number, createdDay(original));
    if (billing::isSalesReturn(documentType(), doc))
        doc = billing::withReturnLines(doc, source);
    // The payment terms of the original: the note is settled against it.
    QJsonObject payment = doc.value(QLatin1String("payment")).toObject();
    payment.insert(QLatin1String("taxRate"), source.value(QLatin1String("payment")).toObject().value(QLatin1String("taxRate")));
    doc.insert(QLatin1String("payment"), payment);
    m_doc = doc;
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
    if (error.error != QJsonParseError::NoError) {
        settings.remove(kDraftKey);
        return;
    }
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

void InvoiceStore::resetInvoice()
{
    m_doc = billing::sampleDocument();
    removeDraft();
    Q_EMIT changed();
    setSyncStatus(kIdle);
}

void InvoiceStore::resetLocalDraft()
{
    resetInvoice();
}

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
    loadLocal();
    if (!m_gateway) {
        setSyncStatus(kOffline);
        return failed<void>(kNoService);
    }
    const ApiError cancelled(kRequestFailed);
    return m_gateway->fetchLatestInvoice(QStringLiteral("invoice"))
        .then(this,
              [this](QFuture<QJsonObject> answer) {
                  try {
                      applySnapshot(storedPayload(answer.result()));
                  } catch (...) {
                      setSyncStatus(kOffline);
                      throw;
                  }
                  setSyncStatus(kReady);
              })
        .onCanceled(this, [this, cancelled] {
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
    const bool salesReturn = billing::isSalesReturn(documentType(), m_doc);
    const QJsonObject sent = salesReturn ? billing::withoutUnreturnedLines(snapshot()) : snapshot();
    return m_gateway->saveInvoice(invoice().value(QLatin1String("number")).toString(), sent, mode)
        .then(this,
              [this, missing, salesReturn, sent](QFuture<QJsonObject> answer) {
                  QJsonObject result;
                  try {
                      result = answer.result();
                      if (!result.value(QLatin1String("invoice")).isObject())
                          throw missing;
                  } catch (...) {
                      setSyncStatus(kOffline);
                      throw;
                  }
                  if (salesReturn)
                      setItems(sent.value(QLatin1String("items")).toArray());
                  setSyncStatus(kSaved);
                  persist();
                  return result;
              })
        .onCanceled(this, [this, missing]() -> QJsonObject {
            setSyncStatus(kOffline);
            throw missing;
        });
}

QFuture<QJsonObject> InvoiceStore::loadInvoice(const QString& number)
{
    if (!m_gateway)
        return failed<QJsonObject>(kNoService);
    const ApiError cancelled(kRequestFailed);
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
