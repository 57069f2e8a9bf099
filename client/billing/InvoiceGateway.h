#pragma once
#include <QFuture>
#include <QJsonObject>
#include <QString>

namespace qv {

// What the billing document store needs from the service: the invoices resource. Each operation
// resolves with the service's parsed answer (an empty object when the answer is absent) or fails with
// the request's error.
// How a save treats a document already stored under the same number.
enum class SaveMode {
    Replace,    // create or replace (an edited document)
    CreateOnly, // create; a stored number is refused with 412 and left as it is (a new document)
};

class InvoiceGateway {
public:
    virtual ~InvoiceGateway() = default;

    // GET /api/invoices/latest?type=…  → { invoice }
    virtual QFuture<QJsonObject> fetchLatestInvoice(const QString& type) = 0;
    // GET /api/invoices/{number}  → { invoice }
    virtual QFuture<QJsonObject> fetchInvoice(const QString& number) = 0;
    // PUT /api/invoices/{number} with { payload }  → { invoice }; CreateOnly adds If-None-Match: *.
    virtual QFuture<QJsonObject> saveInvoice(const QString& number, const QJsonObject& payload, SaveMode mode) = 0;
};

// The gateway of the running program: the invoices module of the service client (failures are
// ApiError).
class ServiceInvoiceGateway : public InvoiceGateway {
public:
    QFuture<QJsonObject> fetchLatestInvoice(const QString& type) override;
    QFuture<QJsonObject> fetchInvoice(const QString& number) override;
    QFuture<QJsonObject> saveInvoice(const QString& number, const QJsonObject& payload, SaveMode mode) override;
};

} // namespace qv
