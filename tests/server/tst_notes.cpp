// Credit and debit notes against saved invoices: a sales return brings stock back and may not return
// more than was sold; notes net the revenue, the buyer's ledger and the invoice's balance; a note takes
// the invoice's buyer and tax head; references to documents that cannot be adjusted are refused.
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/TestService.h"

#include "db/Database.h"

#include <QJsonArray>
#include <QTest>
#include <QUrl>

using namespace qv::test;

namespace {

// Percent-encodes the number so that a character such as a slash stays inside one path segment.
// The encoded form is plain ASCII, so reading it back as Latin-1 loses nothing, and a number like
// INV-2026-001 passes through unchanged.
QString path(const QString& number) { return QStringLiteral("/api/invoices/") + QString::fromLatin1(QUrl::toPercentEncoding(number)); }

// The line carries no tax, so its amount is quantity times rate: 5 Kurta at the default 100 make
// 500. The totals expected by the money tests are worked out from that default; changing it breaks
// them.
QJsonObject line(const QString& name, double quantity, double rate = 100)
{
    return QJsonObject{{QStringLiteral("productName"), name}, {QStringLiteral("quantity"), quantity}, {QStringLiteral("rate"), rate}, {QStringLiteral("taxRate"), 0}};
}

// The buyer's GSTIN begins with state code 29 and the seller's with 27, so a sale between them
// crosses states. One test compares a stored client with this whole object, so a field added here
// must also come back from the server.
const QJsonObject kRavi{{QStringLiteral("name"), QStringLiteral("Ravi Kumar")}, {QStringLiteral("gstin"), QStringLiteral("29AAGCB7383J1Z4")}};
const QJsonObject kPune{{QStringLiteral("name"), QStringLiteral("Pune Traders")}, {QStringLiteral("gstin"), QStringLiteral("27AAPFU0939F1ZV")}};

// The issue date lies inside the April range that the reports ask for, before the payment of 11
// April and the notes of 12 April. The default status leaves the invoice unpaid, so its whole
// total is owed until a note or a payment lowers it.
QJsonObject invoice(const QString& number, const QJsonArray& lines, const QString& status = QStringLiteral("Sent"))
{
    return QJsonObject{{QStringLiteral("documentType"), QStringLiteral("invoice")},
                       {QStringLiteral("company"), kPune},
                       {QStringLiteral("client"), kRavi},
                       {QStringLiteral("invoice"),
                        QJsonObject{{QStringLiteral("number"), number},
                                    {QStringLiteral("status"), status},
                                    {QStringLiteral("issueDate"), QStringLiteral("2026-04-10")}}},
                       {QStringLiteral("payment"), QJsonObject{{QStringLiteral("taxRate"), 0}}},
                       {QStringLiteral("items"), lines}};
}

// Builds a credit or debit note, as kind says. Its seller has no GSTIN and its buyer has state 27,
// both unlike the invoice, which lets a test tell copied details from sent ones. The default Draft
// status does not hold a note back: the tests expect such notes to move stock and money.
QJsonObject note(const QString& kind, const QString& number, const QString& original, const QString& reason, const QJsonArray& lines,
                 const QString& status = QStringLiteral("Draft"))
{
    return QJsonObject{{QStringLiteral("documentType"), kind},
                       {QStringLiteral("company"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Pune Traders")}}},
                       // Today's record of the buyer: the note prints the invoice's instead.
                       {QStringLiteral("client"),
                        QJsonObject{{QStringLiteral("name"), QStringLiteral("Ravi Kumar")}, {QStringLiteral("stateCode"), QStringLiteral("27")}}},
                       {QStringLiteral("invoice"),
                        QJsonObject{{QStringLiteral("number"), number},
                                    {QStringLiteral("status"), status},
                                    {QStringLiteral("issueDate"), QStringLiteral("2026-04-12")},
                                    {QStringLiteral("originalNumber"), original},
                                    {QStringLiteral("reason"), reason}}},
                       {QStringLiteral("payment"), QJsonObject{{QStringLiteral("taxRate"), 0}}},
                       {QStringLiteral("items"), lines}};
}

// Takes the number for the address out of the payload itself, so the two cannot disagree. Saving
// is a PUT on that number: the first call stores the document, and a later one with the same
// number replaces it.
Reply save(ApiClient& api, const Account& who, const QJsonObject& payload)
{
    const QString number = payload.value(QStringLiteral("invoice")).toObject().value(QStringLiteral("number")).toString();
    return api.put(path(number), {{QStringLiteral("payload"), payload}}, who.token);
}

// Returns the new item's id, or 0 when the answer holds none, since a missing JSON number reads as
// 0. Later sales and returns find the item by product name alone; the lines carry no id.
qint64 createItem(ApiClient& api, const Account& who, const QString& name, double quantity)
{
    const Reply r = api.post(QStringLiteral("/api/items"), {{QStringLiteral("productName"), name}, {QStringLiteral("openingQuantity"), quantity}}, who.token);
    return r.object().value(QStringLiteral("item")).toObject().value(QStringLiteral("id")).toInteger();
}

// Reads the quantity on hand: despite the field's name, the tests see it fall with a sale and rise
// with a return. A failed read gives 0, which matches none of the quantities expected here.
double stock(ApiClient& api, const Account& who, qint64 id)
{
    return api.get(QStringLiteral("/api/items/%1").arg(id), who.token)
        .object()
        .value(QStringLiteral("item"))
        .toObject()
        .value(QStringLiteral("openingQuantity"))
        .toDouble();
}

// An answer without an invoice object gives an empty object, which is how a test shows that a
// refused note was not stored.
QJsonObject record(ApiClient& api, const Account& who, const QString& number)
{
    return api.get(path(number), who.token).object().value(QStringLiteral("invoice")).toObject();
}

// The register's summary record of a number.
QJsonObject summary(ApiClient& api, const Account& who, const QString& number, const QString& type = QStringLiteral("invoice"))
{
    // The type goes into the query because notes are listed apart from invoices; the default finds
    // invoices only. The first entry with the number wins.
    for (const QJsonValue& v : api.get(QStringLiteral("/api/invoices?view=summary&type=") + type, who.token).object().value(QStringLiteral("invoices")).toArray())
        if (v.toObject().value(QStringLiteral("invoiceNumber")).toString() == number)
            return v.toObject();
    // No match gives an empty object, whose fields then read as 0 or as empty text.
    return {};
}

// The range takes in the whole of April 2026, so the invoices of the 10th and the notes of the
// 12th both count. The figure is the revenue after notes.
double salesTotal(ApiClient& api, const Account& who)
{
    return api.get(QStringLiteral("/api/reports/financial?startDate=2026-04-01&endDate=2026-04-30"), who.token)
        .object()
        .value(QStringLiteral("summary"))
        .toObject()
        .value(QStringLiteral("salesTotal"))
        .toDouble();
}

// Asks by customer id, though the saved documents carry none: the customer record in the test
// shares only the name Ravi Kumar with them. The whole answer is returned because the caller needs
// both the summary and the entries.
QJsonObject ledger(ApiClient& api, const Account& who, qint64 customer)
{
    return api.get(QStringLiteral("/api/reports/ledger?customerId=%1&startDate=2026-04-01&endDate=2026-04-30").arg(customer), who.token).object();
}

// Reads the stock movements straight from the service's database and writes each as its reason and
// signed quantity, such as "sale_return 2". Ordering by id keeps them in the order they were
// written, so a reversal follows what it reverses.
QStringList movements(TestService& svc, const QString& reference)
{
    const auto db = svc.openDatabase();
    // The query object works on the connection behind the pointer, so db has to stay alive until
    // the rows are read.
    qv::server::db::Sql sql(*db);
    QStringList out;
    for (const auto& row : sql.all(QStringLiteral("SELECT reason, quantity_change FROM stock_movements WHERE reference = ? ORDER BY id"), {reference}))
        out << QStringLiteral("%1 %2").arg(row.value(QStringLiteral("reason")).toString()).arg(row.value(QStringLiteral("quantity_change")).toDouble());
    return out;
}

} // namespace

// Each slot starts its own service and registers its own accounts, and the class holds no state.
// That is why the slots can reuse numbers such as INV-2026-001. They check results through the
// HTTP answers, and the stock movements also in the database.
class NotesTest : public QObject {
    Q_OBJECT

private slots:
    void salesReturn();
    void notesNetTheMoney();
    void creditBeyondWhatIsOwedIsAnAdvance();
    void noteTakesTheInvoicesBuyerAndHead();
    void refusedReferences();
    void adjustedInvoiceIsGuarded();
};

// 5 sold; 2 back; 4 more refused with 3 left; the note cancelled takes the 2 out again, and then 4 may come back.
void NotesTest::salesReturn()
{
    TestService svc;
    QV_START_SERVICE(svc);
    // The base address is read once the service has started; every slot keeps this order.
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(me, api, "owner");
    const qint64 kurta = createItem(api, me, QStringLiteral("Kurta"), 10);
    QVERIFY(kurta > 0);
    // Selling 5 of the opening 10 leaves 5 on hand. The invoice is Sent, so its stock goes out on
    // saving.
    QCOMPARE(save(api, me, invoice(QStringLiteral("INV-2026-001"), {line(QStringLiteral("Kurta"), 5)})).status, 200);
    QCOMPARE(stock(api, me, kurta), 5.0);

    // The name is sent in lower case with spaces around it, and must still find Kurta both on the
    // invoice and in the stock.
    const QJsonObject first = note(QStringLiteral("credit-note"), QStringLiteral("CN-2026-001"), QStringLiteral("INV-2026-001"), QStringLiteral("Sales return"),
                                   {line(QStringLiteral(" kurta "), 2)});
    Reply r = save(api, me, first);
    QVERIFY2(r.status == 200, qPrintable(r.describe()));
    // 5 on hand plus 2 returned make 7.
    QCOMPARE(stock(api, me, kurta), 7.0);
    QCOMPARE(movements(svc, QStringLiteral("CN-2026-001")), QStringList{QStringLiteral("sale_return 2")});
    QCOMPARE(save(api, me, first).status, 200); // a re-save moves nothing
    QCOMPARE(stock(api, me, kurta), 7.0);

    // Of 5 sold, 2 are already back, so only 3 are left to return and 4 are too many. The same
    // payload is sent again further down, once the first note is cancelled.
    const QJsonObject second = note(QStringLiteral("credit-note"), QStringLiteral("CN-2026-002"), QStringLiteral("INV-2026-001"),
                                    QStringLiteral("Sales return"), {line(QStringLiteral("Kurta"), 4)});
    r = save(api, me, second);
    QCOMPARE(r.status, 422);
    // The message gives the quantity still returnable, not the quantity sold. Only its beginning
    // is compared.
    QVERIFY2(r.message().startsWith(QStringLiteral("Only 3 of Kurta can be returned")), qPrintable(r.message()));
    // A refused note must leave no partial effect: neither the 3 allowed nor the 4 asked for come
    // into stock.
    QCOMPARE(stock(api, me, kurta), 7.0);
    QCOMPARE(record(api, me, QStringLiteral("CN-2026-002")), QJsonObject()); // nothing stored

    QJsonObject cancelled = first;
    // value() hands back a copy of the nested object, so the changed head has to be inserted again
    // or the status would stay Draft.
    QJsonObject head = cancelled.value(QStringLiteral("invoice")).toObject();
    head.insert(QStringLiteral("status"), QStringLiteral("Cancelled"));
    cancelled.insert(QStringLiteral("invoice"), head);
    QCOMPARE(save(api, me, cancelled).status, 200);
    // Cancelling takes the returned 2 out again: 7 less 2 is 5.
    QCOMPARE(stock(api, me, kurta), 5.0);
    // The first movement stays in the history and a second one of opposite sign is added, so the
    // two sum to zero.
    QCOMPARE(movements(svc, QStringLiteral("CN-2026-001")), (QStringList{QStringLiteral("sale_return 2"), QStringLiteral("sale -2")}));

    // The cancelled note no longer counts against the 5 sold, so the 4 refused before now fit, and
    // stock goes from 5 to 9.
    r = save(api, me, second);
    QVERIFY2(r.status == 200, qPrintable(r.describe()));
    QCOMPARE(stock(api, me, kurta), 9.0);
}

// A credit note lowers the revenue, the buyer's ledger and the invoice's balance; a debit note raises
// the revenue and the ledger; a discount note moves no stock; nothing credits more than was charged.
void NotesTest::notesNetTheMoney()
{
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(me, api, "owner");
    const qint64 kurta = createItem(api, me, QStringLiteral("Kurta"), 10);
    // The customer is saved before any document, with the same name as the invoice's buyer, so
    // that the ledger can be asked for by id.
    const Reply customer =
        api.post(QStringLiteral("/api/customers"),
                 {{QStringLiteral("fullName"), QStringLiteral("Ravi Kumar")}, {QStringLiteral("partyType"), QStringLiteral("customer")}}, me.token);
    QCOMPARE(customer.status, 201);
    const qint64 ravi = customer.object().value(QStringLiteral("customer")).toObject().value(QStringLiteral("id")).toInteger();
    QCOMPARE(save(api, me, invoice(QStringLiteral("INV-2026-001"), {line(QStringLiteral("Kurta"), 5)})).status, 200);

    // Returns 2 at 100, which credits 200 and brings 2 back into stock.
    QCOMPARE(save(api, me,
                  note(QStringLiteral("credit-note"), QStringLiteral("CN-2026-001"), QStringLiteral("INV-2026-001"), QStringLiteral("Sales return"),
                       {line(QStringLiteral("Kurta"), 2)}))
                 .status,
             200);
    // The line names something the invoice never sold. That is accepted for a discount, while a
    // sales return with such a line is refused, as the Saree case in refusedReferences shows. It
    // credits 50.
    QCOMPARE(save(api, me,
                  note(QStringLiteral("credit-note"), QStringLiteral("CN-2026-002"), QStringLiteral("INV-2026-001"), QStringLiteral("Post-sale discount"),
                       {line(QStringLiteral("Discount on Kurta"), 1, 50)}))
                 .status,
             200);
    // The debit note charges 30 more on the same invoice, again with a line that is not on it.
    QCOMPARE(save(api, me,
                  note(QStringLiteral("debit-note"), QStringLiteral("DN-2026-001"), QStringLiteral("INV-2026-001"), QStringLiteral("Correction in invoice"),
                       {line(QStringLiteral("Freight missed"), 1, 30)}))
                 .status,
             200);
    // 10 less 5 sold plus 2 returned.
    QCOMPARE(stock(api, me, kurta), 7.0); // only the return moved stock

    QCOMPARE(salesTotal(api, me), 500.0 - 200 - 50 + 30);
    const QJsonObject book = ledger(api, me, ravi);
    const QJsonObject totals = book.value(QStringLiteral("summary")).toObject();
    // Debits are the invoice's 500 and the debit note's 30; credits are the two credit notes, 200
    // and 50. The closing balance is 530 less 250, which is 280, the same as the revenue because
    // no payment has been made.
    QCOMPARE(totals.value(QStringLiteral("debitTotal")).toDouble(), 530.0);
    QCOMPARE(totals.value(QStringLiteral("creditTotal")).toDouble(), 250.0);
    QCOMPARE(totals.value(QStringLiteral("closingBalance")).toDouble(), 280.0);
    QStringList types;
    for (const QJsonValue& e : book.value(QStringLiteral("entries")).toArray())
        types << e.toObject().value(QStringLiteral("type")).toString();
    // The ledger shows the debit note as a Sale, so it adds to the debit side like the invoice.
    // The entries follow the dates, and the notes of the same day keep the order in which they
    // were saved.
    QCOMPARE(types, (QStringList{QStringLiteral("Sale"), QStringLiteral("Credit Note"), QStringLiteral("Credit Note"), QStringLiteral("Sale")}));

    // The invoice owes its total less its credit notes; the notes themselves owe nothing but the debit note.
    const QJsonObject original = record(api, me, QStringLiteral("INV-2026-001"));
    // 500 less 200 and 50. The debit note's 30 is not added here, because that note is owed as a
    // bill of its own.
    QCOMPARE(original.value(QStringLiteral("balanceDue")).toDouble(), 250.0);
    // All three notes are listed, the debit note too, although it leaves this balance alone.
    QCOMPARE(original.value(QStringLiteral("adjustedBy")).toString(), QStringLiteral("CN-2026-001, CN-2026-002, DN-2026-001"));
    const QJsonObject row = summary(api, me, QStringLiteral("INV-2026-001"));
    // The register's summary must agree with the full record on both the balance and the list of
    // notes.
    QCOMPARE(row.value(QStringLiteral("balanceDue")).toDouble(), 250.0);
    QCOMPARE(row.value(QStringLiteral("adjustedBy")).toString(), original.value(QStringLiteral("adjustedBy")).toString());
    QCOMPARE(summary(api, me, QStringLiteral("CN-2026-001"), QStringLiteral("credit-note")).value(QStringLiteral("balanceDue")).toDouble(), 0.0);
    QCOMPARE(record(api, me, QStringLiteral("DN-2026-001")).value(QStringLiteral("balanceDue")).toDouble(), 30.0);
    const QJsonArray open =
        api.get(QStringLiteral("/api/payments/open-bills?direction=in&partyName=Ravi%20Kumar"), me.token).object().value(QStringLiteral("bills")).toArray();
    QStringList bills;
    for (const QJsonValue& b : open)
        bills << QStringLiteral("%1 %2")
                     .arg(b.toObject().value(QStringLiteral("documentNumber")).toString())
                     .arg(b.toObject().value(QStringLiteral("balanceDue")).toDouble());
    // Credit notes are not bills to be paid and stay off the list. The two open bills, 250 and 30,
    // add up to the ledger's closing balance of 280.
    QCOMPARE(bills, (QStringList{QStringLiteral("INV-2026-001 250"), QStringLiteral("DN-2026-001 30")}));

    // 530 charged, 250 credited: a note of 281 would credit more than the invoice and its debit note charged.
    const Reply over = save(api, me,
                            note(QStringLiteral("credit-note"), QStringLiteral("CN-2026-003"), QStringLiteral("INV-2026-001"), QStringLiteral("Others"),
                                 {line(QStringLiteral("Goodwill"), 1, 281)}));
    // The limit counts the debit note: 530 less 250 leaves 280 to credit, so 281 is one too many.
    // The unchanged revenue then shows that nothing was booked.
    QCOMPARE(over.status, 422);
    QCOMPARE(salesTotal(api, me), 280.0);
}

// A credit note on a bill already paid (marked paid, or settled by a payment) leaves the buyer in
// credit: the part beyond what the bill still owed is the buyer's advance, not lost.
void NotesTest::creditBeyondWhatIsOwedIsAnAdvance()
{
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(me, api, "owner");
    // This bill of 500 is settled by its status alone, with no payment recorded. No item named
    // Kurta exists in this test, and the sales and returns are accepted without one.
    QCOMPARE(save(api, me, invoice(QStringLiteral("INV-2026-001"), {line(QStringLiteral("Kurta"), 5)}, QStringLiteral("Paid"))).status, 200);
    QCOMPARE(save(api, me, invoice(QStringLiteral("INV-2026-002"), {line(QStringLiteral("Kurta"), 3)})).status, 200);
    // Pays 250 of the second invoice's 300, which leaves 50 owed. The date falls between the
    // invoices and the notes, and the last check depends on that.
    const QJsonObject pay{{QStringLiteral("direction"), QStringLiteral("in")},
                          {QStringLiteral("date"), QStringLiteral("2026-04-11")},
                          {QStringLiteral("amount"), 250},
                          {QStringLiteral("mode"), QStringLiteral("Cash")},
                          {QStringLiteral("partyName"), QStringLiteral("Ravi Kumar")},
                          {QStringLiteral("allocations"), QJsonArray{QJsonObject{{QStringLiteral("documentNumber"), QStringLiteral("INV-2026-002")},
                                                                                 {QStringLiteral("amount"), 250}}}}};
    const Reply paid = api.post(QStringLiteral("/api/payments"), pay, me.token);
    QVERIFY2(paid.status == 201, qPrintable(paid.describe()));
    // Saves a sales return of Kurta at 100 each and gives back only the status, so a quantity of 2
    // credits 200.
    const auto credit = [&](const QString& number, const QString& original, double quantity) {
        return save(api, me, note(QStringLiteral("credit-note"), number, original, QStringLiteral("Sales return"), {line(QStringLiteral("Kurta"), quantity)})).status;
    };
    QCOMPARE(credit(QStringLiteral("CN-2026-001"), QStringLiteral("INV-2026-001"), 2), 200); // 200 beyond a paid bill
    QCOMPARE(credit(QStringLiteral("CN-2026-002"), QStringLiteral("INV-2026-002"), 1), 200); // 100 against the 50 owed: 50 beyond

    const QJsonObject open = api.get(QStringLiteral("/api/payments/open-bills?direction=in&partyName=Ravi%20Kumar"), me.token).object();
    // Nothing is left to pay: the first bill was marked paid, and the second's remaining 50 is
    // covered by its note of 100.
    QCOMPARE(open.value(QStringLiteral("bills")).toArray().size(), 0);
    // 200 from the paid bill and 50 from the part-paid one.
    QCOMPARE(open.value(QStringLiteral("advance")).toDouble(), 250.0);
    const QJsonObject dues = api.get(QStringLiteral("/api/reports/receivables?asOf=2026-04-30"), me.token).object();
    // Taking the first entry of an empty list gives an empty object, so a missing party fails on
    // the name below.
    const QJsonObject ravi = dues.value(QStringLiteral("parties")).toArray().first().toObject();
    QCOMPARE(ravi.value(QStringLiteral("name")).toString(), QStringLiteral("Ravi Kumar"));
    // The party stays in the report with nothing owed, because its advance still has to be shown.
    QCOMPARE(ravi.value(QStringLiteral("total")).toDouble(), 0.0);
    QCOMPARE(ravi.value(QStringLiteral("advance")).toDouble(), 250.0);
    // Before the notes were dated, nothing was beyond.
    const QJsonObject before = api.get(QStringLiteral("/api/reports/receivables?asOf=2026-04-11"), me.token).object();
    // On 11 April the notes of the 12th do not count yet, although they are already saved. The
    // payment of 250 was less than the 300 billed, so it left no advance either.
    QCOMPARE(before.value(QStringLiteral("totals")).toObject().value(QStringLiteral("advance")).toDouble(), 0.0);
}

// The note arrives with its own view of the parties: a seller without a GSTIN and a buyer in state
// 27. What is stored must come from the invoice instead, and the tax head with it.
void NotesTest::noteTakesTheInvoicesBuyerAndHead()
{
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(me, api, "owner");
    // 5 at 1,000 with 12% tax make 5,600. The line's own rate applies, not the 0 that invoice()
    // puts in the payment section.
    QJsonObject sale = invoice(QStringLiteral("INV-2026-001"),
                               {QJsonObject{{QStringLiteral("productName"), QStringLiteral("Kurta")},
                                            {QStringLiteral("quantity"), 5},
                                            {QStringLiteral("rate"), 1000},
                                            {QStringLiteral("taxRate"), 12}}});
    QCOMPARE(save(api, me, sale).status, 200); // Pune to a Karnataka GSTIN: IGST
    QJsonObject back = note(QStringLiteral("credit-note"), QStringLiteral("CN-2026-001"), QStringLiteral("INV-2026-001"), QStringLiteral("Sales return"),
                            {QJsonObject{{QStringLiteral("productName"), QStringLiteral("Kurta")},
                                         {QStringLiteral("quantity"), 1},
                                         {QStringLiteral("rate"), 1000},
                                         {QStringLiteral("taxRate"), 12}}});
    const Reply r = save(api, me, back);
    QVERIFY2(r.status == 200, qPrintable(r.describe()));
    const QJsonObject stored = record(api, me, QStringLiteral("CN-2026-001"));
    const QJsonObject payload = stored.value(QStringLiteral("payload")).toObject();
    // The whole object is compared, so the invoice's buyer replaces the one sent and is not merged
    // with it: a leftover stateCode would fail here.
    QCOMPARE(payload.value(QStringLiteral("client")).toObject(), kRavi);
    QCOMPARE(payload.value(QStringLiteral("company")).toObject().value(QStringLiteral("gstin")).toString(), kPune.value(QStringLiteral("gstin")).toString());
    const QJsonObject head = payload.value(QStringLiteral("invoice")).toObject();
    // 29 is the state code at the start of the buyer's GSTIN; following the note's own stateCode
    // would have given 27.
    QCOMPARE(head.value(QStringLiteral("placeOfSupply")).toString(), QStringLiteral("29"));
    // The note did not send this date; it is filled in from the invoice it refers to.
    QCOMPARE(head.value(QStringLiteral("originalDate")).toString(), QStringLiteral("2026-04-10"));
    QCOMPARE(stored.value(QStringLiteral("total")).toDouble(), 1120.0); // 1,000 + IGST 12%
    // The credit is taken with its tax: 5,600 less 1,120 leaves 4,480 owed.
    QCOMPARE(record(api, me, QStringLiteral("INV-2026-001")).value(QStringLiteral("balanceDue")).toDouble(), 5600.0 - 1120);
}

// Saves one document of each kind that a note might wrongly refer to, then sends a table of notes
// that must each be refused with 422 and an exact message. Last, it checks that a good note stays
// private to its account.
void NotesTest::refusedReferences()
{
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    const TwoAccounts two = registerTwoAccounts(api);
    QVERIFY2(two.ok(), qPrintable(two.error()));
    QCOMPARE(save(api, two.a, invoice(QStringLiteral("INV-2026-001"), {line(QStringLiteral("Kurta"), 5)})).status, 200);
    QCOMPARE(save(api, two.a, invoice(QStringLiteral("INV-2026-009"), {line(QStringLiteral("Kurta"), 5)}, QStringLiteral("Cancelled"))).status, 200);
    // A quotation here is an invoice payload with another document type, saved under the same
    // address as invoices.
    QJsonObject quote = invoice(QStringLiteral("QT-2026-001"), {line(QStringLiteral("Kurta"), 5)});
    quote.insert(QStringLiteral("documentType"), QStringLiteral("quotation"));
    QCOMPARE(save(api, two.a, quote).status, 200);
    // This invoice belongs to the second account and is later named in a note by the first.
    QCOMPARE(save(api, two.b, invoice(QStringLiteral("INV-2026-777"), {line(QStringLiteral("Kurta"), 5)})).status, 200);

    const QString cn = QStringLiteral("credit-note");
    const QString ret = QStringLiteral("Sales return");
    // Returns 2 of the 5 sold, which would be acceptable in itself, so the cases that use it fail
    // on their reference or reason.
    const QJsonArray two5{line(QStringLiteral("Kurta"), 2)};
    // One refused note: the label shown when its check fails, what is sent, and the full message
    // expected.
    struct Case {
        const char* what;
        QJsonObject payload;
        const char* message;
    };
    // Another account's invoice gets the same wording as an unknown number, so the answer does not
    // reveal that it exists. A note naming itself gets it too, since nothing is saved under its
    // number.
    const std::vector<Case> cases{
        {"no reference", note(cn, QStringLiteral("CN-1"), QString(), ret, two5), "A credit note needs the number of the invoice it adjusts."},
        {"unknown invoice", note(cn, QStringLiteral("CN-2"), QStringLiteral("INV-404"), ret, two5), "No saved invoice is numbered INV-404."},
        {"another account's invoice", note(cn, QStringLiteral("CN-3"), QStringLiteral("INV-2026-777"), ret, two5), "No saved invoice is numbered INV-2026-777."},
        {"a quotation", note(cn, QStringLiteral("CN-4"), QStringLiteral("QT-2026-001"), ret, two5), "QT-2026-001 is a quotation: a credit note adjusts an invoice."},
        {"a cancelled invoice", note(cn, QStringLiteral("CN-5"), QStringLiteral("INV-2026-009"), ret, two5),
         "Invoice INV-2026-009 is cancelled: there is nothing left to adjust."},
        {"itself", note(cn, QStringLiteral("CN-6"), QStringLiteral("CN-6"), ret, two5), "No saved invoice is numbered CN-6."},
        {"an unknown reason", note(QStringLiteral("debit-note"), QStringLiteral("DN-1"), QStringLiteral("INV-2026-001"), QStringLiteral("Because"), two5),
         "Choose the reason for the debit note: Sales return, Post-sale discount, Deficiency in services, Correction in invoice, Change in POS, Others."},
        {"a line the invoice did not sell", note(cn, QStringLiteral("CN-7"), QStringLiteral("INV-2026-001"), ret, {line(QStringLiteral("Saree"), 1)}),
         "Saree is not on invoice INV-2026-001."},
        {"nothing returned", note(cn, QStringLiteral("CN-8"), QStringLiteral("INV-2026-001"), ret, {line(QStringLiteral("Kurta"), 0)}),
         "Enter the quantity returned on at least one line."},
    };
    for (const Case& c : cases) {
        const Reply r = save(api, two.a, c.payload);
        QVERIFY2(r.status == 422, c.what);
        QVERIFY2(r.message() == QLatin1String(c.message), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.what), r.message())));
    }
    // The field is absent, not empty, while no note adjusts the invoice, so none of the refused
    // notes was linked to it.
    QCOMPARE(record(api, two.a, QStringLiteral("INV-2026-001")).value(QStringLiteral("adjustedBy")), QJsonValue(QJsonValue::Undefined));

    // Another account neither reads nor replaces a note.
    const QJsonObject good = note(cn, QStringLiteral("CN-2026-001"), QStringLiteral("INV-2026-001"), ret, two5);
    QCOMPARE(save(api, two.a, good).status, 200);
    // The other account gets 404, as for a number that does not exist.
    QCOMPARE(api.get(path(QStringLiteral("CN-2026-001")), two.b.token).status, 404);
    QCOMPARE(save(api, two.b, good).status, 422); // b has no such invoice
    // The second account's attempt under the same number left the first account's note in place.
    QCOMPARE(record(api, two.a, QStringLiteral("INV-2026-001")).value(QStringLiteral("adjustedBy")).toString(), QStringLiteral("CN-2026-001"));
}

