#include "billing/InvoiceGateway.h"
#include "service/ApiError.h"
#include "billing/InvoiceStore.h"
#include "billing/SampleDocument.h"
#include "format/Format.h"

#include <QDate>
#include <QJsonDocument>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace qv;

namespace {

QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The invoices resource in memory: documents by number in creation order. With `hold` set, requests
// stay pending until the test settles them.
class MemoryGateway : public InvoiceGateway {
public:
    struct Pending {
        std::shared_ptr<QPromise<QJsonObject>> promise;
        QJsonObject answer;
    };

    QList<QPair<QString, QJsonObject>> documents;
    QList<Pending> pending;
    bool hold = false;
    QString failWith; // the next request fails with this message
    bool dropRecord = false; // saves answer without `invoice`
    QStringList calls;

    QFuture<QJsonObject> fetchLatestInvoice(const QString& type) override
    {
        calls << QStringLiteral("latest ") + type;
        for (qsizetype i = documents.size() - 1; i >= 0; --i) {
            if (documents[i].second.value("documentType").toString(QStringLiteral("invoice")) == type)
                return respond(record(documents[i].first, documents[i].second));
        }
        return respondError(QStringLiteral("Invoice not found"));
    }

    QFuture<QJsonObject> fetchInvoice(const QString& number) override
    {
        calls << QStringLiteral("fetch ") + number;
        for (const auto& [n, payload] : documents) {
            if (n == number)
                return respond(record(n, payload));
        }
        return respondError(QStringLiteral("Invoice not found"));
    }

    QFuture<QJsonObject> saveInvoice(const QString& number, const QJsonObject& payload) override
    {
        calls << QStringLiteral("save ") + number;
        if (failWith.isEmpty()) {
            bool found = false;
            for (auto& [n, p] : documents) {
                if (n == number) {
                    p = payload;
                    found = true;
                }
            }
            if (!found)
                documents.append({number, payload});
        }
        return dropRecord ? respond(QJsonObject{{"message", "ok"}}) : respond(record(number, payload));
    }

    void settle(qsizetype index)
    {
        Pending p = pending.takeAt(index);
        p.promise->addResult(p.answer);
        p.promise->finish();
    }

private:
    static QJsonObject record(const QString& number, const QJsonObject& payload)
    {
        return {{"invoice", QJsonObject{{"invoiceNumber", number}, {"payload", payload}}}};
    }

    QFuture<QJsonObject> respond(const QJsonObject& answer)
    {
        if (!failWith.isEmpty())
            return respondError(std::exchange(failWith, QString()));
        auto promise = std::make_shared<QPromise<QJsonObject>>();
        QFuture<QJsonObject> future = promise->future();
        promise->start();
        if (hold) {
            pending.append({promise, answer});
        } else {
            promise->addResult(answer);
            promise->finish();
        }
        return future;
    }

    QFuture<QJsonObject> respondError(const QString& message)
    {
        QPromise<QJsonObject> promise;
        QFuture<QJsonObject> future = promise.future();
        promise.start();
        promise.setException(ApiError(message));
        promise.finish();
        return future;
    }
};

template<typename T>
QString errorOf(QFuture<T> future)
{
    try {
        future.waitForFinished();
        return QStringLiteral("no error");
    } catch (const ApiError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QStringLiteral("not an ApiError: ") + QString::fromUtf8(e.what());
    }
}

QJsonValue draft()
{
    QSettings settings;
    if (!settings.contains(InvoiceStore::kDraftKey))
        return QJsonValue::Undefined;
    return QJsonDocument::fromJson(settings.value(InvoiceStore::kDraftKey).toString().toUtf8()).object();
}

void writeDraft(const QString& text)
{
    QSettings().setValue(InvoiceStore::kDraftKey, text);
}

QString inDays(int days)
{
    return QDate::fromString(todayIso(), Qt::ISODate).addDays(days).toString(Qt::ISODate);
}

const char* const kStoredWithSampleBank = R"({
  "documentType": "invoice",
  "company": {"name": "Sharma Traders", "email": "a@sharma.in"},
  "client": {"name": "Gupta Stores", "email": "", "phone": "98300 11111", "address": "Howrah"},
  "invoice": {"number": "INV-2026-014", "issueDate": "2026-01-05", "dueDate": "2026-01-19", "status": "Paid"},
  "payment": {"currency": "INR", "taxRate": 12, "discount": 50, "bankAccountId": 4,
              "accountName": "Northwind Creative", "bankName": "State Bank", "accountNumber": "111",
              "ifscCode": "SBIN0000001", "branchName": "Park Street", "upiId": "x@upi"},
  "signature": {"id": 2, "name": "R. Sharma", "imageData": "data:image/png;base64,AA=="},
  "notes": "Goods once sold",
  "items": [{"id": "aaaaaaaa", "productName": "Pen", "quantity": 10, "rate": 20, "taxRate": null},
            {"id": "bbbbbbbb", "productName": "Ink", "quantity": 1, "rate": 100, "taxRate": 5}],
  "ewayBill": {"vehicleNumber": "WB01AB1234"}
})";

} // namespace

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
    void corruptDraftIsRemoved();
    void initializeLaysLatestOverDraft();
    void initializeWithoutSavedInvoice();
    void saveRemote();
    void saveRemoteFailures();
    void loadInvoice();
    void lastAnswerWins();
    void answerAfterStoreIsGone();
    void reset();

