/*
 * Turns the tax part of a purchase body into the payload and total that get stored. readTaxDetails
 * merges each line's rate into its stored line, reads the supplier and bill details, fills gaps
 * from the account's vendor and business records, and last hands the finished payload to the GST
 * engine for the figures. Bad input throws a 422 before anything is written, as that path only
 * reads the database. storeBillDate does the one write and needs the purchase row to exist, so it
 * comes after the insert or update.
 */
#include "api/purchases_gst.h"

#include "api/Fields.h"
#include "format/Format.h"
#include "format/Money.h"
#include "gst/Gstin.h"
#include "gst/Returns.h"
#include "gst/States.h"

#include <QDate>

namespace qv::server::api::purchases {

using http::HttpError;

namespace {

// Naming one of these in the body is enough to switch on the tax handling in readTaxDetails. A
// detail missing from this list would be dropped when it is the only one sent.
const QStringList kDetailFields{QStringLiteral("supplierGstin"), QStringLiteral("supplierState"), QStringLiteral("billNumber"),
                                QStringLiteral("billDate"), QStringLiteral("reverseCharge")};

// The sign comes once, after the last rate: 5 and 18 read as "5, 18%".
QString ratesText()
{
    QStringList rates;
    for (const double r : gst::returns::gstRates())
        rates << toText(QJsonValue(r));
    return rates.join(QStringLiteral(", ")) + QLatin1Char('%');
}

// A line's tax rate: absent, null or blank is none; otherwise a GST rate.
QJsonValue lineRate(const QJsonObject& line, int index)
{
    const QJsonValue v = line.value(QLatin1String("taxRate"));
    if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().trimmed().isEmpty()))
        return QJsonValue();
    // A value that is neither number nor text, such as true, ends as nullopt and is refused below
    // instead of passing as no rate.
    const std::optional<double> rate = v.isDouble() ? std::optional<double>(v.toDouble())
                                       : v.isString() ? readNumber(v.toString(), 4, ExtraDecimals::Refuse)
                                                      : std::nullopt;
    if (!rate || !gst::returns::isGstRate(*rate))
        throw HttpError(422, QStringLiteral("Line %1: the tax rate must be a GST rate (%2).").arg(index + 1).arg(ratesText()));
    return *rate;
}

bool lineInclusive(const QJsonObject& line, int index)
{
    const QJsonValue v = line.value(QLatin1String("taxInclusive"));
    if (v.isUndefined() || v.isNull())
        return false;
    // Text such as "true" is refused too, since a wrong guess would change whether tax is added to
    // the cost or taken out of it.
    if (!v.isBool())
        throw HttpError(422, QStringLiteral("Line %1: taxInclusive must be true or false.").arg(index + 1));
    return v.toBool();
}

// The profile's State code wins; without a usable one, the State comes from the GSTIN, whose first
// two digits are its State code (29 for Karnataka). Empty when the account has no profile.
QString businessState(db::Sql& sql, qint64 accountId)
{
    const auto row = sql.one(QStringLiteral("SELECT state_code, gstin FROM company_profiles WHERE account_id = ?"), {accountId});
    if (!row)
        return {};
    const QString state = gst::normalizeStateCode(row->value(QStringLiteral("state_code")).toString());
    return state.isEmpty() ? gst::gstinStateCode(gst::cleanGstin(row->value(QStringLiteral("gstin")).toString())) : state;
}

// The chosen vendor's GSTIN and State, for a body that names neither.
std::pair<QString, QString> vendorDetails(db::Sql& sql, qint64 accountId, const std::optional<qint64>& supplierId)
{
    if (!supplierId)
        return {};
    const auto row = sql.one(QStringLiteral("SELECT gstin, state_code FROM customers WHERE account_id = ? AND id = ? AND party_type = 'vendor'"),
                             {accountId, *supplierId});
    // An id that is not a vendor of the account raises no error here; checkSupplier refuses it
    // later, inside the transaction.
    if (!row)
        return {};
    return {gst::cleanGstin(row->value(QStringLiteral("gstin")).toString()), gst::normalizeStateCode(row->value(QStringLiteral("state_code")).toString())};
}

} // namespace

