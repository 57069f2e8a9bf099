#pragma once
#include <QFuture>
#include <QJsonObject>
#include <QString>

#include <exception>

namespace qv {

// What the billing document store needs from the service: the invoices resource. Each operation
// resolves with the service's parsed answer (an empty object when the answer is absent) or fails with
// the request's error.
class InvoiceGateway {
public:
    virtual ~InvoiceGateway() = default;

    // GET /api/invoices/latest?type=…  → { invoice }
    virtual QFuture<QJsonObject> fetchLatestInvoice(const QString& type) = 0;
    // GET /api/invoices/{number}  → { invoice }
    virtual QFuture<QJsonObject> fetchInvoice(const QString& number) = 0;
    // PUT /api/invoices/{number} with { payload }  → { invoice }
    virtual QFuture<QJsonObject> saveInvoice(const QString& number, const QJsonObject& payload) = 0;

    // The failure to report when a request succeeds but its answer lacks what the caller needs, or when
    // it never completes. The request layer returns its own error type here.
    virtual std::exception_ptr failure(const QString& message) const;
};

// The gateway of the running program: the invoices module of the service client (failures are
// ApiError).
class ServiceInvoiceGateway : public InvoiceGateway {
public:
    QFuture<QJsonObject> fetchLatestInvoice(const QString& type) override;
    QFuture<QJsonObject> fetchInvoice(const QString& number) override;
    QFuture<QJsonObject> saveInvoice(const QString& number, const QJsonObject& payload) override;
    std::exception_ptr failure(const QString& message) const override;
};

} // namespace qv
