#include "Options.h"

#include "auth/Accounts.h"
#include "auth/Crypto.h"
#include "db/Database.h"
#include "ledger/BusinessClock.h"

#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>
#include <iterator>

namespace qv::server {

namespace {

struct Setting {
    const char* option;
    const char* env;
    QString ServiceConfig::*field;
};

const Setting kSettings[] = {
    {"--data-dir", "QUORVIX_DATA_DIR", &ServiceConfig::dataDir},
    {"--database", "QUORVIX_DATABASE_URL", &ServiceConfig::databaseUrl},
    {"--public-url", "QUORVIX_PUBLIC_URL", &ServiceConfig::publicUrl},
    {"--smtp-url", "QUORVIX_SMTP_URL", &ServiceConfig::smtpUrl},
    {"--mail-from", "QUORVIX_MAIL_FROM", &ServiceConfig::mailFrom},
    {"--gsp-base-url-cleartax", "QUORVIX_GSP_BASE_URL_CLEARTAX", &ServiceConfig::gspBaseUrlCleartax},
    {"--gsp-base-url-vayana", "QUORVIX_GSP_BASE_URL_VAYANA", &ServiceConfig::gspBaseUrlVayana},
    {"--gsp-base-url-custom", "QUORVIX_GSP_BASE_URL_CUSTOM", &ServiceConfig::gspBaseUrlCustom},
    {"--whatsapp-api-url", "QUORVIX_WHATSAPP_API_URL", &ServiceConfig::whatsappApiUrl},
    {"--whatsapp-phone-number-id", "QUORVIX_WHATSAPP_PHONE_NUMBER_ID", &ServiceConfig::whatsappPhoneNumberId},
    {"--whatsapp-access-token", "QUORVIX_WHATSAPP_ACCESS_TOKEN", &ServiceConfig::whatsappAccessToken},
    {"--tls-cert", "QUORVIX_TLS_CERT", &ServiceConfig::tlsCert},
    {"--tls-key", "QUORVIX_TLS_KEY", &ServiceConfig::tlsKey},
    {"--time-zone", "QUORVIX_TIME_ZONE", &ServiceConfig::timeZone},
};

struct NumberSetting {
    const char* option;
    const char* env;
    int ServiceConfig::*field;
    int minimum;
};

const NumberSetting kNumbers[] = {
    {"--workers", "QUORVIX_WORKERS", &ServiceConfig::maxWorkers, 1},
    {"--max-connections-per-client", "QUORVIX_MAX_CONNECTIONS_PER_CLIENT", &ServiceConfig::maxConnectionsPerClient, 0},
    {"--request-timeout", "QUORVIX_REQUEST_TIMEOUT", &ServiceConfig::requestTimeoutSec, 1},
    {"--gsp-timeout", "QUORVIX_GSP_TIMEOUT", &ServiceConfig::gspTimeoutSec, 1},
    {"--whatsapp-rate", "QUORVIX_WHATSAPP_RATE", &ServiceConfig::whatsappRatePerSecond, 1},
};

// A whole number of at least the setting's minimum; false otherwise.
bool applyNumber(ServiceConfig& c, const NumberSetting& s, const QString& value)
{
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    if (!ok || n < s.minimum)
        return false;
    c.*s.field = n;
    return true;
}

const NumberSetting* numberSetting(const QString& option)
{
    for (const NumberSetting& s : kNumbers) {
        if (option == QLatin1String(s.option))
            return &s;
    }
    return nullptr;
}

bool applyListen(ServiceConfig& c, const QString& value)
{
    const qsizetype colon = value.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    bool ok = false;
    const int port = value.mid(colon + 1).toInt(&ok);
    if (!ok || port < 0 || port > 65535)
        return false;
    QString host = value.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    c.listenHost = host;
    c.port = port;
    return true;
}

bool truthy(const QString& v)
{
    const QString t = v.trimmed().toLower();
    return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("on");
}

} // namespace

Invocation parseInvocation(const QStringList& argsIn)
{
    Invocation inv;
    ServiceConfig& c = inv.config;
    for (const Setting& s : kSettings) {
        if (qEnvironmentVariableIsSet(s.env))
            c.*s.field = qEnvironmentVariable(s.env);
    }
    if (qEnvironmentVariableIsSet("QUORVIX_LISTEN") && !applyListen(c, qEnvironmentVariable("QUORVIX_LISTEN")))
        inv.error = QStringLiteral("QUORVIX_LISTEN must be HOST:PORT");
    if (qEnvironmentVariableIsSet("QUORVIX_TRUST_PROXY"))
        c.trustProxy = truthy(qEnvironmentVariable("QUORVIX_TRUST_PROXY"));
    if (qEnvironmentVariableIsSet("QUORVIX_ALLOW_LOOPBACK_PROVIDERS"))
        c.allowLoopbackProviders = truthy(qEnvironmentVariable("QUORVIX_ALLOW_LOOPBACK_PROVIDERS"));
    for (const NumberSetting& s : kNumbers) {
        if (qEnvironmentVariableIsSet(s.env) && !applyNumber(c, s, qEnvironmentVariable(s.env)))
            inv.error = QStringLiteral("%1 must be a whole number of at least %2").arg(QLatin1String(s.env)).arg(s.minimum);
    }
    if (qEnvironmentVariableIsSet("QUORVIX_QUIET"))
        c.logRequests = !truthy(qEnvironmentVariable("QUORVIX_QUIET"));
    inv.adminPassword = qEnvironmentVariable("QUORVIX_ADMIN_PASSWORD");
    c.secretKey = qEnvironmentVariable("QUORVIX_SECRET_KEY"); // a secret: never on the command line

    QStringList args = argsIn.mid(1);
    if (!args.isEmpty() && args.first() == QLatin1String("create-admin")) {
        inv.command = Invocation::Command::CreateAdmin;
        args.removeFirst();
    }
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString name = args[i];
        QString value;
        bool inlineValue = false;
        if (const qsizetype eq = name.indexOf(QLatin1Char('=')); name.startsWith(QLatin1String("--")) && eq > 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
            inlineValue = true;
        }
        auto takeValue = [&]() -> bool {
            if (inlineValue)
                return true;
            if (i + 1 >= args.size()) {
                inv.error = QStringLiteral("%1 needs a value").arg(name);
                return false;
            }
            value = args[++i];
            return true;
        };
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            inv.command = Invocation::Command::Help;
            return inv;
        }
        if (name == QLatin1String("--trust-proxy")) {
            c.trustProxy = true;
            continue;
        }
        if (name == QLatin1String("--quiet")) {
            c.logRequests = false;
            continue;
        }
        if (name == QLatin1String("--allow-loopback-providers")) {
            c.allowLoopbackProviders = true;
            continue;
        }
        const bool createAdminOption = inv.command == Invocation::Command::CreateAdmin
            && (name == QLatin1String("--email") || name == QLatin1String("--password") || name == QLatin1String("--name"));
        const bool valued = createAdminOption || name == QLatin1String("--listen") || numberSetting(name)
            || std::any_of(std::begin(kSettings), std::end(kSettings), [&](const Setting& s) { return name == QLatin1String(s.option); });
        if (!valued) {
            inv.error = QStringLiteral("unknown option %1 (see --help)").arg(name);
            return inv;
        }
        if (!takeValue())
            return inv;
        bool known = false;
        for (const Setting& s : kSettings) {
            if (name == QLatin1String(s.option)) {
                c.*s.field = value;
                known = true;
            }
        }
        if (known)
            continue;
        if (name == QLatin1String("--listen")) {
            if (!applyListen(c, value))
                inv.error = QStringLiteral("--listen must be HOST:PORT");
        } else if (const NumberSetting* number = numberSetting(name)) {
            if (!applyNumber(c, *number, value))
                inv.error = QStringLiteral("%1 must be a whole number of at least %2").arg(name).arg(number->minimum);
        } else if (inv.command == Invocation::Command::CreateAdmin && name == QLatin1String("--email")) {
            inv.adminEmail = value;
        } else if (inv.command == Invocation::Command::CreateAdmin && name == QLatin1String("--password")) {
            inv.adminPassword = value;
        } else if (inv.command == Invocation::Command::CreateAdmin && name == QLatin1String("--name")) {
            inv.adminName = value;
        } else {
            inv.error = QStringLiteral("unknown option %1 (see --help)").arg(name);
            return inv;
        }
    }
    if (c.maxWorkers < 4)
        c.maxWorkers = 4;
    c.timeZone = c.timeZone.trimmed();
    if (inv.error.isEmpty() && !ledger::isKnownTimeZone(c.timeZone))
        inv.error = QStringLiteral("unknown time zone \"%1\" (an IANA name such as Asia/Kolkata)").arg(c.timeZone);
    if (c.dataDir.isEmpty() && c.databaseUrl.isEmpty()) {
        if (inv.command == Invocation::Command::CreateAdmin)
            inv.error = QStringLiteral("create-admin needs --data-dir DIR or --database URL");
        else
            c.dataDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/quorvix-server");
    }
    if (inv.command == Invocation::Command::CreateAdmin && inv.error.isEmpty()
        && (inv.adminEmail.isEmpty() || inv.adminPassword.isEmpty() || inv.adminName.trimmed().isEmpty()))
        inv.error = QStringLiteral("create-admin needs --email, --password (or QUORVIX_ADMIN_PASSWORD) and --name");
    return inv;
}

