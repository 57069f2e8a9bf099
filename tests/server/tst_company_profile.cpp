// The company profile on both databases: defaults before the first save, saving the ten fields
// (logo byte for byte), the account names that the signed-in user record then carries, refusals,
// and one profile per account.
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/TestService.h"

#include <QBuffer>
#include <QImage>
#include <QJsonObject>
#include <QTest>

using namespace qv::test;

namespace {

// Reading and saving share this path: GET returns the profile and PUT replaces it.
const QString kPath = QStringLiteral("/api/company-profile");

// A real picture of that type with noisy pixels, so that any re-encoding shows in its bytes.
QString logoDataUrl(const QString& mime)
{
    QImage image(24, 16, QImage::Format_RGB32);
    // The pixels come from a formula and not from chance: (1, 1) is always red 48, green 7, blue
    // 54, and (10, 10) is 224, 188, 28. Two calls therefore give the same picture, which
    // onePerAccount() needs when it compares against a newly built profile.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y * 7) % 256, (x + y * 53) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Cutting the six characters of "image/" leaves the format name for the encoder, such as
    // "webp" or "jpeg", so mime must start with that prefix. WebP is written by a Qt image format
    // plugin, which has to be installed where the tests run.
    image.save(&buffer, qPrintable(mime.mid(6)));
    return QStringLiteral("data:%1;base64,%2").arg(mime, QString::fromLatin1(bytes.toBase64()));
}

// All fourteen fields that the service returns, so a reply can be compared with this object as a
// whole. The spaces around the brand name, the e-mail that is none and the line breaks in the
// addresses must come back untouched. The GSTIN is the exception to free text: its last character
// has to be the right check digit.
QJsonObject fullProfile()
{
    return {{QStringLiteral("logoUrl"), logoDataUrl(QStringLiteral("image/webp"))},
            {QStringLiteral("tradeBrandName"), QStringLiteral("  Sharma Sweets ")},
            {QStringLiteral("companyName"), QStringLiteral("Sharma Foods Pvt Ltd")},
            {QStringLiteral("phoneCountryCode"), QStringLiteral("+971")},
            {QStringLiteral("phone"), QStringLiteral("98765 43210")},
            {QStringLiteral("email"), QStringLiteral("not-an-email")},
            {QStringLiteral("gstin"), QStringLiteral("27ABCDE1234F1Z0")},
            {QStringLiteral("stateCode"), QStringLiteral("27")},
            {QStringLiteral("panNumber"), QStringLiteral("ABCDE1234F")},
            {QStringLiteral("billingAddress"), QStringLiteral("12 MG Road\nPune 411001")},
            {QStringLiteral("shippingAddress"), QStringLiteral("12 MG Road\nPune 411001")},
            {QStringLiteral("upiQrOnPdf"), true},
            {QStringLiteral("turnoverAboveFiveCrore"), true},
            {QStringLiteral("registrationType"), QStringLiteral("Composition")}};
}

} // namespace

// The tests share one service, started once in initTestCase(), and stay apart by using different
// accounts.
class CompanyProfileTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void saveAndRead();
    void refusals_data();
    void refusals();
    void onePerAccount();

private:
    TestService m_svc;
    // Created only after the service has started, since the base URL is read then. As a later
    // member than m_svc it is also destroyed before it.
    std::unique_ptr<ApiClient> m_api;
    // The account that every row of refusals() uses. The other tests register their own, so they
    // never meet its state.
    Account m_me;
};

// Qt Test runs this once before the tests and runs none of them if it fails, so they may use m_api
// and m_me unchecked.
void CompanyProfileTest::initTestCase()
{
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
    m_me = registerAccount(*m_api, QStringLiteral("profile-refusals"));
    QVERIFY2(m_me.ok(), qPrintable(m_me.error));
}

