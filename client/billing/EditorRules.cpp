/*
 * Converts customer, product, profile, bank and signature records into the groups of a document
 * and works out the captions for its kind, without widgets and without keeping anything between
 * calls. Most records are first parsed by the service types' fromJson and then copied field by
 * field, with a second choice where the first is empty. The document kind decides whether tax
 * details reach a line or are blanked. defaultRecord and recordWithId pick one record from a
 * loaded list, in the form paymentWithAccount and signatureGroup take.
 */
#include "billing/EditorRules.h"

#include "format/Format.h"
#include "format/Money.h"
#include "gst/Gstin.h"
#include "gst/States.h"
#include "rules/DocumentKinds.h"
#include "rules/Lines.h"
#include "rules/Numbering.h"
#include "service/BankAccountsApi.h"
#include "service/CustomersApi.h"
#include "service/ItemsApi.h"

#include <cmath>

namespace qv::editor {

namespace {

QString text(const QJsonObject& record, const char* key) { return toText(record.value(QLatin1String(key))); }

// Missing, null and whitespace-only values all count as absent, which lets recordWithId stop
// before it turns one into a number.
bool hasValue(const QJsonValue& v) { return !v.isNull() && !v.isUndefined() && !toText(v).trimmed().isEmpty(); }

} // namespace

KindTexts textsFor(const QString& kind)
{
    const billing::DocumentKind& k = billing::documentKind(kind);
    KindTexts t;
    t.kindName = k.editorName;
    t.taxed = k.taxed;
    // Tested on the key of the kind that was looked up, not on the argument, so it agrees with the
    // name and titles taken from the same entry.
    t.kacha = k.key == QLatin1String("kacha");
    t.sectionTitle = t.kindName + QStringLiteral(" Details");
    t.numberLabel = t.kindName + QStringLiteral(" no.");
    t.saveText = QStringLiteral("Save ") + t.kindName;
    // The customer title follows taxed, the add-line text below follows kacha; an untaxed kind
    // other than kacha still gets "Add item".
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
    // Both parts are trimmed before joining, so " +91" and "98300 11111 " give "+91 98300 11111";
    // spaces inside the number stay.
    QStringList parts;
    for (const QJsonValue& v : {code, phone}) {
        const QString part = toText(v).trimmed();
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

// With a price of 200, a discount of 10 gives 180 as a percentage and 190 as an amount. An amount
// of 250 would give -50 and is raised to 0.
double discountedRate(const QJsonObject& product)
{
    const items::Item item = items::Item::fromJson(product);
    const double price = item.sellingPrice.value_or(0);
    const double discount = item.discount.value_or(0);
    // Without a discount the stored price is returned untouched; rounding applies only to a
    // computed rate.
    if (discount == 0)
        return price;
    const double rate = item.discountType == QLatin1String("amount") ? roundRupees(price - discount) : lessPercent(price, discount);
    return std::max(0.0, rate);
}

invoices::Line productLine(const QJsonObject& product, const QString& kind, double documentRate)
{
    const items::Item item = items::Item::fromJson(product);
    // One flag gates the tax details: for untaxed kinds the HSN/SAC stays empty, the tax rate 0
    // and the tax-inclusive mode off, whatever the product holds.
    const bool taxed = !billing::isUntaxedKind(kind);
    invoices::Line line;
    line.id = billing::newLineId();
    line.productName = item.productName;
    line.description = item.description;
    line.hsnSac = taxed ? item.hsnSac : QString();
    const QString unit = item.primaryUnit.trimmed();
    line.unit = unit.isEmpty() ? QStringLiteral("PCS") : unit;
    // The product's own rate, 0% included; the document's only when the product names none.
    line.taxRate = taxed ? item.taxRate.value_or(documentRate) : 0.0;
    // A selling price "with Tax" already holds the GST: the engine backs it out instead of adding it.
    line.taxInclusive = taxed && item.sellingPriceTaxMode == QLatin1String("with_tax");
    line.quantity = 1;
    // The rate is already net of the discount, while mrp, discount and discountType keep the
    // figures behind it: 200 less 10 percent is stored as rate 180, mrp 200, discount 10.
    line.rate = discountedRate(product);
    line.mrp = item.sellingPrice.value_or(0);
    line.cost = item.purchasePrice.value_or(0);
    line.discount = item.discount.value_or(0);
    // An empty type is written as percent, in step with discountedRate, which treats everything
    // but "amount" as a percentage.
    line.discountType = item.discountType.isEmpty() ? QStringLiteral("percent") : item.discountType;
    line.barcode = item.barcode;
    // A field is dropped only when label and value are both blank; a label still waiting for its
    // value is kept.
    for (const items::CustomField& f : item.customFields) {
        if (f.label.trimmed().isEmpty() && f.value.trimmed().isEmpty())
            continue;
        invoices::CustomField field;
        field.label = f.label;
        field.value = f.value;
        line.customFields.append(field);
    }
    return line;
}

double documentRateAfter(const QJsonObject& product, const QString& kind, double current)
{
    if (billing::isUntaxedKind(kind))
        return 0;
    // Missing and 0 are treated alike here, unlike in productLine. With a current rate of 18, a 0%
    // product leaves the document at 18 though its own line gets 0; a 5% product moves the
    // document to 5.
    const double rate = items::Item::fromJson(product).taxRate.value_or(0);
    return rate != 0 ? rate : current;
}

qsizetype lineWithBarcode(const QList<invoices::Line>& items, const QJsonObject& product)
{
    const QString code = items::Item::fromJson(product).barcode.trimmed();
    // Without this check a product that has no barcode would match the first line that has none
    // either.
    if (code.isEmpty())
        return -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].barcode.trimmed() == code)
            return i;
    }
    return -1;
}

