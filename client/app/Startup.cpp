#include "app/Startup.h"

#include "app/App.h"
#include "billing/InvoiceGateway.h"
#include "billing/InvoiceStore.h"
#include "common/Branding.h"
#include "app/LocalMode.h"
#include "app/MainWindow.h"
#include "service/ServiceClient.h"
#include "service/TokenStore.h"
#include "session/AuthStore.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <cstring>
#include <ctime>
#include <memory>
#include <thread>

#include <fontconfig/fontconfig.h>
#include <malloc.h>

namespace qv {

namespace {

// Resident memory of this process in kB, from /proc (0 where unavailable).
long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Forwards to the store opened after the first paint; holds no token until then.
class DeferredTokenStore : public TokenStore {
public:
    void setStore(std::unique_ptr<TokenStore> store) { m_store = std::move(store); }
    QString readToken() const override { return m_store ? m_store->readToken() : QString(); }
    void storeToken(const QString& token) override
    {
        if (m_store)
            m_store->storeToken(token);
    }
    void clearToken() override
    {
        if (m_store)
            m_store->clearToken();
    }

private:
    std::unique_ptr<TokenStore> m_store;
};

bool wantsConsoleOnly(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        for (const char* flag : {"--version", "-v", "--help", "-h", "--help-all"}) {
            if (std::strcmp(argv[i], flag) == 0)
                return true;
        }
    }
    return false;
}

void setIdentity()
{
    QCoreApplication::setApplicationName(QString::fromLatin1(kProductName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kProductVersion));
    QCoreApplication::setOrganizationName(QString::fromLatin1(kProductName));
    QCoreApplication::setOrganizationDomain(QString::fromLatin1(kOrganizationDomain));
}

struct Options {
    QCommandLineOption service{QStringLiteral("service"),
        QStringLiteral("Base address of the Quorvix service (https://host[:port]). "
                       "Without it the program runs its own service on this machine."),
        QStringLiteral("URL")};
    QCommandLineOption dataDir{QStringLiteral("data-dir"),
        QStringLiteral("Data folder of the local service (default: the per-user data folder)."),
        QStringLiteral("DIR")};
    QCommandLineOption bench{QStringLiteral("bench-startup"),
        QStringLiteral("Print the time to the first painted window and the idle memory, then exit.")};

    void addTo(QCommandLineParser& parser)
    {
        parser.setApplicationDescription(
            QStringLiteral("Quorvix - Simple Billing and Invoice Management\n\n"
                           "Environment: QUORVIX_SERVICE_URL sets the service address like --service."));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(service);
        parser.addOption(dataDir);
        bench.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(bench);
    }
};

// The service address from the option or QUORVIX_SERVICE_URL; empty for local mode. False (after
// saying why) when the address is refused.
bool serviceAddress(QString given, QUrl* out)
{
    if (given.isEmpty())
        given = qEnvironmentVariable("QUORVIX_SERVICE_URL");
    if (given.isEmpty())
        return true;
    QString refusal;
    *out = checkServiceAddress(given, &refusal);
    if (!out->isEmpty())
        return true;
    QTextStream(stderr) << refusal << Qt::endl;
    QMessageBox::critical(nullptr, QString::fromLatin1(kProductName), refusal);
    return false;
}

// The running program: stores, window and service. The window is shown and painted first, with
// the sign-in screen reading "Signing in..."; the local service, the keychain read and the session
// restore follow. No request is made before the token store is open.
class Desktop {
public:
    Desktop(QApplication& app, const QUrl& baseUrl)
        : m_app(app)
        , m_auth(m_tokens)
        , m_invoice(&m_gateway)
        , m_remote(baseUrl)
    {
        m_window.setProperty("serviceUrl", baseUrl.toString());
        m_auth.beginRestore();
        // Made inside the window: reparented later, every widget would be styled again.
        m_root = new App(m_auth, &m_invoice, &m_window);
        // The billing document store follows the session: the local draft plus the latest saved
        // invoice for an ordinary user; the draft discarded on sign-out or an administrator's sign-in.
        QObject::connect(m_root, &App::ordinaryUserSignedIn, &m_invoice, [this] { m_invoice.initialize(); });
        QObject::connect(m_root, &App::draftShouldReset, &m_invoice, &InvoiceStore::resetLocalDraft);
        m_window.setRootView(m_root);
    }

    void reportStartup(const QElapsedTimer& clock)
    {
        QObject::connect(&m_window, &MainWindow::firstPainted, &m_app, [this, clock] {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            QTextStream(stdout) << "first-paint-ms " << clock.elapsed() << Qt::endl
                                << "first-paint-clock-ns " << qint64(now.tv_sec) * 1000000000 + now.tv_nsec << Qt::endl;
            QTimer::singleShot(1500, &m_app, [this] {
                QTextStream(stdout) << "idle-rss-kb " << residentKb() << Qt::endl;
                m_app.quit();
            });
        });
    }

