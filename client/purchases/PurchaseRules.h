#pragma once
#include "service/PurchasesApi.h"

#include <QList>
#include <QString>

// The purchases screen's figures and checks, apart from the widgets.
namespace qv::purchases {

struct SupplierDue {
    QString name;
    double amount = 0;
    bool operator==(const SupplierDue&) const = default;
};

// What is still owed on one purchase: total − amountPaid (negative when overpaid).
double purchaseDue(const Purchase& purchase);
// Dues summed per supplier name as written ("" counts as "Unknown"); suppliers owed 0.001 or less
// are left out; largest first, equal sums in the order the suppliers first occur.
QList<SupplierDue> supplierDues(const QList<Purchase>& purchases);
double totalDues(const QList<SupplierDue>& dues);

// The day of `createdAt` as 1/4/2024; empty when missing or unreadable.
QString purchaseDate(const Purchase& purchase);

// A line's amount: quantity × purchasePrice.
double lineAmount(const PurchaseLine& line);
double formTotal(const QList<PurchaseLine>& lines);
// The form's total with the GST of lines that carry a rate (from the engine, as the service will
// store it; without the tax under reverse charge); formTotal when no line does.
double formTotalWithTax(const Purchase& purchase);
// Why the form cannot be sent ("Select or enter a supplier.", "Add at least one item with
// quantity."), or an empty text.
QString formProblem(const QString& supplierName, const QList<PurchaseLine>& lines);

} // namespace qv::purchases