QString usageText()
{
    return QStringLiteral(
        "Usage: quorvix-server [options]\n"
        "       quorvix-server create-admin (--data-dir DIR | --database URL) --email E --password P --name N\n"
        "\n"
        "The Quorvix HTTP+JSON service. Each option can also be set in the environment.\n"
        "\n"
        "  --listen HOST:PORT   address to listen on (QUORVIX_LISTEN; default 127.0.0.1:8420, port 0 = any free port)\n"
        "  --data-dir DIR       SQLite data folder (QUORVIX_DATA_DIR; default ~/.local/share/quorvix-server)\n"
        "  --database URL       postgresql://user:pass@host:port/db[?sslmode=require] selects PostgreSQL\n"
        "                       (QUORVIX_DATABASE_URL; prefer the environment for passwords)\n"
        "  --public-url URL     base of links in e-mails, e.g. https://billing.example.com (QUORVIX_PUBLIC_URL)\n"
        "  --smtp-url URL       smtp[s]://user:pass@host:port for outgoing e-mail (QUORVIX_SMTP_URL)\n"
        "  --mail-from ADDRESS  sender of e-mails, e.g. \"Quorvix <billing@example.com>\" (QUORVIX_MAIL_FROM)\n"
        "  --gsp-base-url-cleartax URL, --gsp-base-url-vayana URL, --gsp-base-url-custom URL\n"
        "                       default base address of each GSP's e-way bill interface, offered in the connect\n"
        "                       form (QUORVIX_GSP_BASE_URL_CLEARTAX, …_VAYANA, …_CUSTOM); https:// only\n"
        "  --gsp-timeout SEC    how long a GSP may take to answer (QUORVIX_GSP_TIMEOUT; default 30)\n"
        "                       GSP passwords are stored sealed with QUORVIX_SECRET_KEY (64 hex digits), else\n"
        "                       with a key file made in the data folder (share the key between servers)\n"
        "  --whatsapp-api-url URL\n"
        "                       WhatsApp Business Cloud API base, e.g. https://graph.facebook.com/v21.0\n"
        "                       (QUORVIX_WHATSAPP_API_URL)\n"
        "  --whatsapp-phone-number-id ID\n"
        "                       the sending number's id (QUORVIX_WHATSAPP_PHONE_NUMBER_ID)\n"
        "  --whatsapp-access-token TOKEN\n"
        "                       (QUORVIX_WHATSAPP_ACCESS_TOKEN; prefer the environment)\n"
        "  --whatsapp-rate N    WhatsApp messages sent per second at most (QUORVIX_WHATSAPP_RATE; default 20)\n"
        "  --allow-loopback-providers\n"
        "                       let the GSP and WhatsApp addresses be on this machine or a private network, and\n"
        "                       plain http:// there (QUORVIX_ALLOW_LOOPBACK_PROVIDERS=1); for tests and the\n"
        "                       desktop's own service, never for a hosted one\n"
        "  --tls-cert FILE      serve HTTPS with this certificate chain (QUORVIX_TLS_CERT)\n"
        "  --tls-key FILE       and this private key (QUORVIX_TLS_KEY)\n"
        "  --time-zone ZONE     the business day of figures, an IANA name (QUORVIX_TIME_ZONE; default Asia/Kolkata)\n"
        "  --trust-proxy        take client addresses from X-Forwarded-For (QUORVIX_TRUST_PROXY=1); only behind your own proxy\n"
        "  --workers N          most request threads, each with one database connection (QUORVIX_WORKERS; default 64)\n"
        "  --max-connections-per-client N\n"
        "                       open connections from one address, 0 for no cap (QUORVIX_MAX_CONNECTIONS_PER_CLIENT;\n"
        "                       default 32; not applied with --trust-proxy)\n"
        "  --request-timeout SEC\n"
        "                       a request's headers and body must arrive within SEC seconds, its headers within\n"
        "                       10 (QUORVIX_REQUEST_TIMEOUT; default 60)\n"
        "  --quiet              no request log (QUORVIX_QUIET=1)\n"
        "  --help               this text\n"
        "\n"
        "create-admin creates an administrator, or promotes the account with that e-mail and sets its\n"
        "password; the password may come from QUORVIX_ADMIN_PASSWORD instead of --password.\n");
}

