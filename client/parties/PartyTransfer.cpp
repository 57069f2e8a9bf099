// CSV export and import of the screen's parties.
#include "parties/CustomerDashboard.h"

#include "service/CustomersApi.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>

namespace qv {

void CustomerDashboard::exportCsv()
{
    if (m_working)
        return;
    const QString name = parties::exportFileName(m_labels, QDateTime::currentDateTimeUtc().date());
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString path = m_chooseSave(this, QDir(folder).filePath(name));
    if (path.isEmpty())
        return;
    setWorking(true);
    setErrorText(QString());
    setInfoText(QString());
    const QString plural = m_labels.plural.toLower();
    fetchAllParties(m_searchText.trimmed(), [this, path, plural](const QJsonArray& parties) { writeExport(path, parties, plural); });
}

void CustomerDashboard::fetchAllParties(const QString& search, std::function<void(const QJsonArray&)> done)
{
    // The search and type of the click hold for every page, whatever the screen shows meanwhile.
    const customers::ListQuery first{1, kExportPageSize, search, m_labels.type};
    customers::listCustomers(first)
        .then(this,
              [this, first, done](const QJsonObject& answer) {
                  const int lastPage = answer.value(QLatin1String("pagination")).toObject().value(QLatin1String("totalPages")).toInt();
                  fetchExportPage(first, lastPage, answer.value(QLatin1String("customers")).toArray(), done);
              })
        .onFailed(this, [this](const ApiError& error) { failTransfer(error); });
}

void CustomerDashboard::fetchExportPage(customers::ListQuery query, int lastPage, QJsonArray collected,
                                        std::function<void(const QJsonArray&)> done)
{
    ++query.page;
    if (query.page > lastPage) {
        done(collected);
        return;
    }
    customers::listCustomers(query)
        .then(this,
              [this, query, lastPage, collected, done](const QJsonObject& answer) mutable {
                  for (const QJsonValue& party : answer.value(QLatin1String("customers")).toArray())
                      collected.append(party);
                  fetchExportPage(query, lastPage, std::move(collected), done);
              })
        .onFailed(this, [this](const ApiError& error) { failTransfer(error); });
}

void CustomerDashboard::writeExport(const QString& path, const QJsonArray& parties, const QString& plural)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(parties::exportFile(parties)) < 0 || !file.commit()) {
        failTransfer(ApiError(QStringLiteral("Could not save ") + QDir::toNativeSeparators(path) + QStringLiteral(": ")
                              + file.errorString()));
        return;
    }
    setWorking(false);
    setInfoText(QStringLiteral("Exported %1 %2.").arg(parties.size()).arg(plural));
}

void CustomerDashboard::importCsv()
{
    if (m_working)
        return;
    const QString path = m_chooseOpen(this);
    if (!path.isEmpty())
        startImport(path, false);
}

void CustomerDashboard::resumeImport()
{
    if (!m_working && !m_resumePath.isEmpty())
        startImport(m_resumePath, true);
}

void CustomerDashboard::startImport(QString path, bool skipImported)
{
    setResumePath(QString());
    setWorking(true);
    setErrorText(QString());
    setInfoText(QString());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        failTransfer(ApiError(QStringLiteral("Could not read ") + QDir::toNativeSeparators(path) + QStringLiteral(": ")
                              + file.errorString()));
        return;
    }
    parties::ImportPlan plan = parties::planImport(file.readAll(), m_labels.type);
    if (!plan.error.isEmpty()) {
        failTransfer(ApiError(plan.error));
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
        for (const QJsonValue& party : stored)
            run->stored.insert(parties::importKey(party.toObject()));
        run->skipImported = true;
        importNext(run, 0);
    });
}

void CustomerDashboard::importNext(std::shared_ptr<ImportRun> run, int next)
{
    const int count = static_cast<int>(run->bodies.size());
    while (run->skipImported && next < count && run->stored.contains(parties::importKey(run->bodies.at(next)))) {
        ++run->tally.skipped;
        ++next;
    }
    if (next >= count) {
        setWorking(false);
        m_page = 1;
        load();
        setInfoText(QStringLiteral("Imported %1 %2.").arg(run->tally.created).arg(run->labels.plural.toLower())
                    + importing::skippedNote(run->tally.skipped));
        return;
    }
    setInfoText(QStringLiteral("Importing %1 / %2...").arg(next).arg(count));
    customers::createCustomer(run->bodies.at(next))
        .then(this,
              [this, run, next](const QJsonObject&) {
                  ++run->tally.created;
                  run->stored.insert(parties::importKey(run->bodies.at(next)));
                  importNext(run, next + 1);
              })
        .onFailed(this, [this, run, next](const ApiError& error) {
            // The rows before this one stay created: the list shows them, and the same file can go
            // again without them.
            m_errorAfterLoad = importing::stoppedMessage(run->rows.at(next), error.message(), run->tally, run->labels.type,
                                                         run->labels.plural.toLower());
            setWorking(false);
            setInfoText(QString());
            setResumePath(run->path);
            m_page = 1;
            load();
        });
}

void CustomerDashboard::failTransfer(const ApiError& error)
{
    setWorking(false);
    setInfoText(QString());
    setErrorText(error.message());
}

} // namespace qv
