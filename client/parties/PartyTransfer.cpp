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

// Asks for a target file, then fetches the parties page by page and hands the full list to
// writeExport. m_working is shared with the import, so a click during either one is ignored.
// Cancelling the file choice returns before the flag is set.
void CustomerDashboard::exportCsv()
{
    if (m_working)
        return;
    const QString name = parties::exportFileName(m_labels, QDateTime::currentDateTimeUtc().date());
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString path = m_chooseSave(this, QDir(folder).filePath(name));
    if (path.isEmpty())
        return;
    // The work goes on in callbacks after this method returns; writeExport clears the flag on
    // success and failTransfer on an error.
    setWorking(true);
    setErrorText(QString());
    setInfoText(QString());
    const QString plural = m_labels.plural.toLower();
    fetchAllParties([this, path, plural](const QJsonArray& parties) { writeExport(path, parties, plural); });
}

// Requests page 1, whose answer also tells how many pages there are, and leaves the rest to
// fetchExportPage. A missing totalPages reads as 0, and page 1 alone is then passed to done.
void CustomerDashboard::fetchAllParties(std::function<void(const QJsonArray&)> done)
{
    // The search and type of the click hold for every page, whatever the screen shows meanwhile.
    const customers::ListQuery first{1, kExportPageSize, m_searchText.trimmed(), m_labels.type};
    customers::listCustomers(first)
        .then(this,
              [this, first, done](const QJsonObject& answer) {
                  const int lastPage = answer.value(QLatin1String("pagination")).toObject().value(QLatin1String("totalPages")).toInt();
                  fetchExportPage(first, lastPage, answer.value(QLatin1String("customers")).toArray(), done);
              })
        .onFailed(this, [this](const ApiError& error) { failTransfer(error); });
}

// Fetches the pages after query.page one at a time by calling itself from each answer, which keeps
// the parties in page order. With lastPage 3 the first call asks for page 2, the next for page 3,
// and the third sees 4 > 3 and calls done.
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
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed save
    // leaves an existing file as it was. The chain stops at the first failing step.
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
    if (path.isEmpty())
        return;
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
    // The callbacks share ownership of the run, which keeps it alive between requests; its copy of
    // the labels keeps the messages matching what is being imported.
    auto run = std::make_shared<ImportRun>();
    run->bodies = std::move(plan.bodies);
    run->labels = m_labels;
    importNext(run, 0);
}

// Creates the body at next and moves on after its answer, so one request is open at a time and
// next equals the number already created. With no bodies it finishes at once and reports 0.
void CustomerDashboard::importNext(std::shared_ptr<ImportRun> run, int next)
{
    const int count = static_cast<int>(run->bodies.size());
    if (next >= count) {
        setWorking(false);
        m_page = 1;
        load();
        setInfoText(QStringLiteral("Imported %1 %2.").arg(count).arg(run->labels.plural.toLower()));
        return;
    }
    setInfoText(QStringLiteral("Importing %1 / %2...").arg(next).arg(count));
    customers::createCustomer(run->bodies.at(next))
        .then(this, [this, run, next](const QJsonObject&) { importNext(run, next + 1); })
        .onFailed(this, [this, run, next](const ApiError& error) {
            // Bodies 0 to next - 1 exist by now and are not undone: a failure at index 1 reports
            // "1 customer created", at index 2 "2 customers created".
            const QString what = next == 1 ? run->labels.type : run->labels.plural.toLower();
            failTransfer(ApiError(error.message()
                                  + QStringLiteral(" Import stopped; %1 %2 created before this row.").arg(next).arg(what)));
        });
}

// Common end for a failed export or import: the error replaces progress text such as "Importing 1
// / 3...".
void CustomerDashboard::failTransfer(const ApiError& error)
{
    setWorking(false);
    setInfoText(QString());
    setErrorText(error.message());
}

} // namespace qv
