#include "billing/EditorRules.h"

#include "format/Format.h"
#include "format/Money.h"
#include "gst/Gstin.h"
#include "gst/States.h"
#include "rules/DocumentKinds.h"
#include "rules/Lines.h"
#include "rules/Numbering.h"

#include <cmath>

namespace qv::editor {

namespace {

QString text(const QJsonObject& record, const char* key) { return toText(record.value(QLatin1String(key))); }

bool hasValue(const QJsonValue& v) { return !v.isNull() && !v.isUndefined() && !toText(v).trimmed().isEmpty(); }

} // namespace

KindTexts textsFor(const QString& kind)
{
    const billing::DocumentKind& k = billing::documentKind(kind);
    KindTexts t;
    t.kindName = k.editorName;
    t.taxed = k.taxed;
    t.kacha = k.key == QLatin1String("kacha");
    t.sectionTitle = t.kindName + QStringLiteral(" Details");
    t.numberLabel = t.kindName + QStringLiteral(" no.");
    t.saveText = QStringLiteral("Save ") + t.kindName;
    t.customerTitle = t.taxed ? QStringLiteral("Select Customer") : QStringLiteral("Select Customer / Payee");
    t.linesTitle = k.linesTitle;
    t.addLineText = t.kacha ? QStringLiteral("+ Add another product") : QStringLiteral("Add item");
    return t;
}

QString joinPhone(const QJsonValue& code, const QJsonValue& phone)
{
    // A country code alone is no phone number.
    if (toText(phone).trimmed().isEmpty())
        return QString();
    QStringList parts;
    for (const QJsonValue& v : {code, phone}) {
        const QString part = toText(v).trimmed();
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

double discountedRate(const QJsonObject& product)
{
    const double price = toNumber(product.value(QLatin1String("sellingPrice")));
    const double discount = toNumber(product.value(QLatin1String("discount")));
    if (discount == 0)
        return price;
    const double rate = product.value(QLatin1String("discountType")).toString() == QLatin1String("amount")
        ? roundRupees(price - discount)
        : lessPercent(price, discount);
    return std::max(0.0, rate);
}

QJsonObject productLine(const QJsonObject& product, const QString& kind, const QJsonValue& documentRate)
{
    const bool taxed = !billing::isUntaxedKind(kind);
    // The product's own rate, 0% included; the document's only when the product names none.
    double tax = 0;
    if (taxed) {
        const QJsonValue own = product.value(QLatin1String("taxRate"));
        tax = hasValue(own) ? toNumber(own) : toNumber(documentRate);
    }
    // A selling price "with Tax" already holds the GST: the engine backs it out instead of adding it.
    const bool inclusive = taxed && text(product, "sellingPriceTaxMode") == QLatin1String("with_tax");
    QJsonArray fields;
    for (const QJsonValue& v : product.value(QLatin1String("customFields")).toArray()) {
        const QJsonObject f = v.toObject();
        if (hasValue(f.value(QLatin1String("label"))) || hasValue(f.value(QLatin1String("value"))))
            fields.append(QJsonObject{{QStringLiteral("label"), text(f, "label")}, {QStringLiteral("value"), text(f, "value")}});
    }
    const QString unit = text(product, "primaryUnit").trimmed();
    const QString discountType = text(product, "discountType");
    return QJsonObject{
        {QStringLiteral("id"), billing::newLineId()},
        {QStringLiteral("productName"), text(product, "productName")},
        {QStringLiteral("description"), text(product, "description")},
        {QStringLiteral("hsnSac"), taxed ? text(product, "hsnSac") : QString()},
        {QStringLiteral("unit"), unit.isEmpty() ? QStringLiteral("PCS") : unit},
        {QStringLiteral("taxRate"), tax},
        {QStringLiteral("taxInclusive"), inclusive},
        {QStringLiteral("quantity"), 1},
        {QStringLiteral("rate"), discountedRate(product)},
        {QStringLiteral("mrp"), toNumber(product.value(QLatin1String("sellingPrice")))},
        {QStringLiteral("cost"), toNumber(product.value(QLatin1String("purchasePrice")))},
        {QStringLiteral("discount"), toNumber(product.value(QLatin1String("discount")))},
        {QStringLiteral("discountType"), discountType.isEmpty() ? QStringLiteral("percent") : discountType},
        {QStringLiteral("barcode"), text(product, "barcode")},
        {QStringLiteral("customFields"), fields},
    };
}

QJsonValue documentRateAfter(const QJsonObject& product, const QString& kind, const QJsonValue& current)
{
    if (billing::isUntaxedKind(kind))
        return 0;
    const double rate = toNumber(product.value(QLatin1String("taxRate")));
    return rate != 0 ? QJsonValue(rate) : current;
}

qsizetype lineWithBarcode(const QJsonArray& items, const QJsonObject& product)
{
    const QString code = text(product, "barcode").trimmed();
    if (code.isEmpty())
        return -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (text(items[i].toObject(), "barcode").trimmed() == code)
            return i;
    }
    return -1;
}

QJsonObject kachaLine()
{
    QJsonArray fields;
    for (const QString& label : kDefaultKachaFields)
        fields.append(QJsonObject{{QStringLiteral("label"), label}, {QStringLiteral("value"), QString()}});
    return QJsonObject{{QStringLiteral("id"), billing::newLineId()}, {QStringLiteral("productName"), QString()},
                       {QStringLiteral("description"), QString()},      {QStringLiteral("hsnSac"), QString()},
                       {QStringLiteral("unit"), QStringLiteral("PCS")}, {QStringLiteral("taxRate"), 0},
                       {QStringLiteral("quantity"), 1},                 {QStringLiteral("rate"), 0},
                       {QStringLiteral("customFields"), fields}};
}

QJsonObject clientFromCustomer(const QJsonObject& c)
{
    QString address = text(c, "billingAddress");
    if (address.isEmpty())
        address = text(c, "shippingAddress");
    // The buyer's GSTIN and State decide the place of supply, and so the tax head.
    const QString gstin = gst::cleanGstin(text(c, "gstin"));
    QString state = gst::normalizeStateCode(text(c, "stateCode"));
    if (state.isEmpty())
        state = gst::gstinStateCode(gstin);
    return QJsonObject{{QStringLiteral("name"), text(c, "fullName")},
                       {QStringLiteral("email"), text(c, "email")},
                       {QStringLiteral("phone"), joinPhone(c.value(QLatin1String("phoneCountryCode")), c.value(QLatin1String("phone")))},
                       {QStringLiteral("address"), address},
                       {QStringLiteral("gstin"), gstin},
                       {QStringLiteral("stateCode"), state},
                       {QStringLiteral("shippingAddress"), text(c, "shippingAddress")}};
}

QJsonObject companyFromProfile(const QJsonObject& p)
{
    QString name = text(p, "companyName");
    if (name.isEmpty())
        name = text(p, "tradeBrandName");
    QString address = text(p, "billingAddress");
    if (address.isEmpty())
        address = text(p, "shippingAddress");
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("email"), text(p, "email")},
                       {QStringLiteral("phone"), joinPhone(p.value(QLatin1String("phoneCountryCode")), p.value(QLatin1String("phone")))},
                       {QStringLiteral("address"), address},
                       {QStringLiteral("gstin"), text(p, "gstin")},
                       {QStringLiteral("stateCode"), text(p, "stateCode")},
                       {QStringLiteral("registrationType"), text(p, "registrationType")},
                       {QStringLiteral("logoUrl"), text(p, "logoUrl")}};
}

