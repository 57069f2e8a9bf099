// CSV export and import of the screen's parties.
#include "parties/CustomerDashboard.h"

#include "service/ApiError.h"
#include "service/CustomersApi.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace qv {

using customers::Party;

void CustomerDashboard::exportCsv()
{
    if (isWorking())
        return;
    const QString path = chooseSavePath(parties::exportFileName(m_labels, QDateTime::currentDateTimeUtc().date()));
    if (path.isEmpty())
        return;
    setWorking(true);
    setErrorText(QString());
    setInfoText(QString());
    const QString plural = m_labels.plural.toLower();
    fetchAllParties(records()->search().trimmed(), [this, path, plural](const QJsonArray& stored) {
        const QList<Party> parties = api::readRecords<Party>(stored);
        if (!writeWholeFile(path, parties::exportFile(parties)))
            return;
        setWorking(false);
        setInfoText(QStringLiteral("Exported %1 %2.").arg(parties.size()).arg(plural));
    });
}

void CustomerDashboard::fetchAllParties(const QString& search, std::function<void(const QJsonArray&)> done)
{
    // The type of the click holds for every page, whatever the screen shows meanwhile.
    const QString type = m_labels.type;
    records()->fetchAll(
        search, kExportPageSize, std::move(done), [this](const ApiError& error) { failTransfer(error.message()); },
        [type](const PagedRecords::Query& q) { return customers::listCustomers({q.page, q.pageSize, q.search, type}); });
}

void CustomerDashboard::importFrom(const QString& path, bool skipImported)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        failTransfer(QStringLiteral("Could not read ") + QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString());
        return;
    }
    parties::ImportPlan plan = parties::planImport(file.readAll(), m_labels.type);
    if (!plan.error.isEmpty()) {
        failTransfer(plan.error);
        return;
    }
    auto run = std::make_shared<ImportRun>();
    run->bodies = std::move(plan.bodies);
    run->rows = std::move(plan.rows);
    run->path = path;
    run->labels = m_labels;
    if (!skipImported) {
        importNext(run, 0);
        return;
    }
    setInfoText(QStringLiteral("Reading the %1 already stored...").arg(m_labels.plural.toLower()));
    fetchAllParties(QString(), [this, run](const QJsonArray& stored) {
        for (const Party& party : api::readRecords<Party>(stored))
            run->stored.insert(parties::importKey(party));
        run->skipImported = true;
        importNext(run, 0);
    });
}

void CustomerDashboard::importNext(std::shared_ptr<ImportRun> run, int next)
{
    const int count = static_cast<int>(run->bodies.size());
    const auto key = [run](int row) { return parties::importKey(Party::fromJson(run->bodies.at(row))); };
    while (run->skipImported && next < count && run->stored.contains(key(next))) {
        ++run->tally.skipped;
        ++next;
    }
    if (next >= count) {
        setWorking(false);
        records()->setPage(1);
        load();
        setInfoText(QStringLiteral("Imported %1 %2.").arg(run->tally.created).arg(run->labels.plural.toLower())
                    + importing::skippedNote(run->tally.skipped));
        return;
    }
    setInfoText(QStringLiteral("Importing %1 / %2...").arg(next).arg(count));
    customers::createCustomer(run->bodies.at(next))
        .then(this,
              [this, run, next, key](const QJsonObject&) {
                  ++run->tally.created;
                  run->stored.insert(key(next));
                  importNext(run, next + 1);
              })
        .onFailed(this, [this, run, next](const ApiError& error) {
            // The rows before this one stay created: the list shows them, and the same file can go
            // again without them.
            setErrorAfterLoad(importing::stoppedMessage(run->rows.at(next), error.message(), run->tally, run->labels.type,
                                                        run->labels.plural.toLower()));
            setWorking(false);
            setInfoText(QString());
            setResumePath(run->path);
            records()->setPage(1);
            load();
        });
}

} // namespace qv