private:
    QTemporaryDir m_dir;
};

void TestInvoiceStore::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvixTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_invoice_store"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
}

void TestInvoiceStore::init()
{
    QSettings().remove(InvoiceStore::kDraftKey);
}

void TestInvoiceStore::sampleState()
{
    InvoiceStore store;
    QCOMPARE(store.snapshot(), billing::sampleDocument());
    QCOMPARE(store.syncStatus(), QStringLiteral("idle"));
    QCOMPARE(store.company().value("name").toString(), QStringLiteral("Northwind Creative"));
    QCOMPARE(store.invoice().value("number").toString(), QStringLiteral("INV-2026-001"));
    QCOMPARE(store.total(), 0.0);
}

void TestInvoiceStore::applySnapshotMerges()
{
    InvoiceStore store;
    store.setField(QStringLiteral("company"), QStringLiteral("gstin"), QStringLiteral("19ABCDE1234F1Z5"));
    store.addItem();
    QSignalSpy changed(&store, &InvoiceStore::changed);

    store.applySnapshot(json(kStoredWithSampleBank));
    QCOMPARE(changed.count(), 1);
    // A company without gstin keeps the store's; named fields replace, others stay.
    QCOMPARE(store.company().value("gstin").toString(), QStringLiteral("19ABCDE1234F1Z5"));
    QCOMPARE(store.company().value("name").toString(), QStringLiteral("Sharma Traders"));
    QCOMPARE(store.company().value("address").toString(), QStringLiteral("24 Lake View Road, Kolkata, India"));
    QCOMPARE(store.invoice().value("status").toString(), QStringLiteral("Paid"));
    // Demonstration bank details scrubbed, the chosen account kept.
    const QJsonObject payment = store.payment();
    for (const char* key : {"accountName", "accountNumber", "bankName", "ifscCode", "branchName", "upiId"})
        QCOMPARE(payment.value(QLatin1String(key)).toString(), QString());
    QCOMPARE(payment.value("bankAccountId").toInt(), 4);
    QCOMPARE(payment.value("discount").toInt(), 50);
    // Items replaced whole; other groups of the payload stay out of the snapshot.
    QCOMPARE(store.items().size(), 2);
    QCOMPARE(store.items()[0].toObject().value("id").toString(), QStringLiteral("aaaaaaaa"));
    QVERIFY(!store.snapshot().contains("ewayBill"));
    QCOMPARE(store.snapshot().keys().size(), 8);
    // 200 + 100 − 50 = 250; shares 33.33… and 16.66…: (166.67 × 12% + 83.33 × 5%) = 24.17
    QCOMPARE(store.subtotal(), 300.0);
    QCOMPARE(store.discountAmount(), 50.0);
    QCOMPARE(store.taxAmount(), 24.17);
    QCOMPARE(store.total(), 274.17);
    QCOMPARE(store.totalUnits(), 11.0);

    // Missing groups, empty notes and a missing type leave the store's.
    store.applySnapshot(json(R"({"notes": "", "client": {"name": "Walk-in"}})"));
    QCOMPARE(store.notes(), QStringLiteral("Goods once sold"));
    QCOMPARE(store.documentType(), QStringLiteral("invoice"));
    QCOMPARE(store.client().value("address").toString(), QStringLiteral("Howrah"));
    QCOMPARE(store.client().value("name").toString(), QStringLiteral("Walk-in"));
    QCOMPARE(store.items().size(), 2);

    // No document: nothing happens.
    const QJsonObject before = store.snapshot();
    store.applySnapshot(QJsonValue());
    store.applySnapshot(QJsonValue(QStringLiteral("x")));
    QCOMPARE(store.snapshot(), before);
    QCOMPARE(changed.count(), 2);
}

