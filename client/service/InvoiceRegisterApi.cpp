/*
 * Fetches one page of a register of billing documents and turns the JSON answer into typed rows,
 * paging, tab counts and sums. listRegisterPage builds the query and returns the raw answer as a
 * future; once that has resolved, the caller passes the object to readRegisterPage. The field
 * table tells the record reader which JSON key fills which row member.
 */
#include "service/InvoiceRegisterApi.h"

#include "service/Request.h"

namespace qv::invoices {

const QList<api::Field<RegisterRow>>& RegisterRow::fields()
{
    using api::field;
    using api::Sent;
    // Marked Sent::No throughout: rows are read from answers and add nothing to a request body. A
    // new member needs an entry here to be read.
    static const QList<api::Field<RegisterRow>> list{
        field("invoiceNumber", &RegisterRow::invoiceNumber, Sent::No),
        field("clientName", &RegisterRow::clientName, Sent::No),
        field("status", &RegisterRow::status, Sent::No),
        field("total", &RegisterRow::total, Sent::No),
        field("amountPaid", &RegisterRow::amountPaid, Sent::No),
        field("balanceDue", &RegisterRow::balanceDue, Sent::No),
        field("adjustedBy", &RegisterRow::adjustedBy, Sent::No),
        field("createdAt", &RegisterRow::createdAt, Sent::No),
        field("updatedAt", &RegisterRow::updatedAt, Sent::No),
        field("payload", &RegisterRow::payload, Sent::No),
    };
    return list;
}

QFuture<QJsonObject> listRegisterPage(const RegisterQuery& query)
{
    QList<QPair<QString, QString>> pairs{{QStringLiteral("type"), query.type},
                                         {QStringLiteral("view"), QStringLiteral("summary")},
                                         {QStringLiteral("page"), QString::number(query.page)},
                                         {QStringLiteral("pageSize"), QString::number(query.pageSize)}};
    // "all" is the absence of a filter, so no status pair is sent for it.
    if (query.status != QLatin1String("all"))
        pairs.append({QStringLiteral("status"), query.status});
    // A search of blanks alone counts as none; " ravi " is sent as "ravi".
    if (!query.search.trimmed().isEmpty())
        pairs.append({QStringLiteral("q"), query.search.trimmed()});
    return api::call(QStringLiteral("/api/invoices?") + formQuery(pairs));
}

RegisterPage readRegisterPage(const QJsonObject& answer)
{
    RegisterPage page;
    page.rows = api::readRecords<RegisterRow>(answer.value(QLatin1String("invoices")).toArray());
    page.paging = api::Paging::fromAnswer(answer);
    // A further page has no counts, and toObject() then gives an empty object, so the loop adds
    // nothing and the hash stays empty.
    const QJsonObject counts = answer.value(QLatin1String("counts")).toObject();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        page.counts.insert(it.key(), it.value().toInteger());
    const QJsonObject sums = answer.value(QLatin1String("sums")).toObject();
    api::readValue(sums.value(QLatin1String("total")), page.sums.total);
    api::readValue(sums.value(QLatin1String("amountPaid")), page.sums.amountPaid);
    api::readValue(sums.value(QLatin1String("balanceDue")), page.sums.balanceDue);
    page.newestNumber = answer.value(QLatin1String("newestNumber")).toString();
    return page;
}

} // namespace qv::invoices