invoices::Line kachaLine()
{
    // Unit and quantity come from the blank record; only the tax rate, the rate and the custom
    // fields are set here.
    invoices::Line line = invoices::Line::fromJson(billing::blankLineItem());
    line.taxRate = 0;
    line.rate = 0;
    for (const QString& label : kDefaultKachaFields) {
        invoices::CustomField field;
        field.label = label; // a new record: written with its empty value
        line.customFields.append(field);
    }
    return line;
}

invoices::Client clientFromCustomer(const QJsonObject& customer)
{
    const customers::Party party = customers::Party::fromJson(customer);
    invoices::Client client;
    client.name = party.fullName;
    client.email = party.email;
    client.phone = joinPhone(party.phoneCountryCode, party.phone);
    // A customer with only a shipping address gets it in both address fields.
    client.address = party.billingAddress.isEmpty() ? party.shippingAddress : party.billingAddress;
    // The buyer's GSTIN and State decide the place of supply, and so the tax head.
    client.gstin = gst::cleanGstin(party.gstin);
    client.stateCode = gst::normalizeStateCode(party.stateCode);
    // The customer's own State wins. The fallback reads the cleaned GSTIN, so client.gstin must be
    // set before this step.
    if (client.stateCode.isEmpty())
        client.stateCode = gst::gstinStateCode(client.gstin);
    client.shippingAddress = party.shippingAddress;
    return client;
}

invoices::Company companyFromProfile(const QJsonObject& p)
{
    invoices::Company company;
    company.name = text(p, "companyName");
    if (company.name.isEmpty())
        company.name = text(p, "tradeBrandName");
    company.address = text(p, "billingAddress");
    if (company.address.isEmpty())
        company.address = text(p, "shippingAddress");
    company.email = text(p, "email");
    company.phone = joinPhone(p.value(QLatin1String("phoneCountryCode")), p.value(QLatin1String("phone")));
    company.gstin = text(p, "gstin");
    company.stateCode = text(p, "stateCode");
    company.registrationType = text(p, "registrationType");
    company.logoUrl = text(p, "logoUrl");
    return company;
}

bool businessDetailsReady(const invoices::Company& company)
{
    // joinPhone returns nothing for a bare country code, so a profile with a name, "+91" and no
    // e-mail address is not ready.
    return !company.name.trimmed().isEmpty() && (!company.email.trimmed().isEmpty() || !company.phone.trimmed().isEmpty());
}

invoices::Payment paymentWithAccount(invoices::Payment payment, const QJsonObject& account)
{
    const bankAccounts::BankAccount a = bankAccounts::BankAccount::fromJson(account);
    // An id of 0 is stored as no id. The bank fields below are overwritten even by empty values,
    // so nothing of a previously chosen account remains; the other payment fields pass through.
    payment.bankAccountId = a.id != 0 ? std::optional(a.id) : std::nullopt;
    payment.bankName = a.bankName;
    payment.accountName = a.accountHolderName;
    payment.accountNumber = a.accountNumber;
    payment.ifscCode = a.ifscCode;
    payment.branchName = a.branchName;
    payment.upiId = a.upiId;
    return payment;
}

invoices::Signature signatureGroup(const QJsonObject& s)
{
    invoices::Signature signature;
    api::readValue(s.value(QLatin1String("id")), signature.id);
    signature.name = text(s, "name");
    signature.imageData = text(s, "imageData");
    return signature;
}

QJsonObject defaultRecord(const QJsonArray& records)
{
    // The first marked record wins if several are marked. toBool() is false for anything but a
    // JSON boolean, so a 1 does not count as marked.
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
    // The two-argument arg() fills both places in one pass, so a document number that itself
    // contains "%1" is shown as typed.
    return QStringLiteral("%1 %2 already exists. Change the number.").arg(textsFor(kind).kindName, number);
}

} // namespace qv::editor