void TestInvoiceStore::prepareNewInvoice_data()
{
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QJsonValue>("currentRate");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("rate");

    QTest::newRow("kacha, first") << "" << "kacha" << QJsonValue(18) << "KB-2026-001" << "kacha" << 0.0;
    QTest::newRow("invoice after 099") << "INV-2026-099" << "invoice" << QJsonValue(12) << "INV-2026-100" << "invoice" << 12.0;
    QTest::newRow("invoice after a receipt") << "" << "invoice" << QJsonValue(0) << "INV-2026-001" << "invoice" << 18.0;
    QTest::newRow("missing rate") << "QT9" << "quotation" << QJsonValue() << "QT10" << "quotation" << 18.0;
    QTest::newRow("receipt") << "RCP-2026-004" << "receipt" << QJsonValue(18) << "RCP-2026-005" << "receipt" << 0.0;
    QTest::newRow("unknown kind") << "" << "estimate" << QJsonValue(5) << "INV-2026-001" << "invoice" << 5.0;
}

void TestInvoiceStore::prepareNewInvoice()
{
    QFETCH(QString, previous);
    QFETCH(QString, kind);
    QFETCH(QJsonValue, currentRate);
    QFETCH(QString, number);
    QFETCH(QString, type);
    QFETCH(double, rate);

    InvoiceStore store;
    store.applySnapshot(json(kStoredWithSampleBank));
    QJsonObject payment = store.payment();
    payment.insert("taxRate", currentRate);
    payment.insert("currency", QString());
    store.setGroup("payment", payment);

    store.prepareNewInvoice(previous, kind);
    QCOMPARE(store.invoice().value("number").toString(), number);
    QCOMPARE(store.documentType(), type);
    QCOMPARE(store.payment().value("taxRate").toDouble(), rate);
    QCOMPARE(store.payment().value("discount").toDouble(), 0.0);
    QCOMPARE(store.payment().value("currency").toString(), QStringLiteral("INR"));
    QCOMPARE(store.payment().value("bankAccountId").toInt(), 4);
    QCOMPARE(store.invoice().value("issueDate").toString(), todayIso());
    QCOMPARE(store.invoice().value("dueDate").toString(), inDays(14));
    QCOMPARE(store.invoice().value("status").toString(), QStringLiteral("Draft"));
    QCOMPARE(store.client().value("name").toString(), QString());
    QCOMPARE(store.client().value("phone").toString(), QString());
    QCOMPARE(store.company().value("name").toString(), QStringLiteral("Sharma Traders"));
    QCOMPARE(store.signature().value("name").toString(), QStringLiteral("R. Sharma"));
    QCOMPARE(store.notes(), QString());
    QCOMPARE(store.items().size(), 0);
    QCOMPARE(store.syncStatus(), QStringLiteral("idle"));
    QCOMPARE(draft(), QJsonValue(store.snapshot()));
}

