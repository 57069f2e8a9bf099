// Billing documents through an in-process service over real HTTP: PUT of a 20-line document (new
// numbers, then replacing saved ones) and GET of the list of 500 documents, on SQLite (default) or
// PostgreSQL (--database URL). --image-kb N adds a logo and a signature of N KiB each as data URLs,
// as documents printed with images carry them.
//   bench_invoices [--documents 500] [--runs 50] [--image-kb 0] [--database postgresql://…]
#include "BenchSupport.h"
#include "Service.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void report(const char* what, const std::vector<double>& ms, size_t failures, const char* extra = "")
{
    const qv::bench::Figures f = qv::bench::figures(ms);
    std::printf("%-40s %5zu requests  p50 %7.2f ms  p99 %7.2f ms  max %7.2f ms  failures %zu%s\n", what, ms.size(), f.p50, f.p99,
                f.max, failures, extra);
}

QJsonObject document(const QString& number, int seq, int imageKb)
{
    const QString image = imageKb > 0 ? QStringLiteral("data:image/png;base64,") + QString(imageKb * 1024, QLatin1Char('A')) : QString();
    QJsonArray items;
    for (int i = 0; i < 20; ++i) {
        items.append(QJsonObject{
            {QStringLiteral("id"), QStringLiteral("l%1x%2").arg(seq, 4, 36, QLatin1Char('0')).arg(i, 2, 36, QLatin1Char('0'))},
            {QStringLiteral("productName"), QStringLiteral("Cotton kurta, size %1").arg(36 + i % 8)},
            {QStringLiteral("description"), QStringLiteral("Hand block print\nSerial KRT-%1-%2").arg(seq).arg(i)},
            {QStringLiteral("hsnSac"), QStringLiteral("6211")},
            {QStringLiteral("unit"), QStringLiteral("PCS")},
            {QStringLiteral("taxRate"), i % 3 == 0 ? QJsonValue(12) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("quantity"), 1 + i % 4},
            {QStringLiteral("rate"), 499.5 + i * 25},
            {QStringLiteral("mrp"), 650},
            {QStringLiteral("cost"), 310},
            {QStringLiteral("discount"), 10},
            {QStringLiteral("discountType"), QStringLiteral("percent")},
            {QStringLiteral("barcode"), QStringLiteral("89012345%1").arg(i, 5, 10, QLatin1Char('0'))},
            {QStringLiteral("customFields"), QJsonArray{QJsonObject{{QStringLiteral("label"), QStringLiteral("Colour")}, {QStringLiteral("value"), QStringLiteral("Indigo")}}}},
        });
    }
    return QJsonObject{
        {QStringLiteral("company"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Sharma Textiles")}, {QStringLiteral("email"), QStringLiteral("accounts@sharmatextiles.in")},
                                                {QStringLiteral("phone"), QStringLiteral("+91 98300 12345")}, {QStringLiteral("address"), QStringLiteral("12 Burrabazar, Kolkata 700007")},
                                                {QStringLiteral("gstin"), QStringLiteral("19ABCDE1234F1Z5")}, {QStringLiteral("logoUrl"), image}}},
        {QStringLiteral("documentType"), QStringLiteral("invoice")},
        {QStringLiteral("client"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Gupta Stores %1").arg(seq)}, {QStringLiteral("email"), QStringLiteral("gupta@example.in")},
                                               {QStringLiteral("phone"), QStringLiteral("98300 11111")}, {QStringLiteral("address"), QStringLiteral("Howrah, West Bengal")}}},
        {QStringLiteral("invoice"), QJsonObject{{QStringLiteral("number"), number}, {QStringLiteral("issueDate"), QStringLiteral("2026-04-20")},
                                                {QStringLiteral("dueDate"), QStringLiteral("2026-05-04")}, {QStringLiteral("status"), QStringLiteral("Sent")}}},
        {QStringLiteral("payment"), QJsonObject{{QStringLiteral("currency"), QStringLiteral("INR")}, {QStringLiteral("taxRate"), 5}, {QStringLiteral("discount"), 150},
                                                {QStringLiteral("bankAccountId"), 3}, {QStringLiteral("accountName"), QStringLiteral("Sharma Textiles")},
                                                {QStringLiteral("accountNumber"), QStringLiteral("50100234567890")}, {QStringLiteral("bankName"), QStringLiteral("HDFC Bank")},
                                                {QStringLiteral("ifscCode"), QStringLiteral("HDFC0000123")}, {QStringLiteral("branchName"), QStringLiteral("Burrabazar")},
                                                {QStringLiteral("upiId"), QStringLiteral("sharmatextiles@hdfcbank")}}},
        {QStringLiteral("signature"), QJsonObject{{QStringLiteral("id"), 2}, {QStringLiteral("name"), QStringLiteral("R. Sharma")}, {QStringLiteral("imageData"), image}}},
        {QStringLiteral("notes"), QStringLiteral("Goods once sold will not be taken back. Subject to Kolkata jurisdiction.")},
        {QStringLiteral("items"), items},
    };
}

