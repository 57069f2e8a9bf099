// The billing document store: the document, its editing rules and the local draft.
#include "support/InvoiceStoreFixture.h"

using namespace qv;
using namespace qv::test;

// Checks the store's document rules, mostly on stores built without a gateway;
// corruptDraftIsRemoved() and reset() use one in memory. Each test builds its own InvoiceStore,
// acts on it, and compares its snapshot, its totals and the draft kept in QSettings. That draft is
// the one thing that outlives a store, so init() removes it before every test and every data row.
// initTestCase() has to run first, because it points QSettings at a temporary directory.
class TestInvoiceStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void sampleState();
    void applySnapshotMerges();
    void prepareNewInvoice_data();
    void prepareNewInvoice();
    void duplicateInvoice();
    void lines();
    void draftSurvivesRestart();
    void editsKeepWhatTheEditorDoesNotShow();
    void corruptDraftIsRemoved();
    void reset();

private:
    QTemporaryDir m_dir;
};

void TestInvoiceStore::initTestCase()
{
    // QVERIFY returns from the function when it fails, so the settings path is not pointed at a
    // directory that could not be created.
    QVERIFY(m_dir.isValid());
    // A default-constructed QSettings finds its storage through these two names, so they are set
    // before the first one is built in init().
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvixTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_invoice_store"));
    // Both formats are redirected, so the draft does not depend on which of them QSettings uses.
    // The path only applies to QSettings objects created afterwards.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
}

void TestInvoiceStore::init()
{
    // Several tests check that no draft exists after an action. One left by an earlier test would
    // make them fail for the wrong reason.
    QSettings().remove(InvoiceStore::kDraftKey);
}

void TestInvoiceStore::sampleState()
{
    InvoiceStore store;
    QCOMPARE(store.snapshot(), billing::sampleDocument());
    QCOMPARE(store.syncStatus(), QStringLiteral("idle"));
    QCOMPARE(store.company().name, QStringLiteral("Northwind Creative"));
    QCOMPARE(store.invoice().number, QStringLiteral("INV-2026-001"));
    // The sample document has no lines: in lines() the first added one lands at index 0. There is
    // nothing to charge, so the total is exactly 0.
    QCOMPARE(store.totals().total(), 0.0);
}

