#include "pdf/DocumentPdf.h"

#include "format/Format.h"
#include "gst/Engine.h"
#include "gst/Gstin.h"
#include "gst/States.h"
#include "pdf/DocumentPdfParts.h"
#include "pdf/UpiQr.h"
#include "rules/Notes.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonValue>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace qv {

using namespace pdf;

namespace {

// At 7200 dots per inch every font size with one decimal is a whole number of device pixels, so the
// drawn glyphs keep the widths the layout measured.
constexpr int kResolution = 7200;

// The register's stand-in for a walk-in customer's phone: never printed as the customer's.
constexpr auto kWalkInPhone = "+91 90000 00000";

// Trimming is used for the test alone; the chosen value keeps its spaces.
QString firstNonEmpty(std::initializer_list<QString> values)
{
    for (const QString& v : values) {
        if (!v.trimmed().isEmpty())
            return v;
    }
    return {};
}

int countPages(const DrawnDocument& doc);

// The captions of the copies the record asks for ("copies": ["original", "duplicate", "triplicate"]),
// on the documents whose caption is the recipient's original; one copy otherwise.
QStringList copyCaptions(const QJsonObject& record, const DocumentTexts& texts)
{
    static const QList<std::pair<QString, QString>> kCopies{{QStringLiteral("original"), QStringLiteral("ORIGINAL FOR RECIPIENT")},
        {QStringLiteral("duplicate"), QStringLiteral("DUPLICATE FOR TRANSPORTER")},
        {QStringLiteral("triplicate"), QStringLiteral("TRIPLICATE FOR SUPPLIER")}};
    if (texts.caption != kCopies.first().second)
        return {};
    QStringList out;
    for (const QJsonValue& v : record.value(QLatin1String("copies")).toArray()) {
        for (const auto& [key, caption] : kCopies) {
            if (v.toString().trimmed().compare(key, Qt::CaseInsensitive) == 0 && !out.contains(caption))
                out << caption;
        }
    }
    return out;
}

// The seller's registration and the note's reference: a bill of supply has no tax columns or breakdown
// and its own title; a composition dealer declares itself under the title; an unregistered business
// prints no GSTIN; a note names the invoice it adjusts in the lower cells and its place of supply and
// reason beside the buyer.
void applyRegistration(DrawnDocument& d, const QJsonObject& payload)
{
    const gst::Registration registration = gst::registration(payload);
    d.sellerGstin = d.texts.taxLayout && registration != gst::Registration::Unregistered;
    if (d.totals.billOfSupply) {
        d.texts.taxLayout = false;
        d.showReverseCharge = false;
        if (!d.texts.untaxedTitle.isEmpty())
            d.texts.title = d.texts.untaxedTitle;
    }
    if (registration == gst::Registration::Composition && d.totals.billOfSupply)
        d.titleNote = QStringLiteral("composition taxable person, not eligible to collect tax on supplies");
    if (d.totals.exportSupply != gst::Export::None) {
        // An export invoice declares how it is made, and names its shipping bill once there is one.
        d.titleNote = d.totals.exportSupply == gst::Export::WithTax
            ? QStringLiteral("SUPPLY MEANT FOR EXPORT ON PAYMENT OF INTEGRATED TAX")
            : QStringLiteral("SUPPLY MEANT FOR EXPORT UNDER BOND OR LETTER OF UNDERTAKING WITHOUT PAYMENT OF INTEGRATED TAX");
        d.showReverseCharge = false;
        const QString bill = field(d.invoice, "shippingBillNumber").trimmed();
        const QString billDate = field(d.invoice, "shippingBillDate").trimmed();
        const QString port = field(d.invoice, "portCode").trimmed();
        if (!bill.isEmpty())
            d.noteLines << QStringLiteral("Shipping Bill: ") + bill + (billDate.isEmpty() ? QString() : QStringLiteral(" dated ") + billDate);
        if (!port.isEmpty())
            d.noteLines << QStringLiteral("Port Code: ") + port;
    }
    d.sideLabel = QStringLiteral("Due Date:");
    d.sideValue = field(d.invoice, "dueDate");
    if (d.texts.refersToOriginal) {
        d.texts.lowerValue = billing::originalNumber(payload);
        d.sideLabel = QStringLiteral("Original Invoice Date:");
        d.sideValue = billing::originalDate(payload);
        d.noteLines << QStringLiteral("Place of Supply: ") + placeOfSupplyText(payload) << QStringLiteral("Reason: ") + billing::noteReason(payload);
    }
}

} // namespace

