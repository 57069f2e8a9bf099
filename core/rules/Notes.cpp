#include "rules/Notes.h"

#include "format/Format.h"
#include "gst/Engine.h"
#include "rules/DocumentKinds.h"
#include "rules/Lines.h"

#include <QJsonArray>

namespace qv::billing {

namespace {

QJsonObject group(const QJsonObject& document, const char* name) { return document.value(QLatin1String(name)).toObject(); }

QString invoiceText(const QJsonObject& document, const char* field) { return toText(group(document, "invoice").value(QLatin1String(field))).trimmed(); }

} // namespace

const QStringList& noteReasons()
{
    static const QStringList reasons{QStringLiteral("Sales return"),          QStringLiteral("Post-sale discount"), QStringLiteral("Deficiency in services"),
                                     QStringLiteral("Correction in invoice"), QStringLiteral("Change in POS"),      QStringLiteral("Others")};
    return reasons;
}

QString salesReturnReason() { return noteReasons().first(); }

QString originalNumber(const QJsonObject& document) { return invoiceText(document, "originalNumber"); }

QString originalDate(const QJsonObject& document) { return invoiceText(document, "originalDate"); }

QString noteReason(const QJsonObject& document) { return invoiceText(document, "reason"); }

bool isSalesReturn(const QString& kind, const QJsonObject& document)
{
    const DocumentKind& k = documentKind(kind);
    return k.refersToOriginal && k.saleSign < 0 && noteReason(document) == salesReturnReason();
}

int stockDirection(const QString& kind, const QJsonObject& document)
{
    const DocumentKind& k = documentKind(kind);
    if (!k.movesStock || k.saleSign == 0)
        return 0;
    if (k.refersToOriginal && !isSalesReturn(kind, document))
        return 0;
    return -k.saleSign;
}

QJsonObject withOriginal(QJsonObject note, const QJsonObject& original, const QString& number, const QString& fallbackDate)
{
    note.insert(QLatin1String("client"), group(original, "client"));

    const QJsonObject seller = group(original, "company");
    QJsonObject company = group(note, "company");
    for (const char* field : {"gstin", "stateCode", "registrationType"}) {
        const QJsonValue v = seller.value(QLatin1String(field));
        if (v.isUndefined() || v.isNull())
            company.remove(QLatin1String(field));
        else
            company.insert(QLatin1String(field), v);
    }
    note.insert(QLatin1String("company"), company);

    const QJsonObject source = group(original, "invoice");
    QJsonObject invoice = group(note, "invoice");
    // The place of supply as the original resolved it: the note keeps it even if the buyer's record changes.
    invoice.insert(QLatin1String("placeOfSupply"), gst::placeOfSupply(original));
    invoice.insert(QLatin1String("reverseCharge"), source.value(QLatin1String("reverseCharge")).toBool());
    // A note on an export is one too, of the same kind.
    const gst::Export exported = gst::exportSupply(original);
    if (exported == gst::Export::None)
        invoice.remove(QLatin1String("exportType"));
    else
        invoice.insert(QLatin1String("exportType"), gst::exportTypes().at(exported == gst::Export::WithTax ? 0 : 1));
    invoice.insert(QLatin1String("originalNumber"), number);
    const QString issued = toText(source.value(QLatin1String("issueDate"))).trimmed().left(10);
    invoice.insert(QLatin1String("originalDate"), issued.isEmpty() ? fallbackDate : issued);
    note.insert(QLatin1String("invoice"), invoice);
    return note;
}

QJsonObject withReturnLines(QJsonObject note, const QJsonObject& original)
{
    QJsonArray lines;
    for (const QJsonValue& v : original.value(QLatin1String("items")).toArray()) {
        QJsonObject line = v.toObject();
        if (!lineCounts(line))
            continue;
        line.insert(QLatin1String("id"), newLineId());
        line.insert(QLatin1String("quantity"), 0);
        lines.append(line);
    }
    note.insert(QLatin1String("items"), lines);
    // The original's discount was shared over all its lines; a return credits the lines at their rates.
    QJsonObject payment = group(note, "payment");
    payment.insert(QLatin1String("discount"), 0);
    note.insert(QLatin1String("payment"), payment);
    return note;
}

QJsonObject withoutUnreturnedLines(QJsonObject note)
{
    QJsonArray kept;
    for (const QJsonValue& v : note.value(QLatin1String("items")).toArray()) {
        if (toNumber(v.toObject().value(QLatin1String("quantity"))) > 0)
            kept.append(v);
    }
    note.insert(QLatin1String("items"), kept);
    return note;
}

} // namespace qv::billing