void TestInvoiceStore::applySnapshotMerges()
{
    InvoiceStore store;
    // Set here because the company in the loaded JSON has no gstin; only a value already in the
    // store can show that the merge keeps it.
    store.edit([&](invoices::Document& d) { d.company.gstin = QStringLiteral("19ABCDE1234F1Z5"); });
    // One line of its own lets the test tell replacing from appending: the snapshot brings two
    // lines, so appending would leave three.
    store.addItem();
    // Attached after the edits above, so that it counts only the signals caused by
    // applySnapshot().
    QSignalSpy changed(&store, &InvoiceStore::changed);

    store.applySnapshot(json(kStoredWithSampleBank));
    // A snapshot touches many groups but is announced once, after a single call.
    QCOMPARE(changed.count(), 1);
    // A company without gstin keeps the store's; named fields replace, others stay.
    QCOMPARE(store.company().gstin, QStringLiteral("19ABCDE1234F1Z5"));
    QCOMPARE(store.company().name, QStringLiteral("Sharma Traders"));
    QCOMPARE(store.company().address, QStringLiteral("24 Lake View Road, Kolkata, India"));
    QCOMPARE(store.invoice().status, QStringLiteral("Paid"));
    // Demonstration bank details scrubbed, the chosen account kept.
    const QJsonObject payment = store.payment().toJson();
    // toString() gives an empty string for an absent key as well as for a blank one, so the check
    // accepts either way of clearing a field.
    for (const char* key : {"accountName", "accountNumber", "bankName", "ifscCode", "branchName", "upiId"})
        QCOMPARE(payment.value(QLatin1String(key)).toString(), QString());
    QCOMPARE(payment.value("bankAccountId").toInt(), 4);
    QCOMPARE(payment.value("discount").toInt(), 50);
    // Items replaced whole; the e-way bill travels with the document, so that saving it keeps it.
    QCOMPARE(store.items().size(), 2);
    QCOMPARE(store.items()[0].id, QStringLiteral("aaaaaaaa"));
    QCOMPARE(store.snapshot().value("ewayBill").toObject().value("vehicleNumber").toString(), QStringLiteral("WB01AB1234"));
    // An exact count of the top-level keys, so that a group lost or added by the merge shows up
    // even if no line here names it.
    QCOMPARE(store.snapshot().keys().size(), 9);
    // 200 + 100 − 50 = 250; shares 33.33 and 16.67: CGST and SGST 10.00 each on 166.67 at 12% and
    // 2.08 each on 83.33 at 5%, so 24.16 of tax; 274.16 payable as 274.
    QCOMPARE(store.totals().subtotal(), 300.0);
    QCOMPARE(store.totals().discountAmount(), 50.0);
    QCOMPARE(store.totals().taxAmount(), 24.16);
    QCOMPARE(store.totals().total(), 274.0);
    QCOMPARE(store.totals().totalUnits, 11.0);

    // Missing groups, empty notes and a missing type leave the store's.
    store.applySnapshot(json(R"({"notes": "", "client": {"name": "Walk-in"}})"));
    QCOMPARE(store.notes(), QStringLiteral("Goods once sold"));
    QCOMPARE(store.documentType(), QStringLiteral("invoice"));
    // A group that is present is merged field by field. The client in the second snapshot carries
    // only a name, so the address from the first one stays while the name is replaced.
    QCOMPARE(store.client().address, QStringLiteral("Howrah"));
    QCOMPARE(store.client().name, QStringLiteral("Walk-in"));
    QCOMPARE(store.items().size(), 2);

    // No document: nothing happens.
    const QJsonObject before = store.snapshot();
    store.applySnapshot(QJsonValue());
    store.applySnapshot(QJsonValue(QStringLiteral("x")));
    QCOMPARE(store.snapshot(), before);
    // One signal for each of the two real snapshots. The null and the string value are ignored
    // without a signal, so listeners are not told of a change that did not happen.
    QCOMPARE(changed.count(), 2);
}

void TestInvoiceStore::prepareNewInvoice_data()
{
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("kind");
    // A QJsonValue rather than a double, so that a row can hold a null rate, which is a different
    // case from a rate of 0.
    QTest::addColumn<QJsonValue>("currentRate");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("rate");

    // An empty previous number gives the first number of the kind. The current rate of 18 is
    // dropped, as a kacha document starts at 0.
    QTest::newRow("kacha, first") << "" << "kacha" << QJsonValue(18) << "KB-2026-001" << "kacha" << 0.0;
    // Counting up goes past the leading zero: 099 becomes 100. A usable rate on an invoice, here
    // 12, is carried over.
    QTest::newRow("invoice after 099") << "INV-2026-099" << "invoice" << QJsonValue(12) << "INV-2026-100" << "invoice" << 12.0;
    // A receipt leaves the rate at 0. An invoice prepared after it must not inherit that, so 0 is
    // replaced by 18.
    QTest::newRow("invoice after a receipt") << "" << "invoice" << QJsonValue(0) << "INV-2026-001" << "invoice" << 18.0;
    // A number without separators is followed too, and may grow by a digit: QT9 becomes QT10. A
    // null rate ends up as 18, just as 0 does.
    QTest::newRow("missing rate") << "QT9" << "quotation" << QJsonValue() << "QT10" << "quotation" << 18.0;
    QTest::newRow("receipt") << "RCP-2026-004" << "receipt" << QJsonValue(18) << "RCP-2026-005" << "receipt" << 0.0;
    // A kind the store does not know falls back to invoice, for the number's prefix as well as the
    // document type. The rate of 5 is kept.
    QTest::newRow("unknown kind") << "" << "estimate" << QJsonValue(5) << "INV-2026-001" << "invoice" << 5.0;
}