// Before the first save the profile is empty with "+91"; a save keeps every text as sent and the
// logo byte for byte, answers the user record with the new names, and /api/auth/me carries them.
void CompanyProfileTest::saveAndRead()
{
    // A new account, because the first read has to see a profile that was never saved.
    QV_ACCOUNT(me, *m_api, "profile-owner");
    const Reply fresh = m_api->get(kPath, me.token);
    QCOMPARE(fresh.status, 200);
    const QJsonObject empty = fresh.object().value(QStringLiteral("profile")).toObject();
    // The full set of fields is there even before the first save, so a client need not handle
    // absent ones.
    QCOMPARE(empty.size(), 14);
    QCOMPARE(empty.value(QStringLiteral("registrationType")).toString(), QStringLiteral("Regular"));
    // Compared as a JSON value, because toBool() would also give false for a field that is absent
    // or of another type.
    QCOMPARE(empty.value(QStringLiteral("upiQrOnPdf")), QJsonValue(false)); // off until the business turns it on
    QCOMPARE(empty.value(QStringLiteral("turnoverAboveFiveCrore")), QJsonValue(false));
    QCOMPARE(empty.value(QStringLiteral("phoneCountryCode")).toString(), QStringLiteral("+91"));
    QCOMPARE(empty.value(QStringLiteral("logoUrl")).toString(), QString());

    const QJsonObject sent = fullProfile();
    const Reply saved = m_api->put(kPath, sent, me.token);
    QCOMPARE(saved.status, 200);
    // The reply must echo what was sent in full, including the logo's bytes. The order of the
    // fields does not matter to this comparison.
    QCOMPARE(saved.object().value(QStringLiteral("profile")).toObject(), sent);
    const QJsonObject user = saved.object().value(QStringLiteral("user")).toObject();
    QCOMPARE(user.value(QStringLiteral("companyName")).toString(), QStringLiteral("Sharma Foods Pvt Ltd"));
    QCOMPARE(user.value(QStringLiteral("tradeBrandName")).toString(), QStringLiteral("  Sharma Sweets "));
    QCOMPARE(user.value(QStringLiteral("id")).toInteger(), me.id);

    const QJsonObject meUser = m_api->get(QStringLiteral("/api/auth/me"), me.token).object().value(QStringLiteral("user")).toObject();
    QCOMPARE(meUser.value(QStringLiteral("companyName")).toString(), QStringLiteral("Sharma Foods Pvt Ltd"));
    QCOMPARE(meUser.value(QStringLiteral("tradeBrandName")).toString(), QStringLiteral("  Sharma Sweets "));
    // A separate read shows that the profile was stored and not merely echoed.
    QCOMPARE(m_api->get(kPath, me.token).object().value(QStringLiteral("profile")).toObject(), sent);

    // A second save replaces the first; absent or null fields become empty, an empty prefix "+91".
    const Reply second = m_api->put(kPath, {{QStringLiteral("companyName"), QStringLiteral("Sharma Foods LLP")},
                                            {QStringLiteral("logoUrl"), QJsonValue()},
                                            {QStringLiteral("phoneCountryCode"), QString()}}, me.token);
    QCOMPARE(second.status, 200);
    const QJsonObject now = m_api->get(kPath, me.token).object().value(QStringLiteral("profile")).toObject();
    QCOMPARE(now.value(QStringLiteral("companyName")).toString(), QStringLiteral("Sharma Foods LLP"));
    QCOMPARE(now.value(QStringLiteral("logoUrl")).toString(), QString());
    // The GSTIN was saved before and not sent this time. Its absence now shows that PUT replaces
    // the whole profile instead of merging into it.
    QCOMPARE(now.value(QStringLiteral("gstin")).toString(), QString());
    QCOMPARE(now.value(QStringLiteral("phoneCountryCode")).toString(), QStringLiteral("+91"));
    QCOMPARE(now.value(QStringLiteral("upiQrOnPdf")), QJsonValue(false));
    QCOMPARE(now.value(QStringLiteral("registrationType")).toString(), QStringLiteral("Regular"));
    // The names in the user record follow the profile when they are cleared, not only when they
    // are set.
    QCOMPARE(second.object().value(QStringLiteral("user")).toObject().value(QStringLiteral("tradeBrandName")).toString(), QString());
}

