// Signatures on both databases: images kept byte for byte (large ones too), one default per
// account, refusals, and tenant isolation.
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/TestService.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

using namespace qv::test;

namespace {

const QString kPath = QStringLiteral("/api/signatures");

// Builds a data URL from random bytes under the given type; the content is not a real picture. The
// generator is seeded with the size, so equal sizes give equal bytes in every run and a failure
// can be repeated.
QString dataUrl(const QString& mime, int bytes)
{
    // May start uninitialized because the loop below writes every byte.
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator gen(bytes);
    for (char& c : raw)
        c = char(gen.bounded(256));
    return QStringLiteral("data:%1;base64,%2").arg(mime, QString::fromLatin1(raw.toBase64()));
}

// The default image is built anew on each call, but with the same bytes, since the size and so the
// seed are the same.
QJsonObject signature(const QString& name, bool isDefault, const QString& image = dataUrl(QStringLiteral("image/png"), 300))
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("imageData"), image}, {QStringLiteral("isDefault"), isDefault}};
}

// Writes the list as names with a star after a default one, such as "A B* C", so one comparison
// covers the entries, their order and which of them is the default. Names with blanks would make
// the result ambiguous.
QString marks(ApiClient& api, const Account& who)
{
    QStringList out;
    for (const QJsonValue& v : api.get(kPath, who.token).object().value(QStringLiteral("signatures")).toArray()) {
        const QJsonObject s = v.toObject();
        out << s.value(QStringLiteral("name")).toString() + (s.value(QStringLiteral("isDefault")).toBool() ? QStringLiteral("*") : QString());
    }
    return out.join(QLatin1Char(' '));
}

// Returns 0 and prints a warning when the signature was not created, so the caller's next check
// fails with the reason in the log.
qint64 create(ApiClient& api, const Account& who, const QJsonObject& body)
{
    const Reply r = api.post(kPath, body, who.token);
    if (r.status != 201)
        qWarning("create: %s", qPrintable(r.describe()));
    return r.object().value(QStringLiteral("signature")).toObject().value(QStringLiteral("id")).toInteger();
}

} // namespace

class SignaturesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void createAndUpdate();
    void oneDefault();
    void refusals_data();
    void refusals();
    void isolation();

private:
    TestService m_svc;
    std::unique_ptr<ApiClient> m_api;
    // Used only by refusals(). Each row expects to find no signatures in it at the start and
    // deletes its own at the end.
    Account m_me;
};

void SignaturesTest::initTestCase()
{
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
    m_me = registerAccount(*m_api, QStringLiteral("signatures"));
    QVERIFY2(m_me.ok(), qPrintable(m_me.error));
}

// The image comes back exactly as sent, with its own type; a 6 MB image as well.
void SignaturesTest::createAndUpdate()
{
    QV_ACCOUNT(me, *m_api, "signatures-crud");
    // JPEG here and PNG in the update below, so the type has to be stored with the image and
    // cannot be a fixed one.
    QJsonObject sent = signature(QStringLiteral("Proprietor"), true, dataUrl(QStringLiteral("image/jpeg"), 5000));
    const qint64 id = create(*m_api, me, sent);
    QVERIFY(id > 0);
    sent.insert(QStringLiteral("id"), id);
    // The list must hold exactly the sent body plus the id; a missing, changed or extra field
    // fails the comparison.
    QCOMPARE(m_api->get(kPath, me.token).object().value(QStringLiteral("signatures")).toArray(), QJsonArray{sent});

    // 6 MiB of bytes become 8,388,608 base64 characters, so the request, the storage and the reply
    // all have to carry more than 8 MB uncut.
    QJsonObject big = signature(QStringLiteral("Director"), false, dataUrl(QStringLiteral("image/png"), 6 * 1024 * 1024));
    const Reply put = m_api->put(kPath + QStringLiteral("/%1").arg(id), big, me.token);
    QCOMPARE(put.status, 200);
    big.insert(QStringLiteral("id"), id);
    // isDefault comes back false although this is the only signature: an update may leave an
    // account without a default.
    QCOMPARE(m_api->get(kPath + QStringLiteral("/%1").arg(id), me.token).object().value(QStringLiteral("signature")).toObject(), big);

    QCOMPARE(m_api->del(kPath + QStringLiteral("/%1").arg(id), me.token).status, 200);
    QCOMPARE(m_api->get(kPath, me.token).object().value(QStringLiteral("signatures")).toArray(), QJsonArray());
    QCOMPARE(m_api->del(kPath + QStringLiteral("/%1").arg(id), me.token).status, 404);
}

