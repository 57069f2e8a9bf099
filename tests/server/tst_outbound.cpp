// Calls to providers, on both databases: without --allow-loopback-providers a GSP or WhatsApp
// address on this machine or a private network (in any of its spellings, or by a name that resolves
// there) and plain http:// are refused before anything is sent; provider refusals reach the user
// only as the provider's message field.
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/FakeGsp.h"
#include "support/FakeWhatsApp.h"
#include "support/TestService.h"

#include "Options.h"
#include "db/Database.h"
#include "integrations/Outbound.h"

#include <QHostInfo>
#include <QJsonArray>
#include <QScopeGuard>
#include <QTest>

#include <httplib.h>

#include <chrono>
#include <thread>

using namespace qv::test;
namespace integrations = qv::server::integrations;

namespace {

// Only the base address varies, so a refused connection can be put down to the address. The path
// is the one the fake GSP serves.
QJsonObject connectForm(const QString& baseUrl)
{
    return {{QStringLiteral("provider"), QStringLiteral("custom")}, {QStringLiteral("baseUrl"), baseUrl},
            {QStringLiteral("generatePath"), FakeGsp::path()},    {QStringLiteral("gstin"), QStringLiteral("29ABCDE1234F1Z5")},
            {QStringLiteral("username"), QStringLiteral("shop_api")}, {QStringLiteral("password"), QStringLiteral("Gsp#Secret1")}};
}

// The same e-way bill details serve the test where the provider must not be called and the one
// where it answers, so the outcome depends on the provider's side alone.
QJsonObject eway()
{
    return {{QStringLiteral("transporterName"), QStringLiteral("Speed Logistics")}, {QStringLiteral("vehicleNumber"), QStringLiteral("KA01AB1234")},
            {QStringLiteral("distanceKm"), 140},          {QStringLiteral("supplyType"), QStringLiteral("O")},
            {QStringLiteral("transportMode"), QStringLiteral("1")}, {QStringLiteral("subSupplyType"), QStringLiteral("Supply")},
            {QStringLiteral("vehicleType"), QStringLiteral("Regular")}, {QStringLiteral("transactionType"), QStringLiteral("Regular")},
            {QStringLiteral("dispatchFrom"), QStringLiteral("12 MG Road, Bengaluru, 560001")},
            {QStringLiteral("shippingTo"), QStringLiteral("4 Park Street, Mysuru, Karnataka 570001")}};
}

// The number inside must stay INV-1, because the tests save it under that address and generate the
// e-way bill from it. The seller's GSTIN is the one in the connect form and in the settings row
// written by hand.
QJsonObject document()
{
    return {{QStringLiteral("company"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Zerozad Traders")},
                                                    {QStringLiteral("gstin"), QStringLiteral("29ABCDE1234F1Z5")},
                                                    {QStringLiteral("address"), QStringLiteral("12 MG Road, Bengaluru, 560001")}}},
            {QStringLiteral("documentType"), QStringLiteral("invoice")},
            {QStringLiteral("client"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Acme Ventures")},
                                                   {QStringLiteral("address"), QStringLiteral("4 Park Street, Mysuru, Karnataka 570001")}}},
            {QStringLiteral("invoice"), QJsonObject{{QStringLiteral("number"), QStringLiteral("INV-1")}, {QStringLiteral("issueDate"), QStringLiteral("2026-04-20")},
                                                    {QStringLiteral("status"), QStringLiteral("Sent")}}},
            {QStringLiteral("items"), QJsonArray{QJsonObject{{QStringLiteral("productName"), QStringLiteral("Tea")}, {QStringLiteral("hsnSac"), QStringLiteral("0902")},
                                                             {QStringLiteral("unit"), QStringLiteral("pcs")}, {QStringLiteral("quantity"), 10},
                                                             {QStringLiteral("rate"), 100}, {QStringLiteral("taxRate"), 5}}}}};
}

} // namespace

// Works at two levels. The first slots call the address checks and the option parser directly; the
// later ones run a whole service against fake providers on this machine and look at the answer and
// at whether the provider was reached.
class OutboundTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this with addressForms by the _data suffix and runs that slot once for each
    // row.
    void addressForms_data();
    void addressForms();
    void resolvedAddressesAreChecked();
    void optionAndEnvironment();
    void gspNotCalledOnThisMachine();
    void whatsappNotCalledOnThisMachine();
    void refusalShowsOnlyTheMessageField();
};