// An invoice that live notes adjust keeps what they rely on.
void NotesTest::adjustedInvoiceIsGuarded()
{
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(me, api, "owner");
    QCOMPARE(save(api, me, invoice(QStringLiteral("INV-2026-001"), {line(QStringLiteral("Kurta"), 5)})).status, 200);
    // This note, with 2 of the 5 returned, is what the cases below must not undermine.
    QCOMPARE(save(api, me,
                  note(QStringLiteral("credit-note"), QStringLiteral("CN-2026-001"), QStringLiteral("INV-2026-001"), QStringLiteral("Sales return"),
                       {line(QStringLiteral("Kurta"), 2)}))
                 .status,
             200);
    struct Case {
        const char* what;
        QJsonObject payload;
        int status;
    };
    // Carries the number of the saved invoice, so saving it would replace the invoice with a
    // quotation.
    QJsonObject quote = invoice(QStringLiteral("INV-2026-001"), {line(QStringLiteral("Kurta"), 5)});
    quote.insert(QStringLiteral("documentType"), QStringLiteral("quotation"));
    // The three refused changes come first and so meet the invoice as it was saved. Selling 1
    // would fall below the 2 already returned. Marking it paid keeps the type and the quantities,
    // so it is accepted.
    const std::vector<Case> cases{
        {"cancelled", invoice(QStringLiteral("INV-2026-001"), {line(QStringLiteral("Kurta"), 5)}, QStringLiteral("Cancelled")), 422},
        {"made a quotation", quote, 422},
        {"selling fewer than came back", invoice(QStringLiteral("INV-2026-001"), {line(QStringLiteral("Kurta"), 1)}), 422},
        {"marked paid", invoice(QStringLiteral("INV-2026-001"), {line(QStringLiteral("Kurta"), 5)}, QStringLiteral("Paid")), 200},
    };
    for (const Case& c : cases) {
        const Reply r = save(api, me, c.payload);
        QVERIFY2(r.status == c.status, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.what), r.describe())));
    }
    // Still adjusted by the note after its own re-save.
    QCOMPARE(record(api, me, QStringLiteral("INV-2026-001")).value(QStringLiteral("adjustedBy")).toString(), QStringLiteral("CN-2026-001"));
}

// Runs the slots without a GUI application. The moc file is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(NotesTest)
#include "tst_notes.moc"
