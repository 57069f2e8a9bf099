// The billing document store against the real service over HTTP: saving, starting up from the draft
// and the latest saved invoice, loading by number, and the service's refusals reaching the caller.
#include "billing/InvoiceGateway.h"
#include "billing/InvoiceStore.h"
#include "service/ApiError.h"
#include "service/InvoicesApi.h"
#include "service/ServiceClient.h"
#include "service/TokenStore.h"
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/TestService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace qv;
using qv::test::ApiClient;

namespace {

// Waits for a future on the GUI thread's event loop; gives the ApiError message, or "" on success.
template<typename T>
QString outcome(QFuture<T> future)
{
    // Runs the event loop while waiting, which the HTTP exchange needs, and gives up after 10
    // seconds so that a lost answer fails the test instead of hanging it.
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 10000))
        return QStringLiteral("timed out");
    try {
        // Returns at once because the future is finished; it is called to rethrow a stored
        // exception.
        future.waitForFinished();
        return QString();
    } catch (const ApiError& e) {
        return e.message();
    } catch (const std::exception& e) {
        // Marked with a prefix so that a failure of another type cannot pass for one of the
        // service's messages.
        return QStringLiteral("not an ApiError: ") + QString::fromUtf8(e.what());
    }
}

QJsonObject storedDraft()
{
    // The draft is kept as JSON text. A missing or unreadable one gives an empty object, so
    // comparing it with a snapshot fails plainly.
    return QJsonDocument::fromJson(QSettings().value(InvoiceStore::kDraftKey).toString().toUtf8()).object();
}

} // namespace

// Runs real stores against a service started anew for each test. init() builds the chain in order:
// service, account, token store, client. The gateway takes no client and lives through all tests,
// while the client is replaced under it. Two ways in are used: the store under test goes through
// the gateway, and m_api talks to the service directly, for registering the account and for
// playing a second device.
class InvoiceStoreServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void saveThenRestart();
    void initializeWithoutSavedInvoice();
    void loadByNumber();
    void refusedSave();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<test::TestService> m_svc;
    std::unique_ptr<ApiClient> m_api;
    test::Account m_me;
    std::unique_ptr<FileTokenStore> m_tokens;
    std::unique_ptr<ServiceClient> m_client;
    ServiceInvoiceGateway m_gateway;
};

void InvoiceStoreServiceTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvixTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_invoice_store_service"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
}

// A fresh service and a signed-in account per test, with no local draft.
void InvoiceStoreServiceTest::init()
{
    QSettings().remove(InvoiceStore::kDraftKey);
    m_svc = std::make_unique<test::TestService>();
    // The service has to be running before its base URL is used by the two clients below.
    QV_START_SERVICE(*m_svc);
    m_api = std::make_unique<ApiClient>(m_svc->baseUrl());
    m_me = test::registerAccount(*m_api, QStringLiteral("shop"));
    QVERIFY2(m_me.ok(), qPrintable(m_me.error));
    // The token file lies in the temporary directory. The previous test's client is already gone
    // when this store is replaced, because cleanup() resets it.
    m_tokens = std::make_unique<FileTokenStore>(m_dir.filePath(TokenStore::key()));
    // Stored before any request is made, so the store's requests run as the account just
    // registered.
    m_tokens->storeToken(m_me.token);
    m_client = std::make_unique<ServiceClient>(QUrl(m_svc->baseUrl()), *m_tokens);
}

void InvoiceStoreServiceTest::cleanup()
{
    // The clients go before the service they talk to, so none of them outlives its server.
    m_client.reset();
    m_api.reset();
    m_svc.reset();
}

