/*
 * Stands in for the invoices service and offers access to the locally stored draft, so store tests
 * need no network. MemoryGateway logs each call, changes its list at once and answers through a
 * future that is finished immediately or, with hold, when the test calls settle. Its switches
 * (hold, failWith, dropRecord) are plain fields a test sets before the request they should affect.
 * The free functions read and write the same settings key as the store and turn a failed future
 * into text to compare.
 */
#pragma once
// What the billing document store tests share: an invoices resource in memory and the local draft.
#include "billing/InvoiceGateway.h"
#include "service/ApiError.h"
#include "billing/InvoiceStore.h"
#include "billing/SampleDocument.h"
#include "format/Format.h"

#include <QDate>
#include <QJsonDocument>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace qv::test {

// Text that does not parse, or is not an object, gives an empty object rather than an error.
inline QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The invoices resource in memory: documents by number in creation order. With `hold` set, requests
// stay pending until the test settles them.
class MemoryGateway : public InvoiceGateway {
public:
    // The answer is fixed when the request is made, so saves done while it waits do not alter it.
    struct Pending {
        std::shared_ptr<QPromise<QJsonObject>> promise;
        QJsonObject answer;
    };

    // The order matters: the latest document of a type is the one nearest the end.
    QList<QPair<QString, QJsonObject>> documents;
    QList<Pending> pending;
    bool hold = false;
    QString failWith; // the next request fails with this message
    bool dropRecord = false; // saves answer without `invoice`
    QStringList calls;

    QFuture<QJsonObject> fetchLatestInvoice(const QString& type) override
    {
        calls << QStringLiteral("latest ") + type;
        // Searches from the newest back. A payload without documentType counts as an invoice.
        for (qsizetype i = documents.size() - 1; i >= 0; --i) {
            if (documents[i].second.value("documentType").toString(QStringLiteral("invoice")) == type)
                return respond(record(documents[i].first, documents[i].second));
        }
        // Errors ignore hold: this future is finished on return and never appears in pending.
        return respondError(QStringLiteral("Invoice not found"));
    }

    QFuture<QJsonObject> fetchInvoice(const QString& number) override
    {
        calls << QStringLiteral("fetch ") + number;
        for (const auto& [n, payload] : documents) {
            if (n == number)
                return respond(record(n, payload));
        }
        return respondError(QStringLiteral("Invoice not found"));
    }

    QFuture<QJsonObject> saveInvoice(const QString& number, const QJsonObject& payload, SaveMode mode) override
    {
        calls << (mode == SaveMode::CreateOnly ? QStringLiteral("create ") : QStringLiteral("save ")) + number;
        // With failWith set the duplicate check is skipped, so the failure the test asked for is
        // the one reported, even for a number already taken.
        if (mode == SaveMode::CreateOnly && failWith.isEmpty()) {
            for (const auto& stored : std::as_const(documents)) {
                if (stored.first == number)
                    return respondError(QStringLiteral("A document numbered %1 already exists.").arg(number), 412);
            }
        }
        // A save that is to fail stores nothing. A held one is stored right here, before it is
        // settled, so a fetch made meanwhile already finds it.
        if (failWith.isEmpty()) {
            bool found = false;
            for (auto& [n, p] : documents) {
                if (n == number) {
                    // Replacing in place keeps the position: after saving A, B and A again, B is
                    // still the latest.
                    p = payload;
                    found = true;
                }
            }
            if (!found)
                documents.append({number, payload});
        }
        return dropRecord ? respond(QJsonObject{{"message", "ok"}}) : respond(record(number, payload));
    }

    void settle(qsizetype index)
    {
        // Taking the entry out moves later ones down, so settle(0) twice settles the first two
        // requests in order, while settle(1) before settle(0) lets the answers arrive in reverse.
        Pending p = pending.takeAt(index);
        p.promise->addResult(p.answer);
        p.promise->finish();
    }

private:
    static QJsonObject record(const QString& number, const QJsonObject& payload)
    {
        return {{"invoice", QJsonObject{{"invoiceNumber", number}, {"payload", payload}}}};
    }