    // QUORVIX_SCREENSHOT=FILE: a picture of the window a moment after it first paints, then exit.
    void screenshotOnRequest()
    {
        const QString shot = qEnvironmentVariable("QUORVIX_SCREENSHOT");
        if (shot.isEmpty())
            return;
        const int delay = qEnvironmentVariableIsSet("QUORVIX_SCREENSHOT_DELAY_MS")
            ? qEnvironmentVariableIntValue("QUORVIX_SCREENSHOT_DELAY_MS") : 1000;
        QObject::connect(&m_window, &MainWindow::firstPainted, &m_app, [this, shot, delay] {
            QTimer::singleShot(delay, &m_app, [this, shot] {
                m_window.grab().save(shot, "PNG");
                m_app.quit();
            });
        });
    }

    void startAfterFirstPaint(const QString& dataDirOption)
    {
        QObject::connect(&m_window, &MainWindow::firstPainted, &m_app, [this, dataDirOption] {
            m_app.setWindowIcon(applicationIcon());
            if (m_remote.isEmpty()) {
                const QString dataDir = dataDirOption.isEmpty() ? LocalService::defaultDataDir() : dataDirOption;
                // SQLite open and migrations off the GUI thread.
                m_localStart = QtConcurrent::run([this, dataDir] {
                    QString error;
                    const bool started = m_local.start(dataDir, &error);
                    // What loading the module and opening the database used and freed again goes
                    // back to the system instead of staying with the allocator.
                    malloc_trim(0);
                    return started ? QString() : error;
                });
                m_localStart.then(&m_app, [this](const QString&) { proceed(); });
            }
            openTokenStoreAsync(&m_app, [this](std::unique_ptr<TokenStore> store) {
                m_tokens.setStore(std::move(store));
                m_tokensOpen = true;
                proceed();
            });
        });
    }

    int run()
    {
        m_window.showWithinScreen();
        const int rc = m_app.exec();
        m_localStart.waitForFinished();
        m_client.reset();
        m_local.stop();
        return rc;
    }

private:
    // Restores the session once the token store and the service are both ready.
    void proceed()
    {
        if (!m_tokensOpen || (m_remote.isEmpty() && !m_localStart.isFinished()))
            return;
        // The request layer (and its network stack) is set up once it has something to do.
        if (!m_remote.isEmpty()) {
            m_client = std::make_unique<ServiceClient>(m_remote, m_tokens);
        } else {
            const QString error = m_localStart.result();
            if (!error.isEmpty()) {
                QMessageBox::critical(&m_window, QString::fromLatin1(kProductName),
                                      QStringLiteral("The local service could not start: %1").arg(error));
                m_app.exit(1);
                return;
            }
            const QUrl baseUrl(m_local.baseUrl());
            m_window.setProperty("serviceUrl", baseUrl.toString());
            m_client = std::make_unique<ServiceClient>(baseUrl, m_tokens);
        }
        m_root->start();
    }

    QApplication& m_app;
    DeferredTokenStore m_tokens;
    std::unique_ptr<ServiceClient> m_client;
    AuthStore m_auth;
    ServiceInvoiceGateway m_gateway;
    InvoiceStore m_invoice;
    const QUrl m_remote; // the service's address; empty in local mode
    LocalService m_local;
    QFuture<QString> m_localStart; // the error text, empty on success
    bool m_tokensOpen = false;
    MainWindow m_window; // last: goes first, with the views that use the stores
    App* m_root = nullptr;
};

} // namespace

int runDesktop(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    // Two allocator arenas instead of one per thread that ever allocates: the service's request
    // threads and Qt's helpers otherwise each keep a partly used arena of their own.
    mallopt(M_ARENA_MAX, 2);

    if (wantsConsoleOnly(argc, argv)) {
        QCoreApplication app(argc, argv);
        setIdentity();
        QCommandLineParser parser;
        Options options;
        options.addTo(parser);
        parser.process(app); // prints version or help and exits
        return 0;
    }

    // While the application connects to the display: the font configuration (its files and caches,
    // a few milliseconds; fontconfig sets itself up once, whichever thread comes first) and the
    // style sheet with its glyph files. The first text needs both.
    QString styleSheet;
    std::thread resources([&styleSheet] {
        FcInit();
        styleSheet = interfaceStyleSheet();
    });
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    resources.join();
    setIdentity();
    QApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));
    QCommandLineParser parser;
    Options options;
    options.addTo(parser);
    parser.process(app);

    // The icon is drawn after the first paint: it is not seen before.
    applyInterfaceResources(app, false, styleSheet);

    QUrl baseUrl;
    if (!serviceAddress(parser.value(options.service), &baseUrl))
        return 2;
    Desktop desktop(app, baseUrl);
    if (parser.isSet(options.bench))
        desktop.reportStartup(clock);
    desktop.screenshotOnRequest();
    desktop.startAfterFirstPaint(parser.value(options.dataDir));
    return desktop.run();
}

} // namespace qv
