#pragma once
#include "service/Record.h"

#include <QFuture>
#include <QHash>
#include <QJsonObject>
#include <QString>

// The register's pages of billing documents: "GET /api/invoices?view=summary&page=…". The service
// selects the tab and the search and sums every document they select, not only the page's.
namespace qv::invoices {

// One register row: a document's summary record. `payload` holds only what a row reads (client
// email and phone, issue date, payment mode fields, the e-way bill, a note's original number).
struct RegisterRow : api::Record<RegisterRow> {
    QString invoiceNumber;
    QString clientName;
    QString status; // as stored: "Paid", "Sent", "Draft" …
    double total = 0;
    double amountPaid = 0;
    double balanceDue = 0;
    QString adjustedBy; // the notes that adjust it, ", " between them
    QString createdAt;
    QString updatedAt;
    QJsonObject payload;

    static const QList<api::Field<RegisterRow>>& fields();
};

struct RegisterQuery {
    QString type = QStringLiteral("invoice");
    int page = 1;
    int pageSize = 50;                      // at most 100
    QString status = QStringLiteral("all"); // "all", "pending", "paid", "cancelled", "draft"
    QString search;                         // within the number, client name and phone
};

// Over every document the tab and search select.
struct RegisterSums {
    double total = 0; // a credit note register's is negative
    double amountPaid = 0;
    double balanceDue = 0;
};

// The first page also carries the counts, the sums and the newest number; a further one only its rows.
struct RegisterPage {
    QList<RegisterRow> rows;
    api::Paging paging;            // total: the documents the tab and search select
    QHash<QString, qint64> counts; // per tab, the search ignored
    RegisterSums sums;
    QString newestNumber; // the newest document of the type, whatever the tab and search
};

// → { invoices, pagination[, counts, sums, newestNumber] }
QFuture<QJsonObject> listRegisterPage(const RegisterQuery& query);
RegisterPage readRegisterPage(const QJsonObject& answer);

} // namespace qv::invoices