void SignaturesTest::oneDefault()
{
    QV_ACCOUNT(me, *m_api, "signatures-default");
    const qint64 a = create(*m_api, me, signature(QStringLiteral("A"), true));
    // Created as default too, so it takes the mark from A; C, created without it, leaves B's mark
    // alone.
    const qint64 b = create(*m_api, me, signature(QStringLiteral("B"), true));
    create(*m_api, me, signature(QStringLiteral("C"), false));
    QCOMPARE(marks(*m_api, me), QStringLiteral("A B* C"));
    // This route moves the mark without sending the name or the image again.
    QCOMPARE(m_api->put(kPath + QStringLiteral("/%1/default").arg(a), {}, me.token).status, 200);
    QCOMPARE(marks(*m_api, me), QStringLiteral("A* B C"));
    // B is no longer the default, so deleting it leaves A's mark in place.
    QCOMPARE(m_api->del(kPath + QStringLiteral("/%1").arg(b), me.token).status, 200);
    QCOMPARE(marks(*m_api, me), QStringLiteral("A* C"));
    // Deleting the default passes the mark on to the signature that remains, though C was never
    // marked as default itself.
    QCOMPARE(m_api->del(kPath + QStringLiteral("/%1").arg(a), me.token).status, 200);
    QCOMPARE(marks(*m_api, me), QStringLiteral("C*"));
}

// Each row replaces one field of an otherwise valid body, so the refusal can only come from that
// field.
void SignaturesTest::refusals_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("message");
    const QString unreadable = QStringLiteral("The signature image could not be read. Please upload a PNG or JPEG image.");
    QTest::newRow("name blank") << "name" << QJsonValue(QStringLiteral(" ")) << "Signature name is required.";
    QTest::newRow("name as number") << "name" << QJsonValue(7) << "name must be text.";
    QTest::newRow("no image") << "imageData" << QJsonValue(QString()) << "Please upload a signature image.";
    QTest::newRow("image of a text file") << "imageData" << QJsonValue(QStringLiteral("data:text/plain;base64,aGk=")) << unreadable;
    QTest::newRow("image as a link") << "imageData" << QJsonValue(QStringLiteral("https://example.com/s.png")) << unreadable;
    // The number 1 is refused, not converted to true.
    QTest::newRow("default as number") << "isDefault" << QJsonValue(1) << "isDefault must be true or false.";
}

void SignaturesTest::refusals()
{
    QFETCH(QString, field);
    QFETCH(QJsonValue, value);
    QFETCH(QString, message);
    QJsonObject body = signature(QStringLiteral("Refused"), false);
    body.insert(field, value);
    const Reply created = m_api->post(kPath, body, m_me.token);
    QCOMPARE(created.status, 422);
    QCOMPARE(created.message(), message);
    // Created only now so that there is something to update: the same bad body has to be refused
    // by PUT with the same message as by POST.
    const qint64 id = create(*m_api, m_me, signature(QStringLiteral("Kept"), false));
    const Reply updated = m_api->put(kPath + QStringLiteral("/%1").arg(id), body, m_me.token);
    QCOMPARE(updated.status, 422);
    QCOMPARE(updated.message(), message);
    // "Kept" standing alone and unmarked shows that the POST stored nothing and that the PUT
    // changed neither name nor default.
    QCOMPARE(marks(*m_api, m_me), QStringLiteral("Kept"));
    QCOMPARE(m_api->del(kPath + QStringLiteral("/%1").arg(id), m_me.token).status, 200);
}

void SignaturesTest::isolation()
{
    const TwoAccounts two = registerTwoAccounts(*m_api);
    QVERIFY2(two.ok(), qPrintable(two.error()));
    const qint64 mine = create(*m_api, two.a, signature(QStringLiteral("Owner"), true));
    const QString path = kPath + QStringLiteral("/%1").arg(mine);
    // The update asks for a new name and the default mark, so it would show in the owner's record
    // if it got through.
    const QString err = checkIsolation(*m_api, two.a, two.b, path, signature(QStringLiteral("Taken"), true));
    QVERIFY2(err.isEmpty(), qPrintable(err));
    // checkIsolation() tries only the signature's own path, so the route for the default is
    // checked separately.
    QCOMPARE(m_api->put(path + QStringLiteral("/default"), {}, two.b.token).status, 404);
    QCOMPARE(marks(*m_api, two.b), QString());
}

QTEST_GUILESS_MAIN(SignaturesTest)
#include "tst_signatures.moc"