void TestInvoiceStore::duplicateInvoice()
{
    InvoiceStore store;
    const QJsonObject source = json(kStoredWithSampleBank);

    store.duplicateInvoice(QJsonValue(), QStringLiteral("INV-2026-020"));
    QCOMPARE(store.snapshot(), billing::sampleDocument());
    QVERIFY(draft().isUndefined());

    store.duplicateInvoice(source, QStringLiteral("INV-2026-020"));
    QCOMPARE(store.invoice().value("number").toString(), QStringLiteral("INV-2026-021"));
    QCOMPARE(store.invoice().value("status").toString(), QStringLiteral("Draft"));
    QCOMPARE(store.invoice().value("issueDate").toString(), todayIso());
    QCOMPARE(store.invoice().value("dueDate").toString(), inDays(14));
    QCOMPARE(store.client().value("name").toString(), QStringLiteral("Gupta Stores"));
    QCOMPARE(store.notes(), QStringLiteral("Goods once sold"));
    for (const char* key : {"accountName", "accountNumber", "bankName", "ifscCode", "branchName", "upiId"})
        QCOMPARE(store.payment().value(QLatin1String(key)).toString(), QString());
    QCOMPARE(store.payment().value("bankAccountId").toInt(), 4);
    QCOMPARE(store.payment().value("taxRate").toDouble(), 12.0);
    const QJsonArray items = store.items();
    QCOMPARE(items.size(), 2);
    QVERIFY(items[0].toObject().value("id").toString() != QStringLiteral("aaaaaaaa"));
    QVERIFY(QRegularExpression("^[0-9a-z]{8}$").match(items[1].toObject().value("id").toString()).hasMatch());
    QCOMPARE(items[1].toObject().value("productName").toString(), QStringLiteral("Ink"));
    QCOMPARE(store.syncStatus(), QStringLiteral("idle"));
    QCOMPARE(draft(), QJsonValue(store.snapshot()));

    // Without a latest number the source's number is followed; a receipt drops the tax rate.
    store.duplicateInvoice(source, QString(), QStringLiteral("receipt"));
    QCOMPARE(store.invoice().value("number").toString(), QStringLiteral("INV-2026-015"));
    QCOMPARE(store.documentType(), QStringLiteral("receipt"));
    QCOMPARE(store.payment().value("taxRate").toDouble(), 0.0);

    // No number anywhere: the kind's first number is followed; a missing rate counts as 0.
    InvoiceStore bare;
    bare.setField("invoice", "number", QString());
    bare.duplicateInvoice(json(R"({"documentType": "quotation", "payment": {}})"));
    QCOMPARE(bare.invoice().value("number").toString(), QStringLiteral("QT-2026-002"));
    QCOMPARE(bare.payment().value("taxRate").toDouble(), 0.0);
    QCOMPARE(bare.items().size(), 0);
}

void TestInvoiceStore::lines()
{
    InvoiceStore store;
    const QString a = store.addItem();
    const QString b = store.addItem();
    QVERIFY(a != b);
    QVERIFY(draft().isUndefined()); // adding a line does not write the draft
    const QJsonObject line = store.items()[0].toObject();
    QCOMPARE(line.value("rate").toDouble(), 150.0);
    QCOMPARE(line.value("quantity").toDouble(), 1.0);
    QCOMPARE(line.value("unit").toString(), QStringLiteral("PCS"));
    QVERIFY(line.value("taxRate").isNull());
    QCOMPARE(store.subtotal(), 0.0); // blank lines do not count

    store.setItemField(a, "productName", QStringLiteral("Notebook"));
    QCOMPARE(store.subtotal(), 150.0);
    QCOMPARE(store.taxAmount(), 27.0);

    QJsonArray withTwin = store.items();
    withTwin.append(QJsonObject{{"id", a}, {"productName", "Twin"}});
    store.setItems(withTwin);
    store.removeItem(a);
    QCOMPARE(store.items().size(), 1);
    QCOMPARE(store.items()[0].toObject().value("id").toString(), b);
    store.removeItem(QStringLiteral("missing"));
    QCOMPARE(store.items().size(), 1);
}

void TestInvoiceStore::draftSurvivesRestart()
{
    QJsonObject persisted;
    {
        InvoiceStore store;
        store.prepareNewInvoice(QStringLiteral("INV-2026-007"));
        store.setField("client", "name", QStringLiteral("Bose & Sons"));
        store.setNotes(QStringLiteral("Deliver before noon"));
        store.addItem();
        store.persist();
        persisted = store.snapshot();
        store.setField("client", "name", QStringLiteral("typed, not persisted"));
    }
    InvoiceStore restarted;
    restarted.loadLocal();
    QCOMPARE(restarted.snapshot(), persisted);
    QCOMPARE(restarted.syncStatus(), QStringLiteral("idle"));
}