void TestInvoiceStore::prepareNewInvoice()
{
    // QFETCH looks columns up by variable name and type, so these declarations must match the ones
    // in prepareNewInvoice_data(). The whole function runs once per row.
    QFETCH(QString, previous);
    QFETCH(QString, kind);
    QFETCH(QJsonValue, currentRate);
    QFETCH(QString, number);
    QFETCH(QString, type);
    QFETCH(double, rate);

    InvoiceStore store;
    // Starting from a filled document gives each cleared field something to lose; on a fresh store
    // many checks below would pass without any clearing.
    store.applySnapshot(json(kStoredWithSampleBank));
    store.edit([&](invoices::Document& d) {
        api::readValue(currentRate, d.payment.taxRate); // as a draft holding it reads
        // Blanked so that the INR expected below has to be put back by prepareNewInvoice() and
        // cannot simply be left over.
        d.payment.currency = QString();
        // The last bill's buyer and the tax facts it alone had.
        d.client.gstin = QStringLiteral("29AAGCB7383J1Z4");
        d.client.stateCode = QStringLiteral("29");
        d.client.shippingAddress = QStringLiteral("Peenya, Bengaluru");
        d.invoice.placeOfSupply = QStringLiteral("29");
        d.invoice.reverseCharge = true;
        d.invoice.exportType = QStringLiteral("WPAY");
        d.invoice.portCode = QStringLiteral("INNSA1");
    });

    store.prepareNewInvoice(previous, kind);
    // These keys must be gone from the JSON, not merely blank or false. The key doubles as the
    // failure message, which shows which one stayed.
    for (const char* key : {"placeOfSupply", "reverseCharge", "exportType", "portCode"})
        QVERIFY2(!store.snapshot().value("invoice").toObject().contains(QLatin1String(key)), key);
    QCOMPARE(store.client().gstin, QString());
    QCOMPARE(store.client().stateCode, QString());
    QCOMPARE(store.client().shippingAddress, QString());
    QCOMPARE(store.invoice().number, number);
    QCOMPARE(store.documentType(), type);
    QCOMPARE(store.payment().taxRate, rate);
    QCOMPARE(store.payment().discount, 0.0);
    QCOMPARE(store.payment().currency, QStringLiteral("INR"));
    // The id is optional, and value_or(0) turns a lost one into a plain mismatch. The cast gives
    // both sides of QCOMPARE the same type.
    QCOMPARE(int(store.payment().bankAccountId.value_or(0)), 4);
    // The dates come from the current day and not from the loaded document; payment falls due 14
    // days after issue.
    QCOMPARE(store.invoice().issueDate, todayIso());
    QCOMPARE(store.invoice().dueDate, inDays(14));
    QCOMPARE(store.invoice().status, QStringLiteral("Draft"));
    QCOMPARE(store.client().name, QString());
    QCOMPARE(store.client().phone, QString());
    // What belongs to the seller is carried into the next document: company, signature and bank
    // account. What belongs to the last sale, namely buyer, notes, lines and discount, is not.
    QCOMPARE(store.company().name, QStringLiteral("Sharma Traders"));
    QCOMPARE(store.signature().name, QStringLiteral("R. Sharma"));
    QCOMPARE(store.notes(), QString());
    QCOMPARE(store.items().size(), 0);
    QVERIFY(!store.snapshot().contains("ewayBill")); // the loaded document's, not the new one's
    QCOMPARE(store.syncStatus(), QStringLiteral("idle"));
    // prepareNewInvoice() writes the draft itself, without a call to persist(). Other tests rely
    // on this to set up a draft.
    QCOMPARE(draft(), QJsonValue(store.snapshot()));
}

