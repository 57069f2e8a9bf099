#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// The purchases screen's figures and checks, apart from the widgets. Numbers are read with
// qv::toNumber: missing or empty counts as 0.
namespace qv::purchases {

struct SupplierDue {
    QString name;
    double amount = 0;
    bool operator==(const SupplierDue&) const = default;
};

// What is still owed on one purchase: total − amountPaid (negative when overpaid).
double purchaseDue(const QJsonObject& purchase);
// Dues summed per supplier name as written ("" counts as "Unknown"); suppliers owed 0.001 or less
// are left out; largest first, equal sums in the order the suppliers first occur.
QList<SupplierDue> supplierDues(const QJsonArray& purchases);
double totalDues(const QList<SupplierDue>& dues);

// The number of stored lines of a purchase.
int lineCount(const QJsonObject& purchase);
// The day of `createdAt` as 1/4/2024; empty when missing or unreadable.
QString purchaseDate(const QJsonObject& purchase);

// A form line's amount: quantity × purchasePrice.
double lineAmount(const QJsonObject& line);
double formTotal(const QJsonArray& lines);
// The form's total with the GST of lines that carry a rate (from the engine, as the service will
// store it; without the tax under reverse charge); formTotal when no line does.
double formTotalWithTax(const QJsonObject& body);
// Why the form cannot be sent ("Select or enter a supplier.", "Add at least one item with
// quantity."), or an empty text.
QString formProblem(const QString& supplierName, const QJsonArray& lines);

} // namespace qv::purchases
