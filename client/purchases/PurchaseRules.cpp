/*
 * Turns purchases into the figures the screen shows and checks a form before it is sent. Stored
 * purchases go through supplierDues() and its result through totalDues(). A form's lines go
 * through formProblem(), and through formTotalWithTax(), which falls back on formTotal() and so on
 * lineAmount(). The functions keep no state between calls.
 */
#include "purchases/PurchaseRules.h"

#include "format/Money.h"
#include "gst/Returns.h"

#include "format/Format.h"

#include <algorithm>

namespace qv::purchases {

double purchaseDue(const Purchase& purchase) { return purchase.total - purchase.amountPaid; }

QList<SupplierDue> supplierDues(const QList<Purchase>& purchases)
{
    QList<SupplierDue> sums; // in order of first occurrence
    for (const Purchase& purchase : purchases) {
        const QString name = purchase.supplierName.isEmpty() ? QStringLiteral("Unknown") : purchase.supplierName;
        auto it = std::find_if(sums.begin(), sums.end(), [&name](const SupplierDue& d) { return d.name == name; });
        if (it == sums.end())
            sums.append({name, purchaseDue(purchase)});
        else
            it->amount += purchaseDue(purchase);
    }
    // Runs after the summing, so that an overpaid purchase first offsets the supplier's others:
    // 500 and -200 leave 300, while 500 and -500 drop the supplier. The small margin also catches
    // the rounding left by adding doubles.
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

QString purchaseDate(const Purchase& purchase)
{
    if (purchase.createdAt.trimmed().isEmpty())
        return QString();
    return formatDateIN(QJsonValue(purchase.createdAt));
}

double lineAmount(const PurchaseLine& line) { return line.quantity * line.purchasePrice; }

double formTotal(const QList<PurchaseLine>& lines)
{
    double sum = 0;
    for (const PurchaseLine& line : lines)
        sum += lineAmount(line);
    return sum;
}

QString formProblem(const QString& supplierName, const QList<PurchaseLine>& lines)
{
    if (supplierName.trimmed().isEmpty())
        return QStringLiteral("Select or enter a supplier.");
    // Name and quantity must be on the same row: a named row with quantity 0 beside an unnamed row
    // with quantity 5 is still refused.
    const bool anyItem = std::any_of(lines.begin(), lines.end(), [](const PurchaseLine& line) {
        return !line.productName.trimmed().isEmpty() && line.quantity > 0;
    });
    return anyItem ? QString() : QStringLiteral("Add at least one item with quantity.");
}

double formTotalWithTax(const Purchase& purchase)
{
    const QJsonObject body = purchase.body();
    if (!gst::returns::purchaseHasTax(body))
        return formTotal(purchase.lines);
    const gst::DocumentFigures f = gst::returns::purchaseFigures(body);
    // Under reverse charge the tax is not owed to the supplier: 1000 taxable at 18% gives 1000
    // here, and 1180 otherwise.
    return rupeesFromPaise(f.reverseCharge ? f.taxable : f.lineTotal);
}

} // namespace qv::purchases