void TestInvoiceStore::corruptDraftIsRemoved()
{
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
    QTRY_VERIFY(done.isFinished());
    QVERIFY(!QSettings().contains(InvoiceStore::kDraftKey));
    QCOMPARE(started.invoice().value("number").toString(), QStringLiteral("INV-2026-014"));
    QCOMPARE(started.syncStatus(), QStringLiteral("ready"));
}

void TestInvoiceStore::initializeLaysLatestOverDraft()
{
    {
        InvoiceStore store;
        store.prepareNewInvoice(QStringLiteral("INV-2026-020"));
        store.setField("company", "gstin", QStringLiteral("19ABCDE1234F1Z5"));
        store.setNotes(QStringLiteral("Draft note"));
        store.addItem();
        store.persist();
    }
    MemoryGateway gateway;
    gateway.documents.append({QStringLiteral("INV-2026-014"), json(kStoredWithSampleBank)});
    gateway.documents.append({QStringLiteral("QT-2026-003"), json(R"({"documentType": "quotation", "notes": "Quote"})")});

    gateway.hold = true;
    InvoiceStore store(&gateway);
    QSignalSpy status(&store, &InvoiceStore::syncStatusChanged);
    auto done = store.initialize();
    // The draft is in place before the answer arrives.
    QCOMPARE(store.invoice().value("number").toString(), QStringLiteral("INV-2026-021"));
    QCOMPARE(store.notes(), QStringLiteral("Draft note"));
    QCOMPARE(store.syncStatus(), QStringLiteral("idle"));
    gateway.settle(0);
    QTRY_VERIFY(done.isFinished());
    QCOMPARE(gateway.calls, QStringList{QStringLiteral("latest invoice")});
    QCOMPARE(store.invoice().value("number").toString(), QStringLiteral("INV-2026-014"));
    QCOMPARE(store.notes(), QStringLiteral("Goods once sold"));
    QCOMPARE(store.items().size(), 2);
    QCOMPARE(store.company().value("gstin").toString(), QStringLiteral("19ABCDE1234F1Z5")); // from the draft
    QCOMPARE(store.syncStatus(), QStringLiteral("ready"));
    QCOMPARE(status.count(), 1);
}

void TestInvoiceStore::initializeWithoutSavedInvoice()
{
    {
        InvoiceStore store;
        store.prepareNewInvoice(QStringLiteral("INV-2026-030"));
    }
    MemoryGateway gateway; // no documents: "Invoice not found"
    InvoiceStore store(&gateway);
    auto done = store.initialize();
    QTRY_VERIFY(done.isFinished());
    QCOMPARE(errorOf(done), QStringLiteral("Invoice not found"));
    QCOMPARE(store.syncStatus(), QStringLiteral("offline"));
    QCOMPARE(store.invoice().value("number").toString(), QStringLiteral("INV-2026-031"));

    InvoiceStore unattached;
    auto none = unattached.initialize();
    QVERIFY(none.isFinished());
    QCOMPARE(unattached.syncStatus(), QStringLiteral("offline"));
}

void TestInvoiceStore::saveRemote()
{
    MemoryGateway gateway;
    gateway.hold = true;
    InvoiceStore store(&gateway);
    store.prepareNewInvoice(QStringLiteral("INV/7"));
    store.setField("client", "name", QStringLiteral("Typed"));

    auto saved = store.saveRemote();
    QCOMPARE(store.syncStatus(), QStringLiteral("saving"));
    QCOMPARE(gateway.calls, QStringList{QStringLiteral("save INV/8")});
    QCOMPARE(gateway.documents.value(0).second, store.snapshot());
    QVERIFY(draft().toObject().value("client").toObject().value("name").toString().isEmpty());

    gateway.settle(0);
    QTRY_VERIFY(saved.isFinished());
    QCOMPARE(store.syncStatus(), QStringLiteral("saved"));
    QCOMPARE(saved.result().value("invoice").toObject().value("invoiceNumber").toString(), QStringLiteral("INV/8"));
    QCOMPARE(draft().toObject().value("client").toObject().value("name").toString(), QStringLiteral("Typed"));
}