DrawnDocument pdf::prepareDrawnDocument(const QJsonObject& record, const QString& companyName, const BankDetails& bank)
{
    DrawnDocument d;
    const QJsonObject payload = record.value(QLatin1String("payload")).toObject();
    d.company = payload.value(QLatin1String("company")).toObject();
    d.client = payload.value(QLatin1String("client")).toObject();
    d.invoice = payload.value(QLatin1String("invoice")).toObject();
    d.payment = payload.value(QLatin1String("payment")).toObject();
    const QString kind = field(payload, "documentType").trimmed();
    d.texts = documentTexts(kind, field(d.client, "address"));
    if (d.texts.taxLayout && d.texts.lowerLabel == QLatin1String("Place of Supply:"))
        d.texts.lowerValue = placeOfSupplyText(payload);

    const QString ownName = field(d.company, "name");
    d.bandCompanyName = firstNonEmpty({ownName, companyName, QStringLiteral("Company")});
    d.signatoryCompanyName = firstNonEmpty({ownName, companyName});
    d.logo = firstNonEmpty({field(d.company, "logoUrl"), field(d.company, "logoData"), field(d.company, "logo")});
    d.signature = field(payload.value(QLatin1String("signature")).toObject(), "imageData");
    d.number = firstNonEmpty({field(d.invoice, "number"), field(record, "billNumber")});
    d.date = firstNonEmpty({field(d.invoice, "issueDate"), field(record, "date")});
    d.customer = firstNonEmpty({field(d.client, "name"), field(record, "customer")});
    const QString recordPhone = field(record, "phone").trimmed() == QLatin1String(kWalkInPhone) ? QString() : field(record, "phone");
    d.phone = firstNonEmpty({field(d.client, "phone"), recordPhone});
    if (d.texts.taxLayout) {
        d.clientGstin = gst::cleanGstin(field(d.client, "gstin"));
        QString state = gst::gstinStateCode(d.clientGstin);
        if (state.isEmpty())
            state = gst::normalizeStateCode(field(d.client, "stateCode"));
        if (!state.isEmpty())
            d.clientState = QStringLiteral("%1 (%2)").arg(gst::stateName(state), state);
        d.showReverseCharge = kind != QLatin1String("quotation");
    }
    const QString shipTo = field(d.client, "shippingAddress").trimmed();
    if (!shipTo.isEmpty() && shipTo.simplified() != field(d.client, "address").simplified())
        d.shipTo = shipTo;
    d.notes = field(payload, "notes");

    PreparedDocument prepared = prepareDocument(payload);
    d.lines = std::move(prepared.lines);
    d.totals = prepared.totals;
    applyRegistration(d, payload);
    d.custom = customColumns(d.lines);
    d.discountColumn = hasLineDiscount(d.lines);
    d.columns = itemColumns(d.texts.taxLayout, d.custom, d.discountColumn);
    d.bank = bank;
    // The UPI QR is the caller's choice (the business's setting), and needs the document's UPI ID.
    // A receipt, a kacha bill (it says "Amount Received") or a paid bill asks for nothing more, and a
    // quotation is no demand for payment: none carries a code to pay.
    const bool settled = kind == QLatin1String("receipt") || kind == QLatin1String("kacha") || kind == QLatin1String("quotation")
        || field(d.invoice, "status").trimmed().compare(QLatin1String("Paid"), Qt::CaseInsensitive) == 0;
    d.copies = copyCaptions(record, d.texts);
    d.reprint = record.value(QLatin1String("reprint")).toBool();
    // A bill of a few lines that would push its totals or bank band to a second page gets the tighter
    // rows when they keep it on one.
    if (d.lines.size() <= 12 && countPages(d) > 1) {
        d.compact = true;
        const double room = totalsBoxHeight(d) - 10.5;
        d.notesBesideTotals = !d.notes.trimmed().isEmpty() && double(notesBesideTotalsLines(d).size()) * lineHeight(8.5) <= room;
        if (countPages(d) > 1)
            d.compact = d.notesBesideTotals = false;
    }
    if (record.value(QLatin1String("upiQr")).toBool() && !settled)
        d.upiUri = upiPaymentUri(bank.upiId, firstNonEmpty({d.signatoryCompanyName, d.bandCompanyName}), d.totals.total, d.number); // the printed total, for this bill
    return d;
}

