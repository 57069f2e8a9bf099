// Export of a party list end to end in the client: the screen's "Export CSV" against an in-process
// service over real HTTP, from the click until the file is written (pages of 50, one after another).
// SQLite by default, PostgreSQL with --database URL. Widgets run offscreen.
//   bench_parties_export [--parties 5000] [--runs 5] [--database postgresql://…]
#include "BenchSupport.h"
#include "Service.h"
#include "parties/CustomerDashboard.h"
#include "service/ServiceClient.h"
#include "service/TokenStore.h"
#include "session/AuthStore.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Runs the event loop until `done` holds or `ms` pass; returns whether it held.
template <typename Done>
bool waitFor(Done done, int ms)
{
    // The condition is tested before the clock and once more on return, so a condition met in the
    // last pass still counts as held. With `ms` at 0 no events run and the answer is the state at
    // the call.
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The short sleep keeps the wait from taking a whole core while the in-process service
        // works; it also makes timings coarser by roughly that 0.2 ms.
        QThread::usleep(200);
    }
    return done();
}

// JSON body of the i-th party. The name and e-mail carry `i`, so no two seeded parties share them.
// For i = 7 the phone is "98" plus "00000007", ten digits, and the opening balance is 1007; the
// balance starts over at 1000 when i reaches 997.
std::string partyBody(int i)
{
    // The comma in the name and the line break in the address are characters that a CSV field must
    // be quoted for, so each exported row exercises that path.
    const QJsonObject body{{"fullName", QStringLiteral("Party %1, Traders").arg(i)},
                           {"partyType", "customer"},
                           {"phone", QStringLiteral("98%1").arg(i, 8, 10, QLatin1Char('0'))},
                           {"email", QStringLiteral("party%1@example.in").arg(i)},
                           {"gstin", "29ABCDE1234F1Z5"},
                           {"billingAddress", QStringLiteral("%1 MG Road\nBengaluru 560001").arg(i)},
                           {"openingBalanceAmount", 1000 + i % 997},
                           {"notes", "Pays on the 5th"}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin in the application's constructor, so the variable has to be set
    // before `app` exists.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int parties = 5000;
    int runs = 5;
    QString database;
    const QStringList args = app.arguments();
    // `++i` inside a branch consumes the flag's value. A flag in last place fails the bounds test
    // and falls through to the usage message, as an unknown word does.
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--parties") && i + 1 < args.size())
            parties = args[++i].toInt();
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = args[++i].toInt();
        else if (args[i] == QLatin1String("--database") && i + 1 < args.size())
            database = args[++i];
        else {
            std::fprintf(stderr, "usage: bench_parties_export [--parties N] [--runs N] [--database URL]\n");
            return 2;
        }
    }

    // Declared before the service and so destroyed after it: the directory with the database, the
    // token and the export outlasts everything that uses it.
    QTemporaryDir dir;
    qv::server::Service service(qv::bench::serviceConfig(dir.path(), database));
    if (!qv::bench::start(service))
        return 1;
    // The port is asked for only after a successful start, because the configuration requests port
    // 0 and the system then chooses one.
    httplib::Client client("127.0.0.1", service.port());
    client.set_keep_alive(true);
    const QJsonObject signIn = qv::bench::registerAccount(client);
    if (signIn.isEmpty())
        return 1;
    const QString token = signIn.value(QStringLiteral("token")).toString();
    const httplib::Headers auth = qv::bench::bearer(signIn);
    for (int i = 0; i < parties; ++i) {
        // Parties are posted one at a time on the kept-alive connection. A missing answer is
        // tested before the status, since `r` can't be dereferenced then.
        auto r = client.Post("/api/customers", auth, partyBody(i), "application/json");
        if (!r || r->status != 201) {
            std::fprintf(stderr, "seeding failed at %d: %s\n", i, r ? r->body.c_str() : "no answer");
            return 1;
        }
    }

    // The screen signs in from a stored token rather than through a form, so the token has to be
    // written before `restoreSession()` is called.
    qv::FileTokenStore tokens(dir.filePath(QStringLiteral("token")));
    tokens.storeToken(token);
    qv::ServiceClient serviceClient(QUrl(service.baseUrl()), tokens);
    qv::AuthStore session(tokens);
    session.restoreSession();
    // Restoring needs a running event loop to finish, and no loop runs in this program outside
    // `waitFor`.
    if (!waitFor([&] { return session.isAuthenticated(); }, 10000)) {
        std::fprintf(stderr, "no session\n");
        return 1;
    }
    qv::CustomerDashboard screen(&session);
    screen.setActiveScreen(QStringLiteral("customers"));
    screen.resize(1280, 800);
    screen.show();
    // Gives the list up to 10 s to report the seeded count before the first timed click.
    waitFor([&] { return screen.total() == parties; }, 10000);
    const QString file = dir.filePath(QStringLiteral("export.csv"));
    // A fixed path takes the place of the save dialog, which nobody could answer offscreen and
    // which would add its own time.
    screen.setFileChoosers([&](QWidget*, const QString&) { return file; }, {});

    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        // Removed before the timer starts, so each run creates the file anew and the deletion
        // isn't measured.
        QFile::remove(file);
        QElapsedTimer timer;
        timer.start();
        screen.exportButton()->click();
        // Relies on the click having set `isWorking()` by the time it returns; otherwise the wait
        // would end at once. The error text then tells a finished export from a failed one.
        if (!waitFor([&] { return !screen.isWorking(); }, 120000) || !screen.errorText().isEmpty()) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(screen.errorText()));
            return 1;
        }
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // The median is the element at size / 2: of 5 sorted runs, index 2, the third fastest. The
    // file size is that of the last run's export.
    std::printf("export of %d parties (%lld bytes): median %.0f ms  max %.0f ms over %d runs  [%s]\n", parties,
                static_cast<long long>(QFile(file).size()), ms[ms.size() / 2], ms.back(), runs,
                database.isEmpty() ? "sqlite" : "postgres");
    return 0;
}