// Every row gives two verdicts for one address, without and with the option. The rows go from
// addresses allowed either way, through those refused either way, to those that only the option
// opens.
void OutboundTest::addressForms_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("hosted"); // allowed without the option
    QTest::addColumn<bool>("local"); // allowed with it
    QTest::newRow("https") << "https://gsp.example.com/ewb" << true << true;
    QTest::newRow("https by public address") << "https://8.8.8.8" << true << true;
    QTest::newRow("just outside 172.16/12") << "https://172.32.0.1" << true << true;
    QTest::newRow("public IPv6") << "https://[2001:4860::8888]" << true << true;
    // The option does not open plain http to an outside host; the next rows show it does so for
    // loopback.
    QTest::newRow("plain http") << "http://gsp.example.com" << false << false;
    QTest::newRow("credentials in the address") << "https://user:pw@gsp.example.com" << false << false;
    QTest::newRow("http loopback") << "http://127.0.0.1:9" << false << true;
    QTest::newRow("loopback") << "https://127.0.0.1" << false << true;
    // Mixed case and a trailing dot still name this machine.
    QTest::newRow("localhost") << "https://LocalHost." << false << true;
    QTest::newRow("sub.localhost") << "https://gsp.localhost" << false << true;
    QTest::newRow("127.1.2.3") << "https://127.1.2.3:8443" << false << true;
    // The short form leaves out the middle zeros and means 127.0.0.1.
    QTest::newRow("short form 127.1") << "https://127.1" << false << true;
    QTest::newRow("integer host") << "https://2130706433" << false << true;
    QTest::newRow("hex host") << "https://0x7f000001" << false << true;
    QTest::newRow("IPv6 loopback") << "https://[::1]:8443" << false << true;
    // An IPv4 address wrapped in IPv6 has to be judged by the IPv4 address inside it.
    QTest::newRow("IPv4-mapped loopback") << "https://[::ffff:127.0.0.1]" << false << true;
    QTest::newRow("this host") << "https://0.0.0.0" << false << true;
    QTest::newRow("10/8") << "https://10.20.30.40" << false << true;
    QTest::newRow("172.16/12") << "https://172.31.255.255" << false << true;
    QTest::newRow("192.168/16") << "https://192.168.1.1" << false << true;
    QTest::newRow("link-local metadata") << "https://169.254.169.254/latest" << false << true;
    // fc00::/7 fixes only the first seven bits, so addresses beginning with fd belong to it too.
    QTest::newRow("fc00::/7") << "https://[fd00:ec2::254]" << false << true;
    QTest::newRow("IPv6 link-local") << "https://[fe80::1]" << false << true;
}

// Looks only at how the address is written; what a name resolves to is tested in the next slot.
void OutboundTest::addressForms()
{
    QFETCH(QString, url);
    QFETCH(bool, hosted);
    QFETCH(bool, local);
    QCOMPARE(integrations::allowedOutboundUrl(url, false), hosted);
    QCOMPARE(integrations::allowedOutboundUrl(url, true), local);
}

// A name is looked up and every address it gives is checked; the call is pinned to them.
void OutboundTest::resolvedAddressesAreChecked()
{
    // The machine's own name serves as a name that looks ordinary but may lead back here. Where
    // its first address is not internal, the test is skipped.
    const QString name = QHostInfo::localHostName();
    const QHostInfo found = QHostInfo::fromName(name);
    if (name.isEmpty() || found.addresses().isEmpty() || !integrations::internalAddress(found.addresses().first()))
        QSKIP("this machine's name does not resolve to a loopback address");
    const QString url = QStringLiteral("https://%1:8443/ewb").arg(name);
    QVERIFY(integrations::allowedOutboundUrl(url, false)); // the form alone does not tell
    QString why;
    // Without the option the lookup uncovers the internal address: no value is returned, and the
    // reason goes into why.
    QVERIFY(!integrations::pinnedResolve(url, false, &why));
    QVERIFY2(why.contains(QLatin1String("this machine or a private network")), qPrintable(why));
    const std::optional<QByteArray> pin = integrations::pinnedResolve(url, true, &why);
    QVERIFY(pin);
    // The pin begins with the host in lower case and the port, followed by what the lookup found.
    QVERIFY2(pin->startsWith(name.toLower().toLatin1() + ":8443:"), pin->constData());
    // A literal address needs no lookup, so the result is present but empty. That differs from no
    // value at all, which means refused.
    QCOMPARE(integrations::pinnedResolve(QStringLiteral("https://127.0.0.1:9"), true, &why), std::optional<QByteArray>(QByteArray()));
    // Names under .invalid are reserved and never resolve; a failed lookup counts as a refusal.
    QVERIFY(!integrations::pinnedResolve(QStringLiteral("https://no-such-host.invalid"), false, &why));
}