namespace {

// The company band with the number and dates beside it; returns its height.
double drawCompanyBand(Canvas& c, const DrawnDocument& d)
{
    const bool hasLogo = !d.logo.trimmed().isEmpty();
    const double tx = hasLogo ? 35 : 12;
    const double wrapWidth = hasLogo ? 63 : 86;
    const TextStyle nameStyle{true, 10.5};
    const TextStyle smallStyle{false, 8};
    const QStringList nameLines = wrapText(d.bandCompanyName, nameStyle, wrapWidth);
    const QStringList addressLines = wrapText(field(d.company, "address"), smallStyle, wrapWidth);
    const QString gstin = field(d.company, "gstin");
    const bool showGstin = d.sellerGstin && !gstin.trimmed().isEmpty();
    const double hb = companyBandHeight(int(nameLines.size()), int(addressLines.size()), showGstin, d.compact);

    c.rect(8, 18, 94, hb);
    c.rect(102, 18, 100, hb);
    c.line(102, 18 + hb / 2, 202, 18 + hb / 2);
    c.line(152, 18, 152, 18 + hb);
    if (hasLogo)
        c.image(d.logo, 12, 23, 18, 18);
    c.lines(tx, 25, nameLines, nameStyle);
    double y = 25 + 4.6 * double(nameLines.size());
    if (showGstin) {
        c.text(tx, y, QStringLiteral("GSTIN: ") + gstin, {true, 8});
        y += 4;
    }
    c.lines(tx, y, addressLines, smallStyle);
    y += 3.6 * double(addressLines.size()) + 1;
    c.text(tx, y, QStringLiteral("Mobile: ") + field(d.company, "phone"), smallStyle);
    c.text(tx, y + 4, QStringLiteral("Email: ") + field(d.company, "email"), smallStyle);

    const TextStyle label{false, 8.5};
    const TextStyle value{true, 8.5};
    const double mid = 18 + hb / 2;
    c.text(105, 24, d.texts.numberLabel, label);
    c.text(105, 30, truncateText(d.number, value, 44), value);
    c.text(155, 24, d.texts.dateLabel, label);
    c.text(155, 30, d.date, value);
    c.text(105, mid + 6, d.texts.lowerLabel, label);
    c.text(105, mid + 12, truncateText(d.texts.lowerValue, value, 44), value);
    c.text(155, mid + 6, d.sideLabel, label);
    c.text(155, mid + 12, truncateText(d.sideValue, value, 44), value);
    return hb;
}

// The customer band from y1; returns y after it. The buyer's GSTIN and State, when known, follow the
// name; the right box holds the reverse-charge line and the ship-to address.
double drawCustomerBand(Canvas& c, const DrawnDocument& d, double y1)
{
    const TextStyle customerStyle{true, 9.5};
    const TextStyle addressStyle{false, 8.5};
    const QStringList customerLines = wrapText(d.customer, customerStyle, 86);
    const QStringList customerAddress = wrapText(field(d.client, "address"), addressStyle, 86);
    const QStringList taxLines = [&] {
        QStringList l;
        if (!d.clientGstin.isEmpty())
            l << QStringLiteral("GSTIN: ") + d.clientGstin;
        if (!d.clientState.isEmpty())
            l << QStringLiteral("State: ") + d.clientState;
        return l;
    }();
    const QStringList shipLines = d.shipTo.isEmpty() ? QStringList() : wrapText(d.shipTo, addressStyle, 92);
    const double extra = 4.4 * double(taxLines.size());
    const double noteNeed = 6 * double(d.noteLines.size());
    const double shipNeed = shipLines.isEmpty() ? 0 : 7 + noteNeed + (d.showReverseCharge ? 6 : 0) + 5 + 3.8 * double(shipLines.size()) + 3;
    const double hc = std::max({customerBandHeight(int(customerLines.size()), int(customerAddress.size()), d.compact),
        std::ceil(18 + 4.4 * double(customerLines.size()) + 3.8 * double(customerAddress.size()) + 8 + extra - 1e-9),
        std::ceil(shipNeed - 1e-9)});
    c.rect(8, y1, 94, hc);
    c.rect(102, y1, 100, hc);
    c.text(12, y1 + 7, QStringLiteral("Customer Details:"), customerStyle);
    c.lines(12, y1 + 13, customerLines, customerStyle);
    double y = y1 + 13 + 4.4 * double(customerLines.size());
    for (const QString& line : taxLines) {
        c.text(12, y, line, {true, 8.5});
        y += 4.4;
    }
    c.text(12, y, QStringLiteral("Billing Address:"), addressStyle);
    y += 5;
    c.lines(12, y, customerAddress, addressStyle);
    y += 3.8 * double(customerAddress.size()) + 2;
    if (!d.phone.isEmpty())
        c.text(12, y, QStringLiteral("Ph: ") + d.phone, addressStyle);

    double ry = y1 + 7;
    for (const QString& line : d.noteLines) {
        c.text(106, ry, truncateText(line, {true, 8.5}, 92), {true, 8.5});
        ry += 6;
    }
    if (d.showReverseCharge) {
        const bool reverse = d.totals.reverseCharge;
        c.text(106, ry, QStringLiteral("Reverse Charge: ") + (reverse ? QStringLiteral("Yes") : QStringLiteral("No")), {true, 8.5});
        ry += 6;
    }
    if (!shipLines.isEmpty()) {
        c.text(106, ry, QStringLiteral("Ship To:"), {true, 8.5});
        c.lines(106, ry + 5, shipLines, addressStyle);
    }
    return y1 + hc;
}

double drawHeader(Canvas& c, const DrawnDocument& d)
{
    drawFrame(c);
    c.rect(8, 8, 194, 10);
    QStringList under; // what the title bar says under the title
    if (d.reprint)
        under << QStringLiteral("DUPLICATE");
    if (!d.titleNote.isEmpty())
        under << d.titleNote;
    if (!under.isEmpty()) {
        // A reprint names itself, and a composition dealer declares itself, under the title in the same bar.
        c.text(105, 13.4, d.texts.title, {true, 12}, Align::Centre);
        c.text(105, 17.1, under.join(QStringLiteral(" - ")), {d.titleNote.isEmpty(), under.size() > 1 ? 6.5 : 7.0}, Align::Centre);
    } else {
        c.text(105, 15, d.texts.title, {true, 14}, Align::Centre);
    }
    // With a line under the title the caption keeps to the title's baseline, clear of a long declaration.
    c.text(200, under.isEmpty() ? 15 : 13.4, d.texts.caption, {true, 9}, Align::Right);
    return drawCustomerBand(c, d, 18 + drawCompanyBand(c, d));
}

QString documentTitle(const DrawnDocument& d)
{
    return d.number.isEmpty() ? d.texts.title : d.number;
}

// One copy's pages from the current page on.
void drawCopy(Canvas& canvas, const DrawnDocument& doc)
{
    const double y2 = drawHeader(canvas, doc);
    drawTableHeader(canvas, doc, y2);
    double y = drawItemRows(canvas, doc, y2 + 7);
    y = drawSummary(canvas, doc, y);
    drawClosing(canvas, doc, y);
}

int countPages(const DrawnDocument& doc)
{
    Canvas counter;
    drawCopy(counter, doc);
    return counter.pageNumber();
}

// "Page N of M" under the frame of every page of a copy that has more than one, and the document's
// title and number at the top of each continuation page.
void drawPageMarks(Canvas& canvas, const DrawnDocument& doc, int page, int pages)
{
    if (pages <= 1)
        return;
    canvas.text(105, 294, QStringLiteral("Page %1 of %2").arg(page).arg(pages), {false, 7.5}, Align::Centre);
    if (page > 1) {
        canvas.text(10, 14.5, doc.texts.title + QLatin1Char(' ') + doc.number + QStringLiteral(" (continued)"), {true, 8.5});
        canvas.text(200, 14.5, doc.texts.caption, {false, 7.5}, Align::Right);
    }
}

} // namespace