bool businessDetailsReady(const QJsonObject& company)
{
    return !text(company, "name").trimmed().isEmpty()
        && (!text(company, "email").trimmed().isEmpty() || !text(company, "phone").trimmed().isEmpty());
}

QJsonObject paymentWithAccount(QJsonObject payment, const QJsonObject& a)
{
    payment.insert(QLatin1String("bankAccountId"), a.value(QLatin1String("id")));
    payment.insert(QLatin1String("bankName"), text(a, "bankName"));
    payment.insert(QLatin1String("accountName"), text(a, "accountHolderName"));
    payment.insert(QLatin1String("accountNumber"), text(a, "accountNumber"));
    payment.insert(QLatin1String("ifscCode"), text(a, "ifscCode"));
    payment.insert(QLatin1String("branchName"), text(a, "branchName"));
    payment.insert(QLatin1String("upiId"), text(a, "upiId"));
    return payment;
}

QJsonObject signatureGroup(const QJsonObject& s)
{
    return QJsonObject{{QStringLiteral("id"), s.value(QLatin1String("id"))},
                       {QStringLiteral("name"), text(s, "name")},
                       {QStringLiteral("imageData"), text(s, "imageData")}};
}

QJsonObject defaultRecord(const QJsonArray& records)
{
    for (const QJsonValue& v : records) {
        if (v.toObject().value(QLatin1String("isDefault")).toBool())
            return v.toObject();
    }
    return records.isEmpty() ? QJsonObject() : records.first().toObject();
}

QJsonObject recordWithId(const QJsonArray& records, const QJsonValue& id)
{
    if (!hasValue(id))
        return {};
    const double wanted = toNumber(id);
    for (const QJsonValue& v : records) {
        if (toNumber(v.toObject().value(QLatin1String("id"))) == wanted)
            return v.toObject();
    }
    return {};
}

QString numberTakenMessage(const QString& kind, const QString& number)
{
    return QStringLiteral("%1 %2 already exists. Change the number.").arg(textsFor(kind).kindName, number);
}

} // namespace qv::editor