TaxDetails readTaxDetails(db::Sql& sql, qint64 accountId, const http::JsonBody& body, const std::optional<qint64>& supplierId,
                          const QJsonArray& storedLines, qint64 linesTotalPaise)
{
    const QJsonArray items = body.array(QStringLiteral("items")).value_or(QJsonArray());
    bool anyDetail = std::any_of(kDetailFields.begin(), kDetailFields.end(), [&](const QString& f) { return body.has(f); });
    QJsonArray lines;
    for (qsizetype i = 0; i < storedLines.size(); ++i) {
        // Pairing by index holds because readLines makes one line per item, in order, and has
        // already refused items that are not objects.
        const QJsonObject sent = items.at(i).toObject();
        QJsonObject line = storedLines.at(i).toObject();
        const QJsonValue rate = lineRate(sent, int(i));
        const bool inclusive = lineInclusive(sent, int(i));
        // Sending either key stores both: a line with only taxRate 18 also gets taxInclusive
        // false. A line with neither keeps its plain form.
        if (sent.contains(QLatin1String("taxRate")) || sent.contains(QLatin1String("taxInclusive"))) {
            anyDetail = true;
            line.insert(QStringLiteral("taxRate"), rate);
            line.insert(QStringLiteral("taxInclusive"), inclusive);
        }
        lines.append(line);
    }
    TaxDetails out{QJsonObject{{QStringLiteral("items"), lines}}, linesTotalPaise, {}};
    if (!anyDetail)
        return out; // stored as purchases always were

    QString gstin = gst::cleanGstin(body.text(QStringLiteral("supplierGstin")));
    if (!gstin.isEmpty()) {
        if (const gst::GstinProblem p = gst::checkGstin(gstin); p != gst::GstinProblem::None)
            throw HttpError(422, gst::gstinProblemText(p, QStringLiteral("The supplier's GSTIN")));
    }
    const QString stateText = body.text(QStringLiteral("supplierState")).trimmed();
    QString state = gst::normalizeStateCode(stateText);
    if (!stateText.isEmpty() && state.isEmpty())
        throw HttpError(422, QStringLiteral("The supplier's State must be a GST State code, as 29 for Karnataka."));
    // The vendor record is used only when both are blank, so a GSTIN from the body is never paired
    // with a State from the record, or the reverse.
    if (gstin.isEmpty() && state.isEmpty()) {
        const auto [vendorGstin, vendorState] = vendorDetails(sql, accountId, supplierId);
        gstin = vendorGstin;
        state = vendorState;
    }
    const QString billNumber = body.text(QStringLiteral("billNumber")).trimmed();
    http::checkLength(billNumber, kIdentifierChars, QStringLiteral("The supplier's bill number"));
    const QString dateText = body.text(QStringLiteral("billDate")).trimmed();
    const QDate billDate = QDate::fromString(dateText, Qt::ISODate);
    // The text itself is stored, so it must be exactly as long as YYYY-MM-DD; a date followed by a
    // time is refused.
    if (!dateText.isEmpty() && (dateText.size() != 10 || !billDate.isValid()))
        throw HttpError(422, QStringLiteral("The bill date must be a date such as 2025-05-03."));
    const bool reverseCharge = body.boolean(QStringLiteral("reverseCharge")).value_or(false);

    out.payload.insert(QStringLiteral("supplierGstin"), gstin);
    out.payload.insert(QStringLiteral("supplierState"), state);
    out.payload.insert(QStringLiteral("billNumber"), billNumber);
    out.payload.insert(QStringLiteral("billDate"), dateText);
    out.payload.insert(QStringLiteral("reverseCharge"), reverseCharge);
    // Our State when the purchase was made, so that the tax reads the same later.
    out.payload.insert(QStringLiteral("placeOfSupply"), businessState(sql, accountId));
    out.billDate = dateText;
    // Details without tax are still kept in the payload, but it gets no tax figures and the total
    // stays linesTotalPaise.
    if (!gst::returns::purchaseHasTax(out.payload))
        return out;
    // Runs after the inserts above because the engine reads the States, reverse charge and lines
    // from the payload. Two units at 100 rupees plus 18% give taxable 200 and tax 36, so the total
    // is 236, or 200 under reverse charge.
    const gst::DocumentFigures f = gst::returns::purchaseFigures(out.payload);
    out.payload.insert(QStringLiteral("taxable"), rupeesFromPaise(f.taxable));
    out.payload.insert(QStringLiteral("cgst"), rupeesFromPaise(f.cgst));
    out.payload.insert(QStringLiteral("sgst"), rupeesFromPaise(f.sgst));
    out.payload.insert(QStringLiteral("igst"), rupeesFromPaise(f.igst));
    out.payload.insert(QStringLiteral("tax"), rupeesFromPaise(f.tax));
    // The supplier's bill: what the lines come to with their tax (the buyer pays reverse-charge tax to
    // the government, not to the supplier).
    out.totalPaise = f.reverseCharge ? f.taxable : f.lineTotal;
    if (out.totalPaise > kMaxPaise)
        throw HttpError(422, QStringLiteral("The purchase total is too large."));
    return out;
}

// Runs even without a date, so an edit that leaves the date out replaces the earlier one.
void storeBillDate(db::Sql& sql, qint64 accountId, qint64 purchaseId, const QString& billDate)
{
    sql.change(QStringLiteral("UPDATE purchases SET bill_date = ? WHERE account_id = ? AND id = ?"),
               {billDate.isEmpty() ? QStringLiteral("") : billDate, accountId, purchaseId});
}

} // namespace qv::server::api::purchases