void OutboundTest::optionAndEnvironment()
{
    // Cleared first, because a value inherited from the shell would turn the option on and spoil
    // the first check.
    qunsetenv("QUORVIX_ALLOW_LOOPBACK_PROVIDERS");
    QCOMPARE(qv::server::parseInvocation({QStringLiteral("quorvix-server")}).config.allowLoopbackProviders, false);
    QCOMPARE(qv::server::parseInvocation({QStringLiteral("quorvix-server"), QStringLiteral("--allow-loopback-providers")}).config.allowLoopbackProviders, true);
    // The variable alone, without the argument, has to turn the option on.
    qputenv("QUORVIX_ALLOW_LOOPBACK_PROVIDERS", "1");
    QCOMPARE(qv::server::parseInvocation({QStringLiteral("quorvix-server")}).config.allowLoopbackProviders, true);
    // The environment belongs to the whole process, so it is cleared again for what runs
    // afterwards.
    qunsetenv("QUORVIX_ALLOW_LOOPBACK_PROVIDERS");
    QVERIFY(qv::server::usageText().contains(QLatin1String("--allow-loopback-providers")));
}

// A hosted service: the connect form refuses addresses here, and settings that point here (stored
// before this check) are not called.
void OutboundTest::gspNotCalledOnThisMachine()
{
    FakeGsp gsp;
    TestService svc;
    // Has to be set before the service starts. The service's test default lets providers on this
    // machine through, as the last slot shows by connecting to one.
    svc.config().allowLoopbackProviders = false;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(me, api, "outbound");
    // The fake's real port is used in most of the addresses below, so a call that got through
    // could reach a listening server.
    const QString port = QString::number(QUrl(gsp.baseUrl()).port());
    for (const QString& base : {gsp.baseUrl(), QStringLiteral("https://127.0.0.1:") + port, QStringLiteral("https://localhost:") + port,
                                QStringLiteral("https://2130706433:") + port, QStringLiteral("https://[::1]:") + port,
                                QStringLiteral("https://192.168.0.10")}) {
        const Reply r = api.post(QStringLiteral("/api/eway-bills/gsp/connect"), connectForm(base), me.token);
        // Each spelling is refused when the form is sent, so no settings are stored by this loop.
        QCOMPARE(r.status, 422);
        QVERIFY2(r.message().startsWith(QLatin1String("GSP base URL")), qPrintable(r.describe()));
    }
    QCOMPARE(api.put(QStringLiteral("/api/invoices/INV-1"), {{QStringLiteral("payload"), document()}}, me.token).status, 200);
    {
        auto database = svc.openDatabase();
        // Writes the settings directly into the table, since the connect form has just been shown
        // to refuse them. The block closes the connection before the service is asked to use the
        // row.
        qv::server::db::Sql(*database).exec(
            QStringLiteral("INSERT INTO gsp_settings (account_id, provider, base_url, generate_path, gstin, username, password_sealed, updated_at) "
                           "VALUES (?, 'custom', ?, ?, '29ABCDE1234F1Z5', 'shop_api', '', 0)"),
            {me.id, gsp.baseUrl(), FakeGsp::path()});
    }
    const Reply generated = api.post(QStringLiteral("/api/eway-bills/INV-1/generate"), eway(), me.token);
    // The address is checked again at the time of the call. 503 means the provider was not called,
    // whereas a provider's own refusal gives 502 in the last slot.
    QVERIFY2(generated.status == 503, qPrintable(generated.describe()));
    // Covers the connection attempts as well as the generation.
    QCOMPARE(gsp.calls(), 0);
}