void pdf::paintPrepared(QPagedPaintDevice& device, QPainter& painter, DrawnDocument doc)
{
    Canvas canvas(device, painter);
    const QStringList captions = doc.copies.isEmpty() ? QStringList{doc.texts.caption} : doc.copies;
    const int pages = countPages(doc);
    for (qsizetype copy = 0; copy < captions.size(); ++copy) {
        if (copy > 0)
            canvas.newPage();
        doc.texts.caption = captions[copy];
        const int first = canvas.pageNumber();
        canvas.setPageStarted([&](Canvas& c) { drawPageMarks(c, doc, c.pageNumber() - first + 1, pages); });
        drawPageMarks(canvas, doc, 1, pages);
        drawCopy(canvas, doc);
        canvas.setPageStarted({});
    }
}

BankDetails documentBankDetails(const QJsonObject& record)
{
    // Missing objects read as empty ones, so a record without a payment yields empty details. No
    // accounts are fetched here.
    const QJsonObject payment = record.value(QLatin1String("payload")).toObject().value(QLatin1String("payment")).toObject();
    return BankDetails::fromPayment(normaliseBankDetails(payment));
}

void paintDocument(QPagedPaintDevice& device, QPainter& painter, const QJsonObject& record, const QString& companyName,
                   const BankDetails& bank)
{
    paintPrepared(device, painter, prepareDrawnDocument(record, companyName, bank));
}

