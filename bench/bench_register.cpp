// The sales register against an in-process service over real HTTP: from the list request to the
// painted table for N saved invoices of 20 lines, and from "View" to the painted preview of a
// one-page document. Offscreen; SQLite (default) or PostgreSQL (--database URL). --logo-kb and
// --signature-kb give every document a logo and a signature of that size, as printed bills carry.
//   bench_register [--documents 5000] [--runs 10] [--logo-kb 0] [--signature-kb 0] [--database URL]
#include "BenchSupport.h"
#include "Service.h"

#include "billing/InvoiceGateway.h"
#include "billing/InvoiceStore.h"
#include "common/Branding.h"
#include "sales/RegisterOverlays.h"
#include "sales/SalesDashboard.h"
#include "service/ServiceClient.h"
#include "service/TokenStore.h"
#include "session/AuthStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPdfDocument>
#include <QTemporaryDir>

#include <httplib.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

QString image(int kb) { return kb > 0 ? QStringLiteral("data:image/png;base64,") + QString(kb * 1024, QLatin1Char('A')) : QString(); }

std::string documentBody(int seq, int logoKb, int signatureKb)
{
    QJsonArray items;
    for (int i = 0; i < 20; ++i)
        items.append(QJsonObject{{"id", QStringLiteral("l%1-%2").arg(seq).arg(i)},
                                 {"productName", QStringLiteral("Cotton kurta, size %1").arg(36 + i % 8)},
                                 {"description", QStringLiteral("Hand block print\nSerial KRT-%1-%2").arg(seq).arg(i)},
                                 {"hsnSac", "6211"}, {"unit", "PCS"}, {"taxRate", 12}, {"quantity", 1 + i % 4},
                                 {"rate", 499.5 + i * 25}, {"mrp", 650}, {"discount", 10}, {"discountType", "percent"}});
    const QString number = QStringLiteral("INV-%1").arg(seq, 6, 10, QLatin1Char('0'));
    const QJsonObject payload{
        {"documentType", "invoice"},
        {"company", QJsonObject{{"name", "Sharma Textiles"}, {"address", "12 Burrabazar, Kolkata 700007"},
                                {"gstin", "19ABCDE1234F1Z5"}, {"logoUrl", image(logoKb)}}},
        {"client", QJsonObject{{"name", QStringLiteral("Gupta Stores %1").arg(seq)}, {"phone", "98300 11111"},
                               {"email", "gupta@example.in"}, {"address", "Howrah, West Bengal"}}},
        {"invoice", QJsonObject{{"number", number}, {"issueDate", "2026-04-20"},
                                {"status", seq % 3 == 0 ? "Paid" : (seq % 3 == 1 ? "Sent" : "Draft")}}},
        {"payment", QJsonObject{{"taxRate", 5}, {"bankName", "HDFC Bank"}, {"accountNumber", "50100234567890"},
                                {"ifscCode", "HDFC0000123"}, {"branchName", "Burrabazar"}, {"upiId", "sharma@hdfcbank"}}},
        {"signature", QJsonObject{{"name", "R. Sharma"}, {"imageData", image(signatureKb)}}},
        {"items", items}};
    return QJsonDocument(QJsonObject{{"payload", payload}}).toJson(QJsonDocument::Compact).toStdString();
}

bool waitFor(const std::function<bool()>& done, int timeoutMs = 120000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return true;
}

void report(const char* what, const std::vector<double>& ms, const char* extra = "")
{
    const qv::bench::Figures f = qv::bench::figures(ms);
    std::printf("%-44s %3zu runs  p50 %8.1f ms  p99 %8.1f ms  max %8.1f ms%s\n", what, ms.size(), f.p50, f.p99, f.max, extra);
}

// What a summary answer carries of a whole record: the fields a register row reads.
QJsonObject summaryOf(const QJsonObject& record)
{
    const QJsonObject payload = record.value("payload").toObject();
    const QJsonObject client = payload.value("client").toObject();
    const QJsonObject invoice = payload.value("invoice").toObject();
    const QJsonObject payment = payload.value("payment").toObject();
    QJsonObject summary = record;
    summary.insert("payload", QJsonObject{
        {"documentType", payload.value("documentType")},
        {"client", QJsonObject{{"name", client.value("name")}, {"email", client.value("email")}, {"phone", client.value("phone")}}},
        {"invoice", QJsonObject{{"number", invoice.value("number")}, {"issueDate", invoice.value("issueDate")}, {"status", invoice.value("status")}}},
        {"payment", QJsonObject{{"upiId", payment.value("upiId")}, {"bankName", payment.value("bankName")}}}});
    return summary;
}