// Here the address comes from the service's configuration and not from a user's form, so the check
// shows up only when a message is to be sent.
void OutboundTest::whatsappNotCalledOnThisMachine()
{
    FakeWhatsApp fake;
    TestService svc;
    svc.config().allowLoopbackProviders = false;
    svc.config().whatsappApiUrl = fake.url();
    svc.config().whatsappPhoneNumberId = FakeWhatsApp::phoneNumberId();
    svc.config().whatsappAccessToken = fake.token();
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(boss, api, "outbound-admin");
    {
        auto database = svc.openDatabase();
        // The account is made an admin straight in the database, after registering; the broadcast
        // below still uses the token from the registration.
        qv::server::db::Sql(*database).exec(QStringLiteral("UPDATE users SET role = 'admin' WHERE id = ?"), {boss.id});
    }
    const QJsonArray recipients{QJsonObject{{QStringLiteral("row"), 1}, {QStringLiteral("phone"), QStringLiteral("9800000001")}}};
    const Reply r = api.post(QStringLiteral("/api/admin/whatsapp/broadcast"), {{QStringLiteral("message"), QStringLiteral("Hi")}, {QStringLiteral("recipients"), recipients}},
                             boss.token);
    QCOMPARE(r.status, 503);
    // The message names the setting, so whoever runs the service knows what to change.
    QVERIFY2(r.message().contains(QLatin1String("QUORVIX_WHATSAPP_API_URL")), qPrintable(r.message()));
    QVERIFY(fake.messages().empty());
}

// A provider (reached by name, so through the pinned address) that answers with a page or with
// texts outside its message fields: the user sees the message field, or only the status, never the
// rest of the answer.
void OutboundTest::refusalShowsOnlyTheMessageField()
{
    httplib::Server provider;
    // Chooses the next answer. The test writes it while the provider's handler reads it on another
    // thread, hence the atomic.
    std::atomic<int> answer{0};
    // The pattern matches any path, so the provider answers wherever the service posts.
    provider.Post(".*", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 400;
        switch (answer.load()) {
        case 0: res.set_content("<html>internal: secret-123</html>", "text/html"); break;
        // Valid JSON but a list, so there is no message field to take from it.
        case 1: res.set_content(R"(["secret-123"])", "application/json"); break;
        // The wanted message sits beside a token in the same object, so passing on the whole
        // answer would expose the token.
        case 2: res.set_content(R"({"status":"0","token":"secret-123","error":{"message":"Invalid vehicle number"}})", "application/json"); break;
        }
    });
    // The port is bound before the thread starts, so it is already known when the connect form
    // needs it.
    const int port = provider.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { provider.listen_after_bind(); });
    while (!provider.is_running()) // a stop() before it runs would leave the join waiting
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Stopped and joined on every way out, a skip or a failed check included.
    const auto stop = qScopeGuard([&] {
        // Listening blocks the thread until stop() is called, so stopping has to come before the
        // join.
        provider.stop();
        if (thread.joinable())
            thread.join();
    });
    // Declared after the guard and therefore destroyed before it runs: the service is gone by the
    // time the provider stops.
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(me, api, "outbound-refusal");
    QCOMPARE(api.put(QStringLiteral("/api/invoices/INV-1"), {{QStringLiteral("payload"), document()}}, me.token).status, 200);
    QCOMPARE(api.post(QStringLiteral("/api/eway-bills/gsp/connect"), connectForm(QStringLiteral("http://localhost:%1").arg(port)), me.token).status, 200);
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        // Set before the request, so each round gets its own answer: a page, a list, then an
        // object with a message.
        answer = i;
        const Reply r = api.post(QStringLiteral("/api/eway-bills/INV-1/generate"), eway(), me.token);
        QCOMPARE(r.status, 502);
        // Searches the whole body and not just the message, so the text may not slip out in
        // another field.
        QVERIFY2(!r.body.contains("secret-123"), r.body.constData());
        seen << r.message();
    }
    // The page and the list give no usable message, so both end in the same wording with the HTTP
    // status; the third shows the provider's message without the status.
    QCOMPARE(seen, (QStringList{QStringLiteral("The GSP refused the e-way bill: no reason given (HTTP 400)"),
                                QStringLiteral("The GSP refused the e-way bill: no reason given (HTTP 400)"),
                                QStringLiteral("The GSP refused the e-way bill: Invalid vehicle number")}));
}

QTEST_GUILESS_MAIN(OutboundTest)
#include "tst_outbound.moc"
