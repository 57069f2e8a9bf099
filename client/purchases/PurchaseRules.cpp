#include "purchases/PurchaseRules.h"

#include "format/Money.h"
#include "gst/Returns.h"

#include "format/Format.h"

#include <algorithm>

namespace qv::purchases {

namespace {

double number(const QJsonObject& o, const char* key) { return qv::toNumber(o.value(QLatin1String(key))); }

} // namespace

double purchaseDue(const QJsonObject& purchase) { return number(purchase, "total") - number(purchase, "amountPaid"); }

QList<SupplierDue> supplierDues(const QJsonArray& purchases)
{
    QList<SupplierDue> sums; // in order of first occurrence
    for (const QJsonValue& v : purchases) {
        const QJsonObject purchase = v.toObject();
        QString name = purchase.value(QLatin1String("supplierName")).toString();
        if (name.isEmpty())
            name = QStringLiteral("Unknown");
        auto it = std::find_if(sums.begin(), sums.end(), [&name](const SupplierDue& d) { return d.name == name; });
        if (it == sums.end())
            sums.append({name, purchaseDue(purchase)});
        else
            it->amount += purchaseDue(purchase);
    }
    sums.removeIf([](const SupplierDue& d) { return d.amount <= 0.001; });
    std::stable_sort(sums.begin(), sums.end(), [](const SupplierDue& a, const SupplierDue& b) { return a.amount > b.amount; });
    return sums;
}

double totalDues(const QList<SupplierDue>& dues)
{
    double sum = 0;
    for (const SupplierDue& d : dues)
        sum += d.amount;
    return sum;
}

int lineCount(const QJsonObject& purchase)
{
    return int(purchase.value(QLatin1String("payload")).toObject().value(QLatin1String("items")).toArray().size());
}

QString purchaseDate(const QJsonObject& purchase)
{
    const QJsonValue created = purchase.value(QLatin1String("createdAt"));
    if (created.toString().trimmed().isEmpty())
        return QString();
    return formatDateIN(created);
}

double lineAmount(const QJsonObject& line) { return number(line, "quantity") * number(line, "purchasePrice"); }

double formTotal(const QJsonArray& lines)
{
    double sum = 0;
    for (const QJsonValue& v : lines)
        sum += lineAmount(v.toObject());
    return sum;
}

QString formProblem(const QString& supplierName, const QJsonArray& lines)
{
    if (supplierName.trimmed().isEmpty())
        return QStringLiteral("Select or enter a supplier.");
    const bool anyItem = std::any_of(lines.begin(), lines.end(), [](const QJsonValue& v) {
        const QJsonObject line = v.toObject();
        return !line.value(QLatin1String("productName")).toString().trimmed().isEmpty() && number(line, "quantity") > 0;
    });
    return anyItem ? QString() : QStringLiteral("Add at least one item with quantity.");
}

double formTotalWithTax(const QJsonObject& body)
{
    if (!gst::returns::purchaseHasTax(body))
        return formTotal(body.value(QLatin1String("items")).toArray());
    const gst::DocumentFigures f = gst::returns::purchaseFigures(body);
    return rupeesFromPaise(f.reverseCharge ? f.taxable : f.lineTotal);
}

} // namespace qv::purchases