void TestInvoiceStore::duplicateInvoice()
{
    InvoiceStore store;
    const QJsonObject source = json(kStoredWithSampleBank);

    // Without a source document the call changes nothing: the sample stays in place and no draft
    // is written, even though a latest number was given.
    store.duplicateInvoice(QJsonValue(), QStringLiteral("INV-2026-020"));
    QCOMPARE(store.snapshot(), billing::sampleDocument());
    QVERIFY(draft().isUndefined());

    // The latest number has priority over the source's own. 020 is followed by 021, although the
    // source is numbered 014.
    store.duplicateInvoice(source, QStringLiteral("INV-2026-020"));
    QCOMPARE(store.invoice().number, QStringLiteral("INV-2026-021"));
    QCOMPARE(store.invoice().status, QStringLiteral("Draft"));
    QVERIFY(!store.snapshot().contains("ewayBill"));
    QCOMPARE(store.invoice().issueDate, todayIso());
    QCOMPARE(store.invoice().dueDate, inDays(14));
    QCOMPARE(store.client().name, QStringLiteral("Gupta Stores"));
    QCOMPARE(store.notes(), QStringLiteral("Goods once sold"));
    for (const char* key : {"accountName", "accountNumber", "bankName", "ifscCode", "branchName", "upiId"})
        QCOMPARE(store.payment().toJson().value(QLatin1String(key)).toString(), QString());
    // The demonstration bank details are scrubbed from a copy as they are from a loaded snapshot,
    // and the chosen account's id survives here too.
    QCOMPARE(int(store.payment().bankAccountId.value_or(0)), 4);
    QCOMPARE(store.payment().taxRate, 12.0);
    const QJsonArray items = store.snapshot().value("items").toArray();
    QCOMPARE(items.size(), 2);
    // A copied line gets an id of its own and keeps its content. The first line's id in the source
    // is known, so it is enough to see that it changed.
    QVERIFY(items[0].toObject().value("id").toString() != QStringLiteral("aaaaaaaa"));
    QVERIFY(QRegularExpression("^[0-9a-z]{8}$").match(items[1].toObject().value("id").toString()).hasMatch());
    QCOMPARE(items[1].toObject().value("productName").toString(), QStringLiteral("Ink"));
    QCOMPARE(store.syncStatus(), QStringLiteral("idle"));
    // Like prepareNewInvoice(), duplicating writes the new document to the draft straight away.
    QCOMPARE(draft(), QJsonValue(store.snapshot()));

    // Without a latest number the source's number is followed; a receipt drops the tax rate.
    store.duplicateInvoice(source, QString(), QStringLiteral("receipt"));
    QCOMPARE(store.invoice().number, QStringLiteral("INV-2026-015"));
    QCOMPARE(store.documentType(), QStringLiteral("receipt"));
    QCOMPARE(store.payment().taxRate, 0.0);

    // No number anywhere: the kind's first number is followed; a missing rate counts as 0.
    InvoiceStore bare;
    // The store's own number is blanked as well, so that neither the source nor the store offers
    // one to continue from.
    bare.edit([&](invoices::Document& d) { d.invoice.number = QString(); });
    // The result is 002 because the first number, 001, counts as taken by the source. The missing
    // rate stays 0 here, whereas prepareNewInvoice() turns it into 18 for a quotation.
    bare.duplicateInvoice(json(R"({"documentType": "quotation", "payment": {}})"));
    QCOMPARE(bare.invoice().number, QStringLiteral("QT-2026-002"));
    QCOMPARE(bare.payment().taxRate, 0.0);
    QCOMPARE(bare.items().size(), 0);
}