int createAdmin(const Invocation& inv)
{
    QTextStream err(stderr);
    QTextStream out(stdout);
    const QString email = inv.adminEmail.trimmed();
    if (!auth::isValidEmail(email)) {
        err << "create-admin: not a valid e-mail address: " << email << Qt::endl;
        return 2;
    }
    if (const QString policy = auth::passwordPolicyError(inv.adminPassword); !policy.isEmpty()) {
        err << "create-admin: " << policy << Qt::endl;
        return 2;
    }
    QString error;
    auto database = db::Database::open({inv.config.dataDir, inv.config.databaseUrl}, &error);
    if (!database) {
        err << "create-admin: " << error << Qt::endl;
        return 1;
    }
    try {
        const QString hash = auth::hashPassword(inv.adminPassword);
        db::Sql sql(*database);
        db::Transaction tx(sql);
        const qint64 now = db::nowMs();
        const QString name = inv.adminName.trimmed();
        const QString norm = auth::normaliseEmail(email);
        const auto existing = sql.one(QStringLiteral("SELECT id FROM users WHERE email_norm = ?"), {norm});
        if (existing) {
            const qint64 id = existing->value(QStringLiteral("id")).toLongLong();
            sql.exec(QStringLiteral("UPDATE users SET role = 'admin', is_active = TRUE, needs_verification = FALSE, full_name = ?, "
                                    "password_hash = ?, updated_at = ? WHERE id = ?"),
                     {name, hash, now, id});
            auth::endSessions(sql, id);
            tx.commit();
            out << "promoted " << email << " to administrator" << Qt::endl;
        } else {
            sql.insert(QStringLiteral("INSERT INTO users (full_name, email, email_norm, password_hash, role, created_at, updated_at) "
                                      "VALUES (?, ?, ?, ?, 'admin', ?, ?) RETURNING id"),
                       {name, email, norm, hash, now, now});
            tx.commit();
            out << "created administrator " << email << Qt::endl;
        }
    } catch (const std::exception& e) {
        err << "create-admin: " << e.what() << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace qv::server