// The client's own work on a summary answer of `count` records (made from the records at hand):
// parsing it and deriving the rows, tabs and sums, without the request.
void clientWork(const QJsonArray& whole, int count)
{
    QJsonArray summaries;
    for (int i = 0; i < count; ++i) {
        QJsonObject s = summaryOf(whole.at(i % whole.size()).toObject());
        s.insert("invoiceNumber", QStringLiteral("INV-%1").arg(i + 1, 6, 10, QLatin1Char('0')));
        summaries.append(s);
    }
    const QByteArray body = QJsonDocument(QJsonObject{{"invoices", summaries}}).toJson(QJsonDocument::Compact);
    std::vector<double> ms, parsing;
    for (int r = 0; r < 5; ++r) {
        QElapsedTimer t;
        t.start();
        const QJsonArray records = QJsonDocument::fromJson(body).object().value("invoices").toArray();
        parsing.push_back(t.nsecsElapsed() / 1e6);
        qv::registers::RegisterList list;
        list.setRecords(records, QStringLiteral("Sharma Textiles"));
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    char extra[96];
    std::snprintf(extra, sizeof extra, "  (%.2f MB; parsing p50 %.1f ms)", body.size() / 1e6, qv::bench::figures(parsing).p50);
    const std::string what = "summary answer: parse + rows, " + std::to_string(count);
    report(what.c_str(), ms, extra);
}


} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qv::applyInterfaceResources(app);
    int documents = 5000, runs = 10, logoKb = 0, signatureKb = 0;
    QString database;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const auto next = [&] { return i + 1 < args.size() ? args[++i] : QString(); };
        if (args[i] == QLatin1String("--documents"))
            documents = next().toInt();
        else if (args[i] == QLatin1String("--runs"))
            runs = next().toInt();
        else if (args[i] == QLatin1String("--logo-kb"))
            logoKb = next().toInt();
        else if (args[i] == QLatin1String("--signature-kb"))
            signatureKb = next().toInt();
        else if (args[i] == QLatin1String("--database"))
            database = next();
        else {
            std::fprintf(stderr, "usage: bench_register [--documents N] [--runs N] [--logo-kb N] [--signature-kb N] [--database URL]\n");
            return 2;
        }
    }

    QTemporaryDir dir;
    qv::server::Service service(qv::bench::serviceConfig(dir.path(), database));
    if (!qv::bench::start(service))
        return 1;
    httplib::Client http("127.0.0.1", service.port());
    http.set_keep_alive(true);
    http.set_tcp_nodelay(true); // else each request waits out a delayed acknowledgement
    const QJsonObject signIn = qv::bench::registerAccount(http);
    if (signIn.isEmpty())
        return 1;
    const httplib::Headers auth = qv::bench::bearer(signIn);
    for (int i = 1; i <= documents; ++i) {
        const std::string path = QStringLiteral("/api/invoices/INV-%1").arg(i, 6, 10, QLatin1Char('0')).toStdString();
        auto res = http.Put(path.c_str(), auth, documentBody(i, logoKb, signatureKb), "application/json");
        if (!res || res->status != 200) {
            std::fprintf(stderr, "saving document %d failed\n", i);
            return 1;
        }
    }
    auto list = http.Get("/api/invoices?type=invoice&view=summary", auth);
    std::printf("backend %s, %d invoices of 20 lines (logo %d KiB, signature %d KiB); register answer %.2f MB\n",
                database.isEmpty() ? "SQLite" : "PostgreSQL", documents, logoKb, signatureKb,
                list ? static_cast<double>(list->body.size()) / 1e6 : 0.0);

    qv::FileTokenStore tokens(dir.filePath(qv::TokenStore::key()));
    tokens.storeToken(signIn.value("token").toString());
    qv::ServiceClient client(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(service.port())), tokens);
    qv::AuthStore session(tokens);
    session.restoreSession();
    qv::ServiceInvoiceGateway gateway;
    qv::InvoiceStore store(&gateway);
    if (!waitFor([&] { return session.isAuthenticated(); }, 10000)) {
        std::fprintf(stderr, "the session did not restore\n");
        return 1;
    }

    qv::SalesDashboard screen(qv::ViewContext{&session, &store});
    screen.setActiveScreen(QStringLiteral("sales"));
    screen.setDocumentType(QStringLiteral("invoice"));
    screen.resize(1280, 800);
    screen.show();
    std::vector<double> painted, previews;
    for (int r = 0; r < runs + 1; ++r) {
        QElapsedTimer t;
        t.start();
        screen.load();
        if (!waitFor([&] { return !screen.isLoading(); }))
            return 1;
        QCoreApplication::processEvents(); // row heights are fitted on the next turn
        screen.grab();
        if (r > 0) // the first run warms caches
            painted.push_back(t.nsecsElapsed() / 1e6);
    }
    if (screen.list().size() != documents) {
        std::fprintf(stderr, "the register shows %lld rows, not %d: %s\n", static_cast<long long>(screen.list().size()),
                     documents, qPrintable(screen.errorText()));
        return 1;
    }
    report("register: request to painted table", painted);

    for (int r = 0; r < runs + 1; ++r) {
        QElapsedTimer t;
        t.start();
        screen.viewDocument(QStringLiteral("INV-%1").arg(r + 1, 6, 10, QLatin1Char('0')));
        qv::PreviewModal* preview = screen.preview();
        if (!waitFor([&] { return preview->pdfDocument()->status() == QPdfDocument::Status::Ready || !screen.errorText().isEmpty(); }))
            return 1;
        screen.grab();
        if (r > 0)
            previews.push_back(t.nsecsElapsed() / 1e6);
        preview->requestClose();
    }
    report("preview: View to painted PDF (1 page)", previews);
    const QJsonArray whole = QJsonDocument::fromJson(QByteArray::fromStdString(list->body)).object().value("invoices").toArray();
    for (const int count : {5000, 50000})
        clientWork(whole, count);
    service.stop();
    return 0;
}