void TestInvoiceStore::lines()
{
    InvoiceStore store;
    // addItem() returns the id of the new line, and editLine() and removeItem() find lines by that
    // id and not by position.
    const QString a = store.addItem();
    const QString b = store.addItem();
    QVERIFY(a != b);
    QVERIFY(draft().isUndefined()); // adding a line does not write the draft
    const QJsonObject line = store.items()[0].toJson();
    QCOMPARE(line.value("rate").toDouble(), 150.0);
    QCOMPARE(line.value("quantity").toDouble(), 1.0);
    QCOMPARE(line.value("unit").toString(), QStringLiteral("PCS"));
    QVERIFY(line.value("taxRate").isNull());
    // Both lines already carry a rate of 150 and a quantity of 1, yet they add nothing to the
    // subtotal until they have a product name.
    QCOMPARE(store.totals().subtotal(), 0.0); // blank lines do not count

    // Naming the first line makes it count while the second stays blank: 1 × 150 = 150. Its own
    // rate is null, so it is taxed at 18%: 150 × 0.18 = 27.
    store.editLine(a, [&](invoices::Line& l) { l.productName = QStringLiteral("Notebook"); });
    QCOMPARE(store.totals().subtotal(), 150.0);
    QCOMPARE(store.totals().taxAmount(), 27.0);

    QJsonArray withTwin = api::writeRecords(store.items());
    // A third line that shares the first one's id. removeItem() drops every line with the id, so
    // three lines become one and only the second is left.
    withTwin.append(QJsonObject{{"id", a}, {"productName", "Twin"}});
    store.setItems(api::readRecords<invoices::Line>(withTwin));
    store.removeItem(a);
    QCOMPARE(store.items().size(), 1);
    QCOMPARE(store.items()[0].id, b);
    // An unknown id is ignored and leaves the lines as they are.
    store.removeItem(QStringLiteral("missing"));
    QCOMPARE(store.items().size(), 1);
}

void TestInvoiceStore::draftSurvivesRestart()
{
    QJsonObject persisted;
    {
        InvoiceStore store;
        // This already writes a draft, so persist() below has to overwrite an existing one with
        // the name, the notes and the blank line.
        store.prepareNewInvoice(QStringLiteral("INV-2026-007"));
        store.edit([&](invoices::Document& d) { d.client.name = QStringLiteral("Bose & Sons"); });
        store.setNotes(QStringLiteral("Deliver before noon"));
        store.addItem();
        store.persist();
        persisted = store.snapshot();
        // Changed after persist(), so it exists only in memory. The store is destroyed at the end
        // of this block; if edits or destruction wrote the draft, the restarted store would show
        // this name.
        store.edit([&](invoices::Document& d) { d.client.name = QStringLiteral("typed, not persisted"); });
    }
    InvoiceStore restarted;
    restarted.loadLocal();
    QCOMPARE(restarted.snapshot(), persisted);
    // Reading the draft is purely local and does not move the sync status away from idle.
    QCOMPARE(restarted.syncStatus(), QStringLiteral("idle"));
}

// A draft written earlier, with fields this editor does not show: edits change only what they touch.
void TestInvoiceStore::editsKeepWhatTheEditorDoesNotShow()
{
    // Holds two things an edit could easily spoil: keys this code has no field for (tier, batch,
    // eye) and numbers stored as strings (taxRate "0", quantity "2").
    writeDraft(QStringLiteral(R"({"documentType": "kacha",
        "client": {"name": "Asha", "phone": "98300 11111", "tier": 3},
        "invoice": {"number": "KB-2026-004", "issueDate": "2026-01-05", "status": "Draft"},
        "payment": {"currency": "INR", "taxRate": "0", "discount": 0},
        "items": [{"id": "aaaaaaaa", "productName": "Lens", "quantity": "2", "rate": 450, "batch": "B-12",
                   "customFields": [{"label": "SPH", "value": "-1.25", "eye": "left"}]}]})"));
    InvoiceStore store;
    store.loadLocal();
    QCOMPARE(store.documentType(), QStringLiteral("kacha"));
    QCOMPARE(store.items().size(), 1);
    QCOMPARE(store.items()[0].quantity, 2.0);
    // value(0) gives an empty field when the list is empty, so a lost one ends the test here,
    // before the edit below indexes the list directly.
    QCOMPARE(store.items()[0].customFields.value(0).label, QStringLiteral("SPH"));

    store.editLine(QStringLiteral("aaaaaaaa"), [](invoices::Line& l) {
        l.rate = 500;
        l.customFields[0].value = QStringLiteral("-1.50");
    });
    store.edit([](invoices::Document& d) { d.client.phone = QStringLiteral("98300 22222"); });
    store.persist();

    const QJsonObject saved = draft().toObject();
    // Compared as a QJsonValue, which tells the string "0" from the number 0: an untouched value
    // goes back in the form it was read in. The quantity "2" is checked the same way below.
    QCOMPARE(saved.value("payment").toObject().value("taxRate"), QJsonValue("0"));
    const QJsonObject client = saved.value("client").toObject();
    QCOMPARE(client.value("tier").toInt(), 3);
    QCOMPARE(client.value("phone").toString(), QStringLiteral("98300 22222"));
    const QJsonObject line = saved.value("items").toArray().at(0).toObject();
    QCOMPARE(line.value("batch").toString(), QStringLiteral("B-12"));
    QCOMPARE(line.value("quantity"), QJsonValue("2"));
    QCOMPARE(line.value("rate").toDouble(), 500.0);
    // Unknown keys survive inside nested records too: the value next to "eye" was edited, and
    // "eye" is still there.
    const QJsonObject field = line.value("customFields").toArray().at(0).toObject();
    QCOMPARE(field.value("eye").toString(), QStringLiteral("left"));
    QCOMPARE(field.value("value").toString(), QStringLiteral("-1.50"));
    // Fields the draft did not have stay out of it.
    QVERIFY(!line.contains("taxInclusive") && !line.contains("barcode"));
}

