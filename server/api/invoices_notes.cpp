/*
 * Keeps credit and debit notes consistent with the invoice they adjust, from both sides. Before a
 * note is saved, prepareNote tests it against the stored invoice and the other live notes; before
 * an adjusted invoice is saved again, checkAdjusted tests the new version against its notes. Both
 * use the same reading of live notes, quantities per item and sums in paise, so a rule changed on
 * one side usually has to change on the other. refreshOriginal comes after a note's save or
 * cancellation and rewrites what the invoice's row says about its notes.
 */
#include "api/invoices_notes.h"

#include "api/Fields.h"
#include "api/payments.h"
#include "format/Format.h"
#include "format/Money.h"
#include "http/Http.h"
#include "ledger/LineMatch.h"
#include "rules/DocumentKinds.h"
#include "rules/Lines.h"
#include "rules/Notes.h"
#include "rules/Totals.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <map>
#include <vector>

namespace qv::server::api::notes {

namespace {

using http::HttpError;

// Quantities are compared to six decimals, as they are stored.
constexpr double kQuantityEpsilon = 1e-7;

// Both forms name the column "payload", which is the name payloadOf looks up.
QString payloadColumn(const db::Sql& sql)
{
    // On SQLite the JSON is read as bytes: as text it would go through UTF-16 and back.
    return sql.dialect() == db::Dialect::Sqlite ? QStringLiteral("CAST(payload AS BLOB) AS payload") : QStringLiteral("payload");
}

// Takes either form payloadColumn can produce, bytes or text. JSON that does not parse gives an
// empty object, which has no lines.
QJsonObject payloadOf(const db::Row& row)
{
    const QVariant v = row.value(QStringLiteral("payload"));
    return QJsonDocument::fromJson(v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8()).object();
}

bool isCancelled(const QString& status) { return status.trimmed().compare(QLatin1String("Cancelled"), Qt::CaseInsensitive) == 0; }

QString quantityText(double q) { return toText(QJsonValue(q)); }

QString money(qint64 paise) { return formatRupees(rupeesFromPaise(paise)); }

struct Note {
    QString number;
    QString kind;
    qint64 totalPaise = 0;
    QJsonObject payload;
};

// The live notes adjusting `original` other than `except`, in the order they were made.
std::vector<Note> liveNotes(db::Sql& sql, qint64 accountId, const QString& original, const QString& except)
{
    // is_sale = TRUE is what makes a row count as live here. Leaving out `except` lets a note be
    // saved again without being counted against itself.
    std::vector<Note> out;
    for (const db::Row& row : sql.all(QStringLiteral("SELECT invoice_number, document_type, total_paise, %1 FROM invoices "
                                                     "WHERE account_id = ? AND original_number = ? AND invoice_number <> ? AND is_sale = TRUE "
                                                     "ORDER BY created_at, id")
                                          .arg(payloadColumn(sql)),
                                      {accountId, original, except}))
        out.push_back({row.value(QStringLiteral("invoice_number")).toString(), row.value(QStringLiteral("document_type")).toString(),
                       row.value(QStringLiteral("total_paise")).toLongLong(), payloadOf(row)});
    return out;
}

// Lines are compared by the item they belong to (the design's line → item rule), else by name.
struct Quantities {
    std::map<QString, double> byKey;
    std::map<QString, QString> names; // key → the name as a line wrote it first
};

// Adds up what a document sells or brings back per item, so that two lines of the same item, 3 and
// 2, count as 5. Lines that do not count are left out.
Quantities quantities(const ledger::ItemMatcher& items, const QJsonObject& payload)
{
    Quantities out;
    for (const QJsonValue& v : payload.value(QLatin1String("items")).toArray()) {
        const QJsonObject line = v.toObject();
        if (!billing::lineCounts(line))
            continue;
        const QString name = toText(line.value(QLatin1String("productName"))).trimmed();
        const ledger::ItemRef* item = items.match(line);
        // The prefixes keep the two sorts of key apart, so an unmatched line named "7" never meets
        // the item with id 7. Names are case-folded, so "Soap" and "SOAP" are one key.
        const QString key = item ? QStringLiteral("item:%1").arg(item->id) : QStringLiteral("name:") + name.toCaseFolded();
        out.byKey[key] += toNumber(line.value(QLatin1String("quantity")));
        // Kept for error messages only; the key itself is not fit to show.
        if (!out.names.count(key))
            out.names[key] = name.isEmpty() ? (item ? item->name : QStringLiteral("A line")) : name;
    }
    return out;
}

// What the live sales returns among `notes` brought back, by line key.
std::map<QString, double> returned(const ledger::ItemMatcher& items, const std::vector<Note>& notes)
{
    std::map<QString, double> out;
    for (const Note& n : notes) {
        // Other notes may list lines too, but those bring no goods back and must not use up the
        // quantity that can be returned.
        if (!billing::isSalesReturn(n.kind, n.payload))
            continue;
        for (const auto& [key, q] : quantities(items, n.payload).byKey)
            out[key] += q;
    }
    return out;
}

struct Adjustment {
    qint64 creditedPaise = 0; // Σ live credit notes
    qint64 debitedPaise = 0;  // Σ live debit notes
};

// Splits the notes' totals by the sign of their kind: negative is credit, everything else is
// debit. Each total is added as stored, so both sums are amounts to add or subtract by the caller.
Adjustment adjustment(const std::vector<Note>& notes)
{
    Adjustment a;
    for (const Note& n : notes)
        (billing::documentKind(n.kind).saleSign < 0 ? a.creditedPaise : a.debitedPaise) += n.totalPaise;
    return a;
}

QString lower(const QString& label) { return label.toLower(); }

// Tests each returned item against what the original sold less earlier returns. `others` must not
// contain the note being saved, or its own quantities would count twice.
void checkReturn(const ledger::ItemMatcher& items, const QString& originalNumber, const QJsonObject& original, const QJsonObject& note,
                 const std::vector<Note>& others)
{
    const Quantities sold = quantities(items, original);
    const Quantities back = quantities(items, note);
    const std::map<QString, double> earlier = returned(items, others);
    bool any = false;
    for (const auto& [key, q] : back.byKey) {
        // A line left at zero returns nothing, so it need not be on the invoice; a note with only
        // such lines is refused at the end.
        if (q <= 0)
            continue;
        any = true;
        const auto it = sold.byKey.find(key);
        if (it == sold.byKey.end())
            throw HttpError(422, QStringLiteral("%1 is not on invoice %2.").arg(back.names.at(key), originalNumber));
        const double before = earlier.count(key) ? earlier.at(key) : 0;
        // With 10 sold and 4 back earlier, returning 7 makes 11 and is refused with 6 left;
        // returning 6 passes. The epsilon absorbs binary rounding, where 0.1 + 0.2 comes out
        // slightly above 0.3.
        if (q + before > it->second + kQuantityEpsilon) {
            // Earlier returns may already equal or exceed the quantity sold; the message then says
            // 0, not a negative number.
            const double left = std::max(0.0, it->second - before);
            throw HttpError(422,
                            QStringLiteral("Only %1 of %2 can be returned: invoice %3 sold %4 and %5 came back earlier.")
                                .arg(quantityText(left), back.names.at(key), originalNumber, quantityText(it->second), quantityText(before)));
        }
    }
    if (!any)
        throw HttpError(422, QStringLiteral("Enter the quantity returned on at least one line."));
}

} // namespace

QString storedOriginal(db::Sql& sql, qint64 accountId, const QString& number)
{
    const auto row = sql.one(QStringLiteral("SELECT original_number FROM invoices WHERE account_id = ? AND invoice_number = ?"), {accountId, number});
    return row ? row->value(QStringLiteral("original_number")).toString() : QString();
}

// Cheap checks on the payload come first, then the original's row is read, and locked where the
// dialect allows, before the other notes are. Two notes for one invoice saved together on
// PostgreSQL therefore take turns, provided the caller holds a transaction, and the second sees
// the first.
QJsonObject prepareNote(db::Sql& sql, qint64 accountId, const ledger::BusinessClock& clock, const QString& number, const QString& kind, QJsonObject payload)
{
    const billing::DocumentKind& noteKind = billing::documentKind(kind);
    const QString originalNumber = billing::originalNumber(payload);
    if (originalNumber.isEmpty())
        throw HttpError(422, QStringLiteral("A %1 needs the number of the invoice it adjusts.").arg(lower(noteKind.label)));
    http::checkLength(originalNumber, kIdentifierChars, QStringLiteral("The original invoice number"));
    if (!billing::noteReasons().contains(billing::noteReason(payload)))
        throw HttpError(422, QStringLiteral("Choose the reason for the %1: %2.").arg(lower(noteKind.label), billing::noteReasons().join(QStringLiteral(", "))));

    // Another account's document reads as none: the same answer as for a number never saved.
    const QString lock = sql.dialect() == db::Dialect::Postgres ? QStringLiteral(" FOR UPDATE") : QString();
    const auto row =
        sql.one(QStringLiteral("SELECT document_type, status, total_paise, created_at, %1 FROM invoices WHERE account_id = ? AND invoice_number = ?")
                        .arg(payloadColumn(sql))
                    + lock,
                {accountId, originalNumber});
    // A note naming its own number gets the same answer as one naming an unknown invoice.
    if (!row || originalNumber == number)
        throw HttpError(422, QStringLiteral("No saved invoice is numbered %1.").arg(originalNumber));
    const billing::DocumentKind& originalKind = billing::documentKind(row->value(QStringLiteral("document_type")).toString());
    if (!originalKind.takesNotes)
        throw HttpError(422, QStringLiteral("%1 is a %2: a %3 adjusts an invoice.").arg(originalNumber, lower(originalKind.label), lower(noteKind.label)));
    // A cancelled note adjusts nothing: it may be saved whatever became of the invoice.
    const bool cancelledNote = isCancelled(payload.value(QLatin1String("invoice")).toObject().value(QLatin1String("status")).toString());
    if (!cancelledNote && isCancelled(row->value(QStringLiteral("status")).toString()))
        throw HttpError(422, QStringLiteral("Invoice %1 is cancelled: there is nothing left to adjust.").arg(originalNumber));

    const QJsonObject original = payloadOf(*row);
    const QString createdDay = clock.dayOf(row->value(QStringLiteral("created_at")).toLongLong()).toString(Qt::ISODate);
    // Done before the remaining checks, so that they judge the payload that will be stored. A
    // cancelled note gets these fields as well, then leaves early.
    payload = billing::withOriginal(payload, original, originalNumber, createdDay);
    if (cancelledNote)
        return payload;
    const std::vector<Note> others = liveNotes(sql, accountId, originalNumber, number);
    if (billing::isSalesReturn(kind, payload))
        checkReturn(ledger::ItemMatcher(sql, accountId), originalNumber, original, payload, others);
    // Only a note that takes money off has a ceiling; a debit note raises the amount later credit
    // notes may use.
    if (noteKind.saleSign < 0) {
        const Adjustment a = adjustment(others);
        // For an invoice of 100000 paise with 20000 in debit notes and 30000 in other credit
        // notes, the room is 90000. A credit note of exactly 90000 passes.
        const qint64 room = row->value(QStringLiteral("total_paise")).toLongLong() + a.debitedPaise - a.creditedPaise;
        const qint64 total = billing::computeTotals(payload).totalPaise;
        if (total > room)
            throw HttpError(422,
                            QStringLiteral("Credit notes can take at most %1 off invoice %2; this one takes %3.")
                                .arg(money(std::max<qint64>(0, room)), originalNumber, money(total)));
    }
    return payload;
}

// The same limits as prepareNote, seen from the invoice: here the notes stand and the new version
// must still cover them. `payload` and `totalPaise` are the version about to be saved, not the
// stored one.
void checkAdjusted(db::Sql& sql, qint64 accountId, const QString& number, const QString& kind, const QJsonObject& payload, qint64 totalPaise)
{
    const std::vector<Note> notes = liveNotes(sql, accountId, number, QStringLiteral(""));
    if (notes.empty())
        return;
    // Notes come oldest first, so the messages name the earliest one.
    const QString first = notes.front().number;
    const QString firstLabel = billing::documentKind(notes.front().kind).label;
    if (!billing::documentKind(kind).takesNotes)
        throw HttpError(422, QStringLiteral("%1 %2 adjusts %3: it stays an invoice.").arg(firstLabel, first, number));
    if (isCancelled(payload.value(QLatin1String("invoice")).toObject().value(QLatin1String("status")).toString()))
        throw HttpError(422, QStringLiteral("%1 %2 adjusts %3: cancel the note first.").arg(firstLabel, first, number));

    const ledger::ItemMatcher items(sql, accountId);
    const Quantities sold = quantities(items, payload);
    // Goes through what was returned, not through the invoice's lines, so a line deleted from the
    // invoice is caught: it counts as 0 sold.
    for (const auto& [key, back] : returned(items, notes)) {
        const auto it = sold.byKey.find(key);
        const double now = it == sold.byKey.end() ? 0 : it->second;
        if (back > now + kQuantityEpsilon)
            throw HttpError(422,
                            QStringLiteral("Credit notes brought back %1 of a line of %2: the invoice must still sell at least that many.")
                                .arg(quantityText(back), number));
    }
    const Adjustment a = adjustment(notes);
    // With 50000 paise credited and 10000 debited, a new total below 40000 is refused. The message
    // shows that difference, 40000, as the amount taken off.
    if (a.creditedPaise > totalPaise + a.debitedPaise)
        throw HttpError(422, QStringLiteral("Credit notes take %1 off %2: its total cannot be less.").arg(money(a.creditedPaise - a.debitedPaise), number));
}

// Works the figures out afresh from the live notes instead of adding to the stored ones, so a
// second call gives the same result and a cancelled note drops out by itself.
void refreshOriginal(db::Sql& sql, qint64 accountId, const QString& originalNumber)
{
    if (originalNumber.isEmpty())
        return;
    const auto row = sql.one(QStringLiteral("SELECT id FROM invoices WHERE account_id = ? AND invoice_number = ?"), {accountId, originalNumber});
    if (!row)
        return;
    QStringList numbers;
    qint64 credited = 0;
    for (const db::Row& n : sql.all(QStringLiteral("SELECT invoice_number, total_paise, sale_sign FROM invoices "
                                                   "WHERE account_id = ? AND original_number = ? AND is_sale = TRUE ORDER BY created_at, id"),
                                    {accountId, originalNumber})) {
        numbers << n.value(QStringLiteral("invoice_number")).toString();
        // Debit notes are listed among the numbers but add nothing to the credited amount.
        if (n.value(QStringLiteral("sale_sign")).toInt() < 0)
            credited += n.value(QStringLiteral("total_paise")).toLongLong();
    }
    const qint64 id = row->value(QStringLiteral("id")).toLongLong();
    // Written even when no live note is left, which clears the amount and list after the last one
    // is cancelled.
    sql.change(QStringLiteral("UPDATE invoices SET credited_paise = ?, adjusted_by = ? WHERE account_id = ? AND id = ?"),
               {credited, numbers.isEmpty() ? QStringLiteral("") : numbers.join(QStringLiteral(", ")), accountId, id});
    // Comes after the update, so the row already holds the new credited amount when the document
    // is reconciled.
    payments::reconcileDocument(sql, accountId, id, true);
}

} // namespace qv::server::api::notes