std::string body(const QJsonObject& payload)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("payload"), payload}}).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int documents = 500;
    int runs = 50;
    int imageKb = 0;
    QString database;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--documents") && i + 1 < args.size())
            documents = args[++i].toInt();
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = args[++i].toInt();
        else if (args[i] == QLatin1String("--image-kb") && i + 1 < args.size())
            imageKb = args[++i].toInt();
        else if (args[i] == QLatin1String("--database") && i + 1 < args.size())
            database = args[++i];
        else {
            std::fprintf(stderr, "usage: bench_invoices [--documents N] [--runs N] [--image-kb N] [--database URL]\n");
            return 2;
        }
    }

    QTemporaryDir dir;
    qv::server::Service service(qv::bench::serviceConfig(dir.path(), database));
    if (!qv::bench::start(service))
        return 1;
    httplib::Client client("127.0.0.1", service.port());
    client.set_tcp_nodelay(true);
    client.set_keep_alive(true);

    const QJsonObject signIn = qv::bench::registerAccount(client);
    if (signIn.isEmpty())
        return 1;
    const httplib::Headers auth = qv::bench::bearer(signIn);

    std::vector<std::string> bodies;
    for (int i = 0; i < documents; ++i)
        bodies.push_back(body(document(QStringLiteral("INV-2026-%1").arg(i + 1, 4, 10, QLatin1Char('0')), i, imageKb)));
    std::printf("backend %s, %d documents of 20 lines, %zu bytes each (images %d KiB each)\n", database.isEmpty() ? "SQLite" : "PostgreSQL",
                documents, bodies.front().size(), imageKb);

    auto timedPut = [&](int i, std::vector<double>& ms, size_t& failures) {
        const std::string path = "/api/invoices/INV-2026-" + QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')).toStdString();
        const auto t0 = Clock::now();
        auto res = client.Put(path.c_str(), auth, bodies[static_cast<size_t>(i)], "application/json");
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!res || res->status != 200)
            ++failures;
    };

    std::vector<double> created, replaced, listed, latest;
    size_t createFailures = 0, replaceFailures = 0, listFailures = 0, latestFailures = 0;
    for (int i = 0; i < documents; ++i)
        timedPut(i, created, createFailures);
    for (int i = 0; i < documents; ++i)
        timedPut(i, replaced, replaceFailures);
    report("PUT /api/invoices/{number} (new)", created, createFailures);
    report("PUT /api/invoices/{number} (replace)", replaced, replaceFailures);

    size_t listBytes = 0;
    for (int r = 0; r < runs + 3; ++r) {
        const auto t0 = Clock::now();
        auto res = client.Get("/api/invoices?type=invoice", auth);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (r < 3)
            continue; // warm-up
        listed.push_back(ms);
        if (!res || res->status != 200)
            ++listFailures;
        else
            listBytes = res->body.size();
    }
    char extra[64];
    std::snprintf(extra, sizeof extra, "  (%.1f MB)", static_cast<double>(listBytes) / 1e6);
    report("GET /api/invoices (whole list)", listed, listFailures, extra);

    for (int r = 0; r < runs; ++r) {
        const auto t0 = Clock::now();
        auto res = client.Get("/api/invoices/latest?type=invoice", auth);
        latest.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!res || res->status != 200)
            ++latestFailures;
    }
    report("GET /api/invoices/latest", latest, latestFailures);
    service.stop();
    return 0;
}