void TestInvoiceStore::saveRemoteFailures()
{
    MemoryGateway gateway;
    InvoiceStore store(&gateway);

    gateway.failWith = QStringLiteral("Invoice number is required");
    auto refused = store.saveRemote();
    QTRY_VERIFY(refused.isFinished());
    QCOMPARE(errorOf(refused), QStringLiteral("Invoice number is required"));
    QCOMPARE(store.syncStatus(), QStringLiteral("offline"));
    QVERIFY(draft().isUndefined());

    gateway.dropRecord = true;
    auto empty = store.saveRemote();
    QTRY_VERIFY(empty.isFinished());
    QCOMPARE(errorOf(empty), QStringLiteral("Request failed"));
    QCOMPARE(store.syncStatus(), QStringLiteral("offline"));
    QVERIFY(draft().isUndefined());

    // A request that is dropped unanswered does not leave the store "saving".
    gateway.dropRecord = false;
    gateway.hold = true;
    auto dropped = store.saveRemote();
    gateway.pending.first().promise->future().cancel();
    gateway.pending.clear();
    QTRY_VERIFY(dropped.isFinished());
    QCOMPARE(store.syncStatus(), QStringLiteral("offline"));
    QCOMPARE(errorOf(dropped), QStringLiteral("Request failed"));
}

void TestInvoiceStore::loadInvoice()
{
    MemoryGateway gateway;
    gateway.documents.append({QStringLiteral("INV-2026-014"), json(kStoredWithSampleBank)});
    InvoiceStore store(&gateway);

    auto missing = store.loadInvoice(QStringLiteral("INV-2026-999"));
    QTRY_VERIFY(missing.isFinished());
    QCOMPARE(errorOf(missing), QStringLiteral("Invoice not found"));
    QCOMPARE(store.snapshot(), billing::sampleDocument());
    QCOMPARE(store.syncStatus(), QStringLiteral("idle"));
    QVERIFY(draft().isUndefined());

    auto loaded = store.loadInvoice(QStringLiteral("INV-2026-014"));
    QTRY_VERIFY(loaded.isFinished());
    QCOMPARE(store.invoice().value("number").toString(), QStringLiteral("INV-2026-014"));
    QCOMPARE(store.syncStatus(), QStringLiteral("ready"));
    QCOMPARE(draft(), QJsonValue(store.snapshot()));
    QCOMPARE(loaded.result().value("invoice").toObject().value("invoiceNumber").toString(), QStringLiteral("INV-2026-014"));
}

void TestInvoiceStore::lastAnswerWins()
{
    MemoryGateway gateway;
    gateway.documents.append({QStringLiteral("A-1"), json(R"({"notes": "first"})")});
    gateway.documents.append({QStringLiteral("A-2"), json(R"({"notes": "second"})")});
    gateway.hold = true;
    InvoiceStore store(&gateway);
    auto first = store.loadInvoice(QStringLiteral("A-1"));
    auto second = store.loadInvoice(QStringLiteral("A-2"));
    gateway.settle(1);
    QTRY_VERIFY(second.isFinished());
    gateway.settle(0);
    QTRY_VERIFY(first.isFinished());
    QCOMPARE(store.notes(), QStringLiteral("first"));
}

void TestInvoiceStore::answerAfterStoreIsGone()
{
    MemoryGateway gateway;
    gateway.hold = true;
    auto store = std::make_unique<InvoiceStore>(&gateway);
    auto saved = store->saveRemote();
    store.reset();
    gateway.settle(0);
    QTRY_VERIFY(saved.isFinished());
    QVERIFY(saved.isCanceled());
    QVERIFY(draft().isUndefined());
}

void TestInvoiceStore::reset()
{
    MemoryGateway gateway;
    gateway.documents.append({QStringLiteral("INV-2026-014"), json(kStoredWithSampleBank)});
    InvoiceStore store(&gateway);
    for (auto action : {&InvoiceStore::resetInvoice, &InvoiceStore::resetLocalDraft}) {
        auto loaded = store.loadInvoice(QStringLiteral("INV-2026-014"));
        QTRY_VERIFY(loaded.isFinished());
        QVERIFY(!draft().isUndefined());
        (store.*action)();
        QCOMPARE(store.snapshot(), billing::sampleDocument());
        QCOMPARE(store.syncStatus(), QStringLiteral("idle"));
        QVERIFY(draft().isUndefined());
    }
}

QTEST_GUILESS_MAIN(TestInvoiceStore)
#include "tst_invoice_store.moc"