void TestInvoiceStore::corruptDraftIsRemoved()
{
    // JSON cut off in the middle of a string, as a half-written draft would be. loadLocal() must
    // drop it and leave the sample document in place.
    writeDraft(QStringLiteral("{\"company\": {\"name\": \"Half"));
    InvoiceStore store;
    store.loadLocal();
    QCOMPARE(store.snapshot(), billing::sampleDocument());
    QVERIFY(!QSettings().contains(InvoiceStore::kDraftKey));

    // At start-up the latest saved invoice still comes in over the sample document.
    writeDraft(QStringLiteral("not json"));
    MemoryGateway gateway;
    gateway.documents.append({QStringLiteral("INV-2026-014"), json(kStoredWithSampleBank)});
    InvoiceStore started(&gateway);
    auto done = started.initialize();
    // The answer is handled through the event loop, which QTRY_VERIFY keeps running while it
    // waits.
    QTRY_VERIFY(done.isFinished());
    // The key stays absent after start-up as well: initialize() lays the latest invoice over the
    // document without writing it to the draft.
    QVERIFY(!QSettings().contains(InvoiceStore::kDraftKey));
    QCOMPARE(started.invoice().number, QStringLiteral("INV-2026-014"));
    QCOMPARE(started.syncStatus(), QStringLiteral("ready"));
}





void TestInvoiceStore::reset()
{
    MemoryGateway gateway;
    gateway.documents.append({QStringLiteral("INV-2026-014"), json(kStoredWithSampleBank)});
    InvoiceStore store(&gateway);
    // Both actions must have the same effect, so they run through the same checks as member
    // function pointers.
    for (auto action : {&InvoiceStore::resetInvoice, &InvoiceStore::resetLocalDraft}) {
        // Loading writes the draft and moves the status to ready, so each action has a document, a
        // draft and a status to reset. It is repeated because the first pass clears all three.
        auto loaded = store.loadInvoice(QStringLiteral("INV-2026-014"));
        QTRY_VERIFY(loaded.isFinished());
        QVERIFY(!draft().isUndefined());
        (store.*action)();
        QCOMPARE(store.snapshot(), billing::sampleDocument());
        QCOMPARE(store.syncStatus(), QStringLiteral("idle"));
        QVERIFY(draft().isUndefined());
    }
}

// A core application without a GUI is enough here, and it provides the event loop the futures
// need. The moc include below is required because the Q_OBJECT class is declared in this source
// file.
QTEST_GUILESS_MAIN(TestInvoiceStore)
#include "tst_invoice_store.moc"