// A saved document lands at the service with the store's own total; after a restart the draft comes
// back and the latest saved invoice is laid over it (fields it lacks keep the draft's values).
void InvoiceStoreServiceTest::saveThenRestart()
{
    {
        InvoiceStore store(&m_gateway);
        // With no previous number the invoice gets the first one, INV-2026-001, and a default tax
        // rate of 18, which the second line below relies on.
        store.prepareNewInvoice(QString(), QStringLiteral("invoice"));
        store.edit([&](invoices::Document& d) { d.client.name = QStringLiteral("Gupta Stores"); });
        store.edit([&](invoices::Document& d) { d.company.gstin = QStringLiteral("19ABCDE1234F1Z5"); });
        store.edit([&](invoices::Document& d) { d.payment.discount = 400; });
        const QString a = store.addItem();
        store.editLine(a, [&](invoices::Line& l) { l.productName = QStringLiteral("Design"); });
        store.editLine(a, [&](invoices::Line& l) { l.rate = 1000; });
        // Only this line has a rate of its own; the Hosting line falls back to the document's 18%.
        store.editLine(a, [&](invoices::Line& l) { l.taxRate = 5; });
        const QString b = store.addItem();
        store.editLine(b, [&](invoices::Line& l) { l.productName = QStringLiteral("Hosting"); });
        store.editLine(b, [&](invoices::Line& l) { l.rate = 3000; });
        store.addItem(); // blank: does not count

        QFuture<QJsonObject> saving = store.saveRemote();
        // Read before the event loop runs again, so it shows the state saveRemote() sets before
        // any answer.
        QCOMPARE(store.syncStatus(), QStringLiteral("saving"));
        QCOMPARE(outcome(saving), QString());
        QCOMPARE(store.syncStatus(), QStringLiteral("saved"));
        const QJsonObject record = saving.result().value(QStringLiteral("invoice")).toObject();
        QCOMPARE(record.value(QStringLiteral("invoiceNumber")).toString(), QStringLiteral("INV-2026-001"));
        QCOMPARE(record.value(QStringLiteral("total")).toDouble(), store.totals().total());
        // 1000 + 3000 = 4000, less 400. The discount is shared by value, 100 and 300, leaving 900
        // at 5% = 45 and 2700 at 18% = 486. So 3600 + 531 = 4131.
        QCOMPARE(store.totals().total(), 4131.0);
        QCOMPARE(record.value(QStringLiteral("clientName")).toString(), QStringLiteral("Gupta Stores"));
        // The service gives back the document just as it was sent, with the blank line that the
        // total leaves out.
        QCOMPARE(record.value(QStringLiteral("payload")).toObject(), store.snapshot());
        QCOMPARE(storedDraft(), store.snapshot());

        QFuture<QJsonObject> listed = invoices::listInvoices();
        QCOMPARE(outcome(listed), QString());
        QCOMPARE(listed.result().value(QStringLiteral("invoices")).toArray().size(), 1);
    }

    // Meanwhile another device saves a newer invoice whose company carries no gstin.
    QJsonObject newer = storedDraft();
    newer.insert(QStringLiteral("company"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Sharma Traders")}});
    newer.insert(QStringLiteral("client"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Bose & Sons")}});
    QJsonObject inv = newer.value(QStringLiteral("invoice")).toObject();
    inv.insert(QStringLiteral("number"), QStringLiteral("INV-2026-002"));
    newer.insert(QStringLiteral("invoice"), inv);
    newer.insert(QStringLiteral("ewayBill"), QJsonObject{{QStringLiteral("status"), QStringLiteral("generated")}});
    // Sent with the test's own client and not through a store, so the local draft still holds
    // INV-2026-001.
    QCOMPARE(m_api->put(QStringLiteral("/api/invoices/INV-2026-002"), QJsonObject{{QStringLiteral("payload"), newer}}, m_me.token).status, 200);

    InvoiceStore restarted(&m_gateway);
    // Called on its own first to show the draft before the service is asked; initialize() then
    // lays the newer invoice over it.
    restarted.loadLocal();
    QCOMPARE(restarted.invoice().number, QStringLiteral("INV-2026-001"));
    QCOMPARE(restarted.client().name, QStringLiteral("Gupta Stores"));

    QCOMPARE(outcome(restarted.initialize()), QString());
    QCOMPARE(restarted.syncStatus(), QStringLiteral("ready"));
    QCOMPARE(restarted.invoice().number, QStringLiteral("INV-2026-002"));
    QCOMPARE(restarted.company().name, QStringLiteral("Sharma Traders"));
    // The merged company has its name from the service and its gstin from the draft, as the newer
    // invoice carries none.
    QCOMPARE(restarted.company().gstin, QStringLiteral("19ABCDE1234F1Z5"));
    QCOMPARE(restarted.client().name, QStringLiteral("Bose & Sons"));
    QCOMPARE(restarted.snapshot().value(QStringLiteral("ewayBill")).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("generated"));
}

// No saved invoice yet: the service's "Invoice not found" leaves the draft and marks the store offline.
void InvoiceStoreServiceTest::initializeWithoutSavedInvoice()
{
    InvoiceStore first(&m_gateway);
    // Leaves a draft numbered KB-2026-010 without saving anything to the service, so the account
    // has no invoice to offer.
    first.prepareNewInvoice(QStringLiteral("KB-2026-009"), QStringLiteral("kacha"));
    const QJsonObject draft = first.snapshot();

    InvoiceStore store(&m_gateway);
    QFuture<void> started = store.initialize();
    QCOMPARE(outcome(started), QStringLiteral("Invoice not found"));
    QCOMPARE(store.syncStatus(), QStringLiteral("offline"));
    QCOMPARE(store.documentType(), QStringLiteral("kacha"));
    // The invoice group holds the number and dates and the payment group the tax rate; both must
    // match what the first store wrote, as the failed request may not touch them.
    QCOMPARE(store.invoice().toJson(), draft.value(QStringLiteral("invoice")).toObject());
    QCOMPARE(store.payment().toJson(), draft.value(QStringLiteral("payment")).toObject());
}

// A number with a slash travels encoded; an unknown number fails with the service's message and leaves
// the store as it was.
void InvoiceStoreServiceTest::loadByNumber()
{
    InvoiceStore writer(&m_gateway);
    // The slash is part of the number: RCP/7 is followed by RCP/8, and that has to survive the URL
    // when saving and loading.
    writer.prepareNewInvoice(QStringLiteral("RCP/7"), QStringLiteral("receipt"));
    QCOMPARE(writer.invoice().number, QStringLiteral("RCP/8"));
    writer.edit([&](invoices::Document& d) { d.client.name = QStringLiteral("Walk-in"); });
    QCOMPARE(outcome(writer.saveRemote()), QString());
    // The spaces around the kind are deliberate: the filter must still find the receipt.
    QFuture<QJsonObject> receipts = invoices::listInvoices(QStringLiteral(" receipt "));
    QCOMPARE(outcome(receipts), QString());
    QCOMPARE(receipts.result().value(QStringLiteral("invoices")).toArray().first().toObject().value(QStringLiteral("invoiceNumber")).toString(),
             QStringLiteral("RCP/8"));

    InvoiceStore reader(&m_gateway);
    // Taken before the failing load, so that the comparison shows the store untouched, and its
    // status stays idle as well.
    const QJsonObject before = reader.snapshot();
    QCOMPARE(outcome(reader.loadInvoice(QStringLiteral("RCP/9"))), QStringLiteral("Invoice not found"));
    QCOMPARE(reader.snapshot(), before);
    QCOMPARE(reader.syncStatus(), QStringLiteral("idle"));

    QFuture<QJsonObject> loaded = reader.loadInvoice(QStringLiteral("RCP/8"));
    QCOMPARE(outcome(loaded), QString());
    QCOMPARE(reader.syncStatus(), QStringLiteral("ready"));
    QCOMPARE(reader.documentType(), QStringLiteral("receipt"));
    QCOMPARE(reader.client().name, QStringLiteral("Walk-in"));
    // Loading also writes the document to the draft, where a later start finds it.
    QCOMPARE(storedDraft(), reader.snapshot());
}

// A save the service refuses marks the store offline and hands over the service's message.
void InvoiceStoreServiceTest::refusedSave()
{
    InvoiceStore store(&m_gateway);
    // A number made only of spaces counts as missing. The refusal arrives through the future; the
    // store itself lets the edit through.
    store.edit([&](invoices::Document& d) { d.invoice.number = QStringLiteral("   "); });
    QCOMPARE(outcome(store.saveRemote()), QStringLiteral("The document needs a number."));
    QCOMPARE(store.syncStatus(), QStringLiteral("offline"));

    m_tokens->clearToken();
    // The number is valid again, so the only thing left to refuse is the missing sign-in, now that
    // the token is cleared.
    store.edit([&](invoices::Document& d) { d.invoice.number = QStringLiteral("INV-2026-001"); });
    QCOMPARE(outcome(store.saveRemote()), QStringLiteral("Please sign in to continue."));
    QCOMPARE(store.syncStatus(), QStringLiteral("offline"));
    // Covers both attempts: neither refused save wrote a draft, and edit() alone does not write
    // one either.
    QVERIFY(!QSettings().contains(InvoiceStore::kDraftKey));
}

QTEST_GUILESS_MAIN(InvoiceStoreServiceTest)
#include "tst_invoice_store_service.moc"