// Rows hold raw bodies so that they can carry wrong types and even a body that is no object. An
// empty message means that the wording is not compared.
void CompanyProfileTest::refusals_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    const QString badLogo = QStringLiteral("The logo could not be read. Please upload a PNG, JPEG or WebP image.");
    QTest::newRow("number as text") << QByteArray(R"({"companyName": 42})") << true << 422 << "companyName must be text.";
    QTest::newRow("list as text") << QByteArray(R"({"billingAddress": ["a"]})") << true << 422 << "billingAddress must be text.";
    QTest::newRow("logo not a data URL") << QByteArray(R"({"logoUrl": "https://example.com/logo.png"})") << true << 422 << badLogo;
    QTest::newRow("logo of a text file") << QByteArray(R"({"logoUrl": "data:text/plain;base64,aGVsbG8="})") << true << 422 << badLogo;
    // The Base64 is well formed and the declared type is allowed, so only a look at the decoded
    // bytes can refuse this one.
    QTest::newRow("text file named .png") << (R"({"logoUrl": "data:image/png;base64,)" + QByteArray("Just some notes.\n").toBase64() + R"("})")
                                          << true << 422 << badLogo;
    // A genuine JPEG whose label alone is changed to PNG: the content must match the type it
    // claims.
    QTest::newRow("JPEG declared as PNG") << (R"({"logoUrl": ")" + logoDataUrl(QStringLiteral("image/jpeg")).replace(QStringLiteral("jpeg"), QStringLiteral("png")).toLatin1() + R"("})")
                                          << true << 422 << badLogo;
    // "$" does not belong to the Base64 alphabet, so the text must be refused and not decoded
    // around it.
    QTest::newRow("logo with broken Base64") << QByteArray(R"({"logoUrl": "data:image/png;base64,ab$d"})") << true << 422 << badLogo;
    QTest::newRow("UPI QR as text") << QByteArray(R"({"companyName": "A", "upiQrOnPdf": "yes"})") << true << 422
                                    << "upiQrOnPdf must be true or false.";
    // The same GSTIN as in fullProfile() up to its last character, 5 instead of the correct 0.
    QTest::newRow("GSTIN check digit") << QByteArray(R"({"gstin": "27ABCDE1234F1Z5"})") << true << 422
                                       << "GSTIN has a wrong check digit: check it for a typing mistake.";
    QTest::newRow("registration type") << QByteArray(R"({"companyName": "A", "registrationType": "composition dealer"})") << true << 422
                                       << "The registration type must be one of: Regular, Composition, Unregistered.";
    // Valid JSON of the wrong shape is 400, while a wrong field inside an object is 422.
    QTest::newRow("not an object") << QByteArray("[]") << true << 400 << "The request body must be a JSON object.";
    QTest::newRow("signed out") << QByteArray("{}") << false << 401 << "";
}

void CompanyProfileTest::refusals()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, signedIn);
    QFETCH(int, status);
    QFETCH(QString, message);
    const Account& me = m_me;
    // The rows share one account, so the profile is compared with its own state before the request
    // and not with an empty one.
    const QJsonObject before = m_api->get(kPath, me.token).object();
    // Only this request goes out without a token in the signed-out row; the reads before and after
    // it stay signed in.
    const Reply r = m_api->send(QStringLiteral("PUT"), kPath, body, signedIn ? me.token : QString());
    QCOMPARE(r.status, status);
    QVERIFY(!r.message().isEmpty());
    if (!message.isEmpty())
        QCOMPARE(r.message(), message);
    // A refused save must leave nothing behind, not even the valid fields sent along with the bad
    // one, such as the company name in the "UPI QR as text" row.
    QCOMPARE(m_api->get(kPath, me.token).object(), before);
}

// Each account reads and writes only its own profile.
void CompanyProfileTest::onePerAccount()
{
    const TwoAccounts two = registerTwoAccounts(*m_api);
    QVERIFY2(two.ok(), qPrintable(two.error()));
    // Only the first account saves, so anything the second one then reads must still be its empty
    // default.
    QCOMPARE(m_api->put(kPath, fullProfile(), two.a.token).status, 200);
    const QJsonObject other = m_api->get(kPath, two.b.token).object().value(QStringLiteral("profile")).toObject();
    QCOMPARE(other.value(QStringLiteral("companyName")).toString(), QString());
    QCOMPARE(other.value(QStringLiteral("logoUrl")).toString(), QString());

    // The other direction: a save by the second account must not overwrite the first one's profile
    // or the names in its user record.
    QCOMPARE(m_api->put(kPath, {{QStringLiteral("companyName"), QStringLiteral("Other Co")}}, two.b.token).status, 200);
    QCOMPARE(m_api->get(kPath, two.a.token).object().value(QStringLiteral("profile")).toObject(), fullProfile());
    const QJsonObject aUser = m_api->get(QStringLiteral("/api/auth/me"), two.a.token).object().value(QStringLiteral("user")).toObject();
    QCOMPARE(aUser.value(QStringLiteral("companyName")).toString(), QStringLiteral("Sharma Foods Pvt Ltd"));
}

// QImage works without a QGuiApplication, so the guiless main is enough even though the tests draw
// pictures.
QTEST_GUILESS_MAIN(CompanyProfileTest)
#include "tst_company_profile.moc"
