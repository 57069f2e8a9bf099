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
#include <memory>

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

} // namespace

int runDesktop(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();

    if (wantsConsoleOnly(argc, argv)) {
        QCoreApplication app(argc, argv);
        setIdentity();
        QCommandLineParser parser;
        Options options;
        options.addTo(parser);
        parser.process(app); // prints version or help and exits
        return 0;
    }

    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    setIdentity();
    QApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));
    QCommandLineParser parser;
    Options options;
    options.addTo(parser);
    parser.process(app);

    applyInterfaceResources(app);

    QString serviceUrl = parser.value(options.service);
    if (serviceUrl.isEmpty())
        serviceUrl = qEnvironmentVariable("QUORVIX_SERVICE_URL");

    QUrl baseUrl;
    if (!serviceUrl.isEmpty()) {
        QString refusal;
        baseUrl = checkServiceAddress(serviceUrl, &refusal);
        if (baseUrl.isEmpty()) {
            QTextStream(stderr) << refusal << Qt::endl;
            QMessageBox::critical(nullptr, QString::fromLatin1(kProductName), refusal);
            return 2;
        }
    }

    // The window is shown and painted first; the local service, the keychain read and the session
    // restore follow. No request is made before the token store is open.
    DeferredTokenStore tokens;
    std::unique_ptr<ServiceClient> client;
    if (!baseUrl.isEmpty())
        client = std::make_unique<ServiceClient>(baseUrl, tokens);
    AuthStore auth(tokens);
    ServiceInvoiceGateway invoiceGateway;
    InvoiceStore invoice(&invoiceGateway);

    MainWindow window;
    window.setProperty("serviceUrl", baseUrl.toString());
    // The sign-in screen shows at once, its button reading "Signing in..." until the service and the
    // token store are ready and the stored session (if any) is restored.
    auth.beginRestore();
    auto* root = new App(auth, &invoice);
    // The billing document store follows the session: the local draft plus the latest saved
    // invoice for an ordinary user; the draft discarded on sign-out or an administrator's sign-in.
    QObject::connect(root, &App::ordinaryUserSignedIn, &invoice, [&invoice] { invoice.initialize(); });
    QObject::connect(root, &App::draftShouldReset, &invoice, &InvoiceStore::resetLocalDraft);
    window.setRootView(root);

    if (parser.isSet(options.bench)) {
        QObject::connect(&window, &MainWindow::firstPainted, &app, [&] {
            QTextStream(stdout) << "first-paint-ms " << clock.elapsed() << Qt::endl;
            QTimer::singleShot(1500, &app, [&] {
                QTextStream(stdout) << "idle-rss-kb " << residentKb() << Qt::endl;
                app.quit();
            });
        });
    }
    const QString shot = qEnvironmentVariable("QUORVIX_SCREENSHOT");
    if (!shot.isEmpty()) {
        const int delay = qEnvironmentVariableIsSet("QUORVIX_SCREENSHOT_DELAY_MS")
            ? qEnvironmentVariableIntValue("QUORVIX_SCREENSHOT_DELAY_MS") : 1000;
        QObject::connect(&window, &MainWindow::firstPainted, &app, [&, shot, delay] {
            QTimer::singleShot(delay, &app, [&, shot] {
                window.grab().save(shot, "PNG");
                app.quit();
            });
        });
    }

    LocalService local;
    QFuture<QString> localStart; // the error text, empty on success
    bool tokensOpen = false;
    auto proceed = [&] {
        if (!tokensOpen || (!client && !localStart.isFinished()))
            return;
        if (!client) {
            const QString error = localStart.result();
            if (!error.isEmpty()) {
                QMessageBox::critical(&window, QString::fromLatin1(kProductName),
                                      QStringLiteral("The local service could not start: %1").arg(error));
                app.exit(1);
                return;
            }
            baseUrl = QUrl(local.baseUrl());
            window.setProperty("serviceUrl", baseUrl.toString());
            client = std::make_unique<ServiceClient>(baseUrl, tokens);
        }
        root->start();
    };
    QObject::connect(&window, &MainWindow::firstPainted, &app, [&] {
        if (!client) {
            QString dataDir = parser.value(options.dataDir);
            if (dataDir.isEmpty())
                dataDir = LocalService::defaultDataDir();
            // SQLite open and migrations off the GUI thread.
            localStart = QtConcurrent::run([&local, dataDir] {
                QString error;
                return local.start(dataDir, &error) ? QString() : error;
            });
            localStart.then(&app, [&](const QString&) { proceed(); });
        }
        openTokenStoreAsync(&app, [&](std::unique_ptr<TokenStore> store) {
            tokens.setStore(std::move(store));
            tokensOpen = true;
            proceed();
        });
    });

    window.show();
    const int rc = app.exec();
    localStart.waitForFinished();
    client.reset();
    local.stop();
    return rc;
}

} // namespace qv
