// The document editor from "open" to ready: constructed inside a drawer-sized host, first painted, the
// company profile, bank accounts and signatures loaded from an in-process service over real HTTP
// (the pickers then answer typing). A new invoice, and a loaded invoice of 20 lines. Widgets run
// offscreen; SQLite by default, PostgreSQL with --database URL.
//   bench_editor [--runs 30] [--database postgresql://…]
#include "BenchSupport.h"
#include "Service.h"
#include "billing/EditorLines.h"
#include "billing/InvoiceEditor.h"
#include "billing/InvoiceGateway.h"
#include "billing/InvoiceStore.h"
#include "common/Branding.h"
#include "service/ServiceClient.h"
#include "service/TokenStore.h"
#include "session/AuthStore.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include <httplib.h>

#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Runs the event loop from inside the caller until the condition holds or the time is up. The
// condition is tested several times per round, so it must be cheap and free of side effects. The
// last test decides the result, so a condition met just at the deadline still counts.
template <typename Done>
bool waitFor(Done done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // A short sleep instead of a tight loop. The GUI thread's processor time is measured
        // across these waits, and spinning would be counted as the editor's work.
        if (!done())
            QThread::usleep(100);
    }
    return done();
}

// Notes the first paint of a widget.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        // False lets the event go on to the widget, which then paints as usual.
        return false;
    }
};

std::string json(const QJsonObject& body) { return QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(); }

