#pragma once
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Credit and debit notes: documents of a kind that refers to an original (rules/DocumentKinds.h). A
// note names the saved invoice it adjusts in invoice.originalNumber and invoice.originalDate, gives a
// reason in invoice.reason, and takes the invoice's buyer, seller registration and place of supply, so
// that its tax head is the invoice's.
namespace qv::billing {

// The reasons a note may give, in the order the editor offers them.
const QStringList& noteReasons();
// The reason of a credit note that brings goods back: "Sales return".
QString salesReturnReason();

QString originalNumber(const QJsonObject& document);
QString originalDate(const QJsonObject& document);
QString noteReason(const QJsonObject& document);

// A credit note with the reason "Sales return": its lines come back into stock.
bool isSalesReturn(const QString& kind, const QJsonObject& document);

// The direction of the document's stock effect while it stands (cancellation aside): -1 takes its
// lines out (a sale), +1 brings them back (a sales return), 0 moves nothing (a quotation, a debit note,
// a credit note for a discount or a correction).
int stockDirection(const QString& kind, const QJsonObject& document);

// `note` with what it takes from the document it adjusts: the client group whole, the seller's GSTIN,
// State and registration type, the place of supply and reverse charge, and the original's number and
// date (its issue date, else `fallbackDate`).
QJsonObject withOriginal(QJsonObject note, const QJsonObject& original, const QString& number, const QString& fallbackDate);

// The note's lines from the original's: each counting line copied under a new id at quantity 0, so
// that the user sets what comes back.
QJsonObject withReturnLines(QJsonObject note, const QJsonObject& original);

// The lines a sales return keeps when saved: those with a quantity above 0.
QJsonObject withoutUnreturnedLines(QJsonObject note);

} // namespace qv::billing
