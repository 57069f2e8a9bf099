// The billing document store's exchange with the invoices resource (in memory here; the real
// service in tst_invoice_store_service): initialising, saving, loading, late and stale answers.
#include "support/InvoiceStoreFixture.h"

using namespace qv;
using namespace qv::test;

// Runs the store against a MemoryGateway to pin down when the document, the sync status and the
// local draft change around a request. With hold set, the gateway keeps requests pending until
// settle() answers the one at the given index, so a test can look at the store in between or
// reorder the answers. The futures finish through the event loop, hence the QTRY_VERIFY before
// each result is read. The draft in QSettings is shared by all stores, so init() clears it before
// each test.
class TestInvoiceStoreExchange : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void initializeLaysLatestOverDraft();
    void initializeWithoutSavedInvoice();
    void saveRemote();
    void saveRemoteFailures();
    void createOnlySave();
    void loadInvoice();
    void lastAnswerWins();
    void answerAfterStoreIsGone();

private:
    QTemporaryDir m_dir;
};

void TestInvoiceStoreExchange::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvixTest"));
    // An application name of its own gives this program separate settings from the other store
    // tests.
    QCoreApplication::setApplicationName(QStringLiteral("tst_invoice_store_exchange"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
}

void TestInvoiceStoreExchange::init()
{
    QSettings().remove(InvoiceStore::kDraftKey);
}

void TestInvoiceStoreExchange::initializeLaysLatestOverDraft()
{
    {
        // A first store leaves a draft behind and is gone before the second starts, as after a
        // restart. The number continues from 020, so the draft holds 021.
        InvoiceStore store;
        store.prepareNewInvoice(QStringLiteral("INV-2026-020"));
        store.edit([&](invoices::Document& d) { d.company.gstin = QStringLiteral("19ABCDE1234F1Z5"); });
        store.setNotes(QStringLiteral("Draft note"));
        store.addItem();
        store.persist();
    }
    MemoryGateway gateway;
    gateway.documents.append({QStringLiteral("INV-2026-014"), json(kStoredWithSampleBank)});
    // Added after the invoice, so a start-up that simply took the last document would end with the
    // note "Quote".
    gateway.documents.append({QStringLiteral("QT-2026-003"), json(R"({"documentType": "quotation", "notes": "Quote"})")});

    gateway.hold = true;
    InvoiceStore store(&gateway);
    QSignalSpy status(&store, &InvoiceStore::syncStatusChanged);
    auto done = store.initialize();
    // The draft is in place before the answer arrives.
    QCOMPARE(store.invoice().number, QStringLiteral("INV-2026-021"));
    QCOMPARE(store.notes(), QStringLiteral("Draft note"));
    // Loading the draft is not reported as a sync state; the status leaves idle only once the
    // gateway has answered.
    QCOMPARE(store.syncStatus(), QStringLiteral("idle"));
    gateway.settle(0);
    QTRY_VERIFY(done.isFinished());
    // Start-up makes exactly one request, and it asks for the latest document of kind invoice.
    QCOMPARE(gateway.calls, QStringList{QStringLiteral("latest invoice")});
    QCOMPARE(store.invoice().number, QStringLiteral("INV-2026-014"));
    QCOMPARE(store.notes(), QStringLiteral("Goods once sold"));
    // The lines are replaced as a whole: the draft's single line gives way to the invoice's two.
    QCOMPARE(store.items().size(), 2);
    QCOMPARE(store.company().gstin, QStringLiteral("19ABCDE1234F1Z5")); // from the draft
    QCOMPARE(store.syncStatus(), QStringLiteral("ready"));
    // The status goes straight from idle to ready with one signal, so there is no intermediate
    // state to show.
    QCOMPARE(status.count(), 1);
}

void TestInvoiceStoreExchange::initializeWithoutSavedInvoice()
{
    {
        InvoiceStore store;
        // prepareNewInvoice() writes the draft itself, so no persist() is needed for the next
        // store to find 031.
        store.prepareNewInvoice(QStringLiteral("INV-2026-030"));
    }
    MemoryGateway gateway; // no documents: "Invoice not found"
    InvoiceStore store(&gateway);
    auto done = store.initialize();
    QTRY_VERIFY(done.isFinished());
    // The failure reaches the caller through the future and also sets the status to offline, while
    // the draft loaded beforehand stays as the working document.
    QCOMPARE(errorOf(done), QStringLiteral("Invoice not found"));
    QCOMPARE(store.syncStatus(), QStringLiteral("offline"));
    QCOMPARE(store.invoice().number, QStringLiteral("INV-2026-031"));

    InvoiceStore unattached;
    auto none = unattached.initialize();
    // Without a gateway there is nothing to wait for: the future is already finished on return, so
    // no event loop is involved.
    QVERIFY(none.isFinished());
    QCOMPARE(unattached.syncStatus(), QStringLiteral("offline"));
}

void TestInvoiceStoreExchange::saveRemote()
{
    MemoryGateway gateway;
    gateway.hold = true;
    InvoiceStore store(&gateway);
    // The number becomes INV/8. This call also writes a draft with an empty client name, which is
    // what the draft checks below compare against.
    store.prepareNewInvoice(QStringLiteral("INV/7"));
    store.edit([&](invoices::Document& d) { d.client.name = QStringLiteral("Typed"); });

    auto saved = store.saveRemote();
    QCOMPARE(store.syncStatus(), QStringLiteral("saving"));
    QCOMPARE(gateway.calls, QStringList{QStringLiteral("save INV/8")});
    // The gateway receives the document as it stands at the time of the call, including the name
    // typed after the draft was written.
    QCOMPARE(gateway.documents.value(0).second, store.snapshot());
    // While the save is pending the draft still has the old, empty name. It is brought up to date
    // only after the save succeeds, as the last check shows.
    QVERIFY(draft().toObject().value("client").toObject().value("name").toString().isEmpty());

    gateway.settle(0);
    QTRY_VERIFY(saved.isFinished());
    QCOMPARE(store.syncStatus(), QStringLiteral("saved"));
    QCOMPARE(saved.result().value("invoice").toObject().value("invoiceNumber").toString(), QStringLiteral("INV/8"));
    QCOMPARE(draft().toObject().value("client").toObject().value("name").toString(), QStringLiteral("Typed"));
}

void TestInvoiceStoreExchange::saveRemoteFailures()
{
    MemoryGateway gateway;
    InvoiceStore store(&gateway);

    gateway.failWith = QStringLiteral("Invoice number is required");
    auto refused = store.saveRemote();
    QTRY_VERIFY(refused.isFinished());
    QCOMPARE(errorOf(refused), QStringLiteral("Invoice number is required"));
    QCOMPARE(store.syncStatus(), QStringLiteral("offline"));
    // This store has written no draft so far, so an undefined draft proves that the failed save
    // did not write one.
    QVERIFY(draft().isUndefined());

    gateway.dropRecord = true;
    auto empty = store.saveRemote();
    QTRY_VERIFY(empty.isFinished());
    // A failure that brings no message of its own reaches the caller as the general "Request
    // failed".
    QCOMPARE(errorOf(empty), QStringLiteral("Request failed"));
    QCOMPARE(store.syncStatus(), QStringLiteral("offline"));
    QVERIFY(draft().isUndefined());

    // A request that is dropped unanswered does not leave the store "saving".
    gateway.dropRecord = false;
    gateway.hold = true;
    auto dropped = store.saveRemote();
    // Cancels the request from the gateway's side, so neither a result nor an error arrives. The
    // store must still finish the caller's future, with an ApiError, and leave the saving state.
    gateway.pending.first().promise->future().cancel();
    gateway.pending.clear();
    QTRY_VERIFY(dropped.isFinished());
    QCOMPARE(store.syncStatus(), QStringLiteral("offline"));
    QCOMPARE(errorOf(dropped), QStringLiteral("Request failed"));
}

// A create-only save refuses a stored number (412), leaves the stored document and the draft alone;
// a new number is created.
void TestInvoiceStoreExchange::createOnlySave()
{
    MemoryGateway gateway;
    gateway.documents.append({QStringLiteral("INV-2026-002"), json(R"({"client": {"name": "Old"}})")});
    InvoiceStore store(&gateway);
    // Continues to INV-2026-002, exactly the number the gateway already holds.
    store.prepareNewInvoice(QStringLiteral("INV-2026-001"));
    // Preparing the document wrote a draft. It is removed so that the check after the refusal can
    // tell whether the save wrote one.
    QSettings().remove(InvoiceStore::kDraftKey);
    store.edit([&](invoices::Document& d) { d.client.name = QStringLiteral("New"); });

    auto refused = store.saveRemote(SaveMode::CreateOnly);
    QTRY_VERIFY(refused.isFinished());
    QCOMPARE(gateway.calls, QStringList{QStringLiteral("create INV-2026-002")});
    try {
        // Rethrows the error stored in the future; as that is already finished, it does not block.
        // Caught by hand because the status code is needed here, not only the message.
        refused.waitForFinished();
        QFAIL("a taken number was saved");
    } catch (const ApiError& e) {
        QCOMPARE(e.status(), 412);
    }
    QCOMPARE(store.syncStatus(), QStringLiteral("offline"));
    QCOMPARE(gateway.documents.value(0).second.value("client").toObject().value("name").toString(), QStringLiteral("Old"));
    QVERIFY(draft().isUndefined());

    // A free number is all that changes, so the same document now goes in as a second record
    // beside the untouched one.
    store.edit([&](invoices::Document& d) { d.invoice.number = QStringLiteral("INV-2026-003"); });
    auto created = store.saveRemote(SaveMode::CreateOnly);
    QTRY_VERIFY(created.isFinished());
    QCOMPARE(store.syncStatus(), QStringLiteral("saved"));
    QCOMPARE(gateway.documents.size(), 2);
}

void TestInvoiceStoreExchange::loadInvoice()
{
    MemoryGateway gateway;
    gateway.documents.append({QStringLiteral("INV-2026-014"), json(kStoredWithSampleBank)});
    InvoiceStore store(&gateway);

    auto missing = store.loadInvoice(QStringLiteral("INV-2026-999"));
    QTRY_VERIFY(missing.isFinished());
    QCOMPARE(errorOf(missing), QStringLiteral("Invoice not found"));
    QCOMPARE(store.snapshot(), billing::sampleDocument());
    // A failed load leaves the status at idle, unlike a failed initialize() or save, which set it
    // to offline.
    QCOMPARE(store.syncStatus(), QStringLiteral("idle"));
    QVERIFY(draft().isUndefined());

    auto loaded = store.loadInvoice(QStringLiteral("INV-2026-014"));
    QTRY_VERIFY(loaded.isFinished());
    QCOMPARE(store.invoice().number, QStringLiteral("INV-2026-014"));
    QCOMPARE(store.syncStatus(), QStringLiteral("ready"));
    // A successful load replaces the draft too, so the loaded document comes back after a restart.
    QCOMPARE(draft(), QJsonValue(store.snapshot()));
    QCOMPARE(loaded.result().value("invoice").toObject().value("invoiceNumber").toString(), QStringLiteral("INV-2026-014"));
}

void TestInvoiceStoreExchange::lastAnswerWins()
{
    MemoryGateway gateway;
    gateway.documents.append({QStringLiteral("A-1"), json(R"({"notes": "first"})")});
    gateway.documents.append({QStringLiteral("A-2"), json(R"({"notes": "second"})")});
    gateway.hold = true;
    InvoiceStore store(&gateway);
    auto first = store.loadInvoice(QStringLiteral("A-1"));
    auto second = store.loadInvoice(QStringLiteral("A-2"));
    // Answers the later request first. Waiting for it to finish before settling the other makes
    // the order certain: A-2 is applied, then A-1.
    gateway.settle(1);
    QTRY_VERIFY(second.isFinished());
    gateway.settle(0);
    QTRY_VERIFY(first.isFinished());
    // The order of the answers decides, not the order of the requests, so the document asked for
    // first ends up in the store.
    QCOMPARE(store.notes(), QStringLiteral("first"));
}

void TestInvoiceStoreExchange::answerAfterStoreIsGone()
{
    MemoryGateway gateway;
    gateway.hold = true;
    // Held by pointer so that the store can be destroyed in mid-request while the gateway lives on
    // to answer.
    auto store = std::make_unique<InvoiceStore>(&gateway);
    auto saved = store->saveRemote();
    store.reset();
    gateway.settle(0);
    QTRY_VERIFY(saved.isFinished());
    // The late answer must not reach the destroyed store. The caller's future ends as cancelled
    // instead of staying open, and no draft is written.
    QVERIFY(saved.isCanceled());
    QVERIFY(draft().isUndefined());
}

QTEST_GUILESS_MAIN(TestInvoiceStoreExchange)
#include "tst_invoice_store_exchange.moc"