// Draws a PNG in memory, on a transparent ground, and returns it as a data URL, the form in which
// the signature is posted.
QString signatureImage()
{
    QImage image(600, 200, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int x = 0; x < 600; ++x)
        image.setPixel(x, 100 + (x * 7919 % 60) - 30, qRgb(30, 58, 138));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// Stores over HTTP the three records an opening editor loads. The first failure is printed and
// ends the seeding, as the editor's times would mean little without them.
bool seed(httplib::Client& client, const httplib::Headers& auth)
{
    const std::pair<const char*, QJsonObject> records[] = {
        {"/api/company-profile", {{"companyName", "Sharma Opticals"}, {"phone", "9830011111"}, {"email", "shop@sharma.in"}}},
        {"/api/bank-accounts", {{"accountHolderName", "Sharma Opticals"}, {"accountNumber", "50100234567"}, {"ifscCode", "HDFC0001234"},
                                {"bankName", "HDFC Bank"}, {"branchName", "College Street"}, {"isDefault", true}}},
        {"/api/signatures", {{"name", "R. Sharma"}, {"imageData", signatureImage()}, {"isDefault", true}}},
    };
    for (const auto& [path, body] : records) {
        // The profile is sent with PUT, the two others with POST. The path is made a std::string
        // so that the text is compared and not the pointer.
        const bool put = std::string(path) == "/api/company-profile";
        auto r = put ? client.Put(path, auth, json(body), "application/json") : client.Post(path, auth, json(body), "application/json");
        if (!r || r->status >= 300) {
            std::fprintf(stderr, "seeding %s failed: %s\n", path, r ? r->body.c_str() : "no answer");
            return false;
        }
    }
    return true;
}

// Twenty alike lines in the service's JSON form, with ids from line0001 to line0020 so that each
// line stays distinct.
QJsonArray twentyLines()
{
    QJsonArray lines;
    for (int i = 1; i <= 20; ++i)
        lines.append(QJsonObject{{"id", QStringLiteral("line%1").arg(i, 4, 10, QLatin1Char('0'))},
                                 {"productName", QStringLiteral("Product %1").arg(i)}, {"description", "Frame and lens"},
                                 {"hsnSac", "9004"}, {"unit", "PCS"}, {"taxRate", 18}, {"quantity", 2}, {"rate", 450.5}});
    return lines;
}

// Processor time of the calling thread alone, in milliseconds: 1 s and 500,000,000 ns give 1500.
// Time spent asleep isn't in it.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// One entry per run in each list. All three are empty when a run failed, which main() takes as the
// sign to stop.
struct Times {
    std::vector<double> wall; // construction to ready
    std::vector<double> cpu;  // the GUI thread's processor time meanwhile (the service runs on others)
    std::vector<double> allRows; // construction until every line has its row
};

// Opens editors on `store` `runs` times.
Times openTimes(qv::InvoiceStore& store, const QString& kind, bool created, int runs)
{
    Times times;
    for (int run = 0; run < runs; ++run) {
        const double cpuStart = threadCpuMs();
        QElapsedTimer timer;
        timer.start();
        QScrollArea host;
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(24, 20, 24, 20);
        auto* editor = new qv::InvoiceEditor(&store, kind);
        // Gives the editor its parent: the layout sits on `body`, which the scroll area owns once
        // setWidget() is called.
        column->addWidget(editor);
        host.setWidgetResizable(true);
        host.setWidget(body);
        host.resize(640, 800);
        // The phase prints are taken inside the timed span, and this one also walks the whole
        // widget tree, so runs with the variable set read somewhat slower.
        if (qEnvironmentVariableIsSet("BENCH_PHASES"))
            std::fprintf(stderr, "constructed %.1f (%lld widgets)\n", timer.nsecsElapsed() / 1e6,
                         static_cast<long long>(editor->findChildren<QWidget*>().size()));
        PaintWatch watch;
        // Installed before show(), or the first paint could pass unnoticed. The watch is declared
        // after the host and so goes first; Qt then drops the filter by itself.
        editor->installEventFilter(&watch);
        host.show();
        if (qEnvironmentVariableIsSet("BENCH_PHASES"))
            std::fprintf(stderr, "shown %.1f\n", timer.nsecsElapsed() / 1e6);
        editor->begin(created);
        if (qEnvironmentVariableIsSet("BENCH_PHASES"))
            std::fprintf(stderr, "begun %.1f\n", timer.nsecsElapsed() / 1e6);
        // A wait of its own so that the painted phase can be printed. Its result isn't needed,
        // because the next wait asks for the paint again.
        waitFor([&] { return watch.painted; }, 10000);
        if (qEnvironmentVariableIsSet("BENCH_PHASES"))
            std::fprintf(stderr, "painted %.1f\n", timer.nsecsElapsed() / 1e6);
        // Ready means painted, the profile no longer loading and the business details there, all
        // three at once.
        if (!waitFor([&] { return watch.painted && !editor->isProfileLoading() && editor->businessDetailsReady(); }, 10000)) {
            std::fprintf(stderr, "the editor did not get ready\n");
            return {};
        }
        times.wall.push_back(timer.nsecsElapsed() / 1e6);
        times.cpu.push_back(threadCpuMs() - cpuStart);
        // Rows may still be missing when the editor is ready, so their time is taken separately,
        // on the same timer: the difference from `wall` is what the remaining rows took.
        waitFor([&] { return editor->lines()->isComplete(); }, 10000);
        times.allRows.push_back(timer.nsecsElapsed() / 1e6);
    }
    return times;
}

void print(const char* what, const Times& t, const QString& database)
{
    const qv::bench::Figures wall = qv::bench::figures(t.wall);
    const qv::bench::Figures cpu = qv::bench::figures(t.cpu);
    const qv::bench::Figures rows = qv::bench::figures(t.allRows);
    std::printf("%-32s ready p50 %6.1f ms  p99 %6.1f ms (GUI thread CPU p50 %5.1f ms); every row p50 %6.1f ms; %zu runs [%s]\n",
                what, wall.p50, wall.p99, cpu.p50, rows.p50, t.wall.size(), database.isEmpty() ? "sqlite" : "postgres");
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be in the environment before QApplication is built, since that is when Qt picks its
    // platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qv::applyInterfaceResources(app);
    int runs = 30;
    QString database;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) {
            // A word that is no number gives 0 runs. The lists then stay empty and the program
            // ends with 1.
            runs = args[++i].toInt();
        } else if (args[i] == QLatin1String("--database") && i + 1 < args.size()) {
            database = args[++i];
        } else {
            std::fprintf(stderr, "usage: bench_editor [--runs N] [--database URL]\n");
            return 2;
        }
    }
    QTemporaryDir dir;
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvixBench"));
    // Points user settings at the temporary directory before the editor's classes are created, so
    // that a run neither reads nor changes the settings of whoever starts it. Existing QSettings
    // objects would not follow a later change.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    qv::server::Service service(qv::bench::serviceConfig(dir.path(), database));
    if (!qv::bench::start(service))
        return 1;
    httplib::Client client("127.0.0.1", service.port());
    const QJsonObject signIn = qv::bench::registerAccount(client);
    if (signIn.isEmpty() || !seed(client, qv::bench::bearer(signIn)))
        return 1;

    qv::FileTokenStore tokens(dir.filePath(QStringLiteral("token")));
    // Puts the registered account's token in the store that the service client is then built on,
    // so the editor's loading is signed in as the account seeded above.
    tokens.storeToken(signIn.value(QStringLiteral("token")).toString());
    qv::ServiceClient serviceClient(QUrl(service.baseUrl()), tokens);
    qv::ServiceInvoiceGateway gateway;
    qv::InvoiceStore store(&gateway);

    store.prepareNewInvoice(QString(), QStringLiteral("invoice"));
    const Times fresh = openTimes(store, QStringLiteral("invoice"), true, runs);
    // The same store now gets twenty lines, read from JSON by the program's own record reader, and
    // is opened as an existing document (`created` false).
    store.setItems(qv::api::readRecords<qv::invoices::Line>(twentyLines()));
    const Times loaded = openTimes(store, QStringLiteral("invoice"), false, runs);
    // Nothing is printed unless both series succeeded, so there is never half a comparison.
    if (fresh.wall.empty() || loaded.wall.empty())
        return 1;
    print("editor open to ready, new", fresh, database);
    print("editor open to ready, 20 lines", loaded, database);
    return 0;
}
