#pragma once
#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QString>

// The A4 statement of a party's account over a period, from the ledger as the service answers it
// (`summary` with openingBalance, debitTotal, creditTotal, closingBalance; `entries` with date, type,
// description, reference, debit, credit, balance): the business and the party, four figure cards,
// the entries as a table that runs on over further pages (its header repeated), and the closing
// balance in words a shopkeeper reads ("… to receive" / "… to pay"). Needs a QGuiApplication.
namespace qv {

struct StatementHeading {
    QString business;
    QString businessContact; // phone / e-mail line, may be empty
    QString party;
    QDate from;
    QDate to;
    QDate today;
};

// The PDF file contents. Throws PdfRenderError when the PDF writer fails.
QByteArray renderStatementPdf(const QJsonObject& ledger, const StatementHeading& heading);

// "₹1,180.00 to receive" for a positive balance (the party owes), "₹820.00 to pay" for a negative
// one, "Nothing due" for zero.
QString balanceWords(double balance);

} // namespace qv