QByteArray renderDocumentPdf(const QJsonObject& record, const QString& companyName, const BankDetails& bank)
{
    const DrawnDocument doc = prepareDrawnDocument(record, companyName, bank);
    return writePdf(documentTitle(doc), [&doc](QPagedPaintDevice& device, QPainter& painter) { paintPrepared(device, painter, doc); });
}

QByteArray writePdf(const QString& title, const std::function<void(QPagedPaintDevice&, QPainter&)>& paint)
{
    return writePdf(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)), title, paint);
}

QByteArray writePdf(const QPageLayout& page, const QString& title, const std::function<void(QPagedPaintDevice&, QPainter&)>& paint)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(page);
        writer.setResolution(kResolution);
        writer.setCreator(QStringLiteral("Quorvix"));
        writer.setTitle(title);
        QPainter painter;
        if (!painter.begin(&writer))
            throw PdfRenderError("The PDF could not be created.");
        paint(writer, painter);
        if (!painter.end())
            throw PdfRenderError("The PDF could not be written.");
    }
    if (bytes.isEmpty())
        throw PdfRenderError("The PDF could not be written.");
    return bytes;
}

QFuture<QByteArray> renderDocumentPdf(const QJsonObject& record, const QString& companyName,
    const BankAccountsFetch& fetchAccounts)
{
    const QJsonObject payment = record.value(QLatin1String("payload")).toObject().value(QLatin1String("payment")).toObject();
    // The record and company name are copied into the continuation, which may run after this
    // function returns. An exception thrown while rendering is carried by the returned future and
    // reaches the caller when the result is read.
    return resolveBankDetails(payment, fetchAccounts).then([record, companyName](const BankDetails& bank) {
        return renderDocumentPdf(record, companyName, bank);
    });
}

void writeDocumentPdf(const QString& path, const QJsonObject& record, const QString& companyName, const BankDetails& bank)
{
    // Rendering finishes before the file is opened, so a failed render leaves an existing file as
    // it was.
    const QByteArray bytes = renderDocumentPdf(record, companyName, bank);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and commit puts it in place. After a failed open or a
    // short write the chain stops before commit, so the target keeps its previous content.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw PdfRenderError(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()).toStdString());
}

} // namespace qv