    QFuture<QJsonObject> respond(const QJsonObject& answer)
    {
        // The exchange clears the message as it is used, so only one request fails and a retry
        // succeeds.
        if (!failWith.isEmpty())
            return respondError(std::exchange(failWith, QString()));
        // QPromise can only be moved, so it is shared to let Pending be copied in the list.
        // Keeping it there also matters because destroying an unfinished promise cancels its
        // future.
        auto promise = std::make_shared<QPromise<QJsonObject>>();
        QFuture<QJsonObject> future = promise->future();
        promise->start();
        if (hold) {
            pending.append({promise, answer});
        } else {
            promise->addResult(answer);
            promise->finish();
        }
        return future;
    }

    QFuture<QJsonObject> respondError(const QString& message, int status = 0)
    {
        QPromise<QJsonObject> promise;
        QFuture<QJsonObject> future = promise.future();
        promise.start();
        // The exception has to be set before finish; it is then thrown again to whoever waits for
        // the future or takes its result.
        promise.setException(ApiError(message, status));
        promise.finish();
        return future;
    }
};

// Waiting rethrows the stored exception, which is caught by type so that an unexpected kind stands
// out in the comparison. A future still on hold would block here until it is settled.
template<typename T>
QString errorOf(QFuture<T> future)
{
    try {
        future.waitForFinished();
        return QStringLiteral("no error");
    } catch (const ApiError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QStringLiteral("not an ApiError: ") + QString::fromUtf8(e.what());
    }
}

// Undefined means no draft is stored, which a test can tell from an empty object, the result for a
// draft that does not parse.
inline QJsonValue draft()
{
    QSettings settings;
    if (!settings.contains(InvoiceStore::kDraftKey))
        return QJsonValue::Undefined;
    return QJsonDocument::fromJson(settings.value(InvoiceStore::kDraftKey).toString().toUtf8()).object();
}

// Takes raw text instead of an object, so a test can also store a broken draft.
inline void writeDraft(const QString& text)
{
    QSettings().setValue(InvoiceStore::kDraftKey, text);
}

// Counts from todayIso rather than the system date directly. If that gives 2026-01-31, inDays(1)
// is "2026-02-01"; negative values go back.
inline QString inDays(int days)
{
    return QDate::fromString(todayIso(), Qt::ISODate).addDays(days).toString(Qt::ISODate);
}

// A full stored document with bank details written out beside bankAccountId 4. The first item has
// a null tax rate next to the document's 12, while the second carries its own rate of 5.
inline const char* const kStoredWithSampleBank = R"({
  "documentType": "invoice",
  "company": {"name": "Sharma Traders", "email": "a@sharma.in"},
  "client": {"name": "Gupta Stores", "email": "", "phone": "98300 11111", "address": "Howrah"},
  "invoice": {"number": "INV-2026-014", "issueDate": "2026-01-05", "dueDate": "2026-01-19", "status": "Paid"},
  "payment": {"currency": "INR", "taxRate": 12, "discount": 50, "bankAccountId": 4,
              "accountName": "Northwind Creative", "bankName": "State Bank", "accountNumber": "111",
              "ifscCode": "SBIN0000001", "branchName": "Park Street", "upiId": "x@upi"},
  "signature": {"id": 2, "name": "R. Sharma", "imageData": "data:image/png;base64,AA=="},
  "notes": "Goods once sold",
  "items": [{"id": "aaaaaaaa", "productName": "Pen", "quantity": 10, "rate": 20, "taxRate": null},
            {"id": "bbbbbbbb", "productName": "Ink", "quantity": 1, "rate": 100, "taxRate": 5}],
  "ewayBill": {"vehicleNumber": "WB01AB1234"}
})";

} // namespace qv::test
