// CSV export of the items matching the search, and import from CSV, XLSX or XLS files.
#include "catalogue/ItemImport.h"
#include "catalogue/ProductsDashboard.h"
#include "common/ImportRun.h"

#include <QDateTime>
#include <QDir>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>

namespace qv {

void ProductsDashboard::exportCsv()
{
    if (m_working)
        return;
    const QString name = catalogue::itemExportFileName(QDateTime::currentDateTimeUtc().date());
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString path = m_chooseSave(this, QDir(folder).filePath(name));
    if (path.isEmpty())
        return;
    setWorking(true);
    setErrorText(QString());
    setInfoText(QString());
    // The search of the click holds for every page; the category filter does not apply.
    fetchAllItems(m_searchText.trimmed(), [this, path](const QJsonArray& rows) { writeExport(path, rows); });
}

void ProductsDashboard::fetchAllItems(const QString& search, std::function<void(const QJsonArray&)> done)
{
    const items::ListQuery first{1, kExportPageSize, search};
    items::listItems(first)
        .then(this,
              [this, first, done](const QJsonObject& answer) {
                  const int lastPage = answer.value(QLatin1String("pagination")).toObject().value(QLatin1String("totalPages")).toInt();
                  fetchItemsPage(first, lastPage, answer.value(QLatin1String("items")).toArray(), done);
              })
        .onFailed(this, [this](const ApiError& error) { failTransfer(error.message()); });
}

void ProductsDashboard::fetchItemsPage(items::ListQuery query, int lastPage, QJsonArray collected, std::function<void(const QJsonArray&)> done)
{
    ++query.page;
    if (query.page > lastPage) {
        done(collected);
        return;
    }
    items::listItems(query)
        .then(this,
              [this, query, lastPage, collected, done](const QJsonObject& answer) mutable {
                  for (const QJsonValue& item : answer.value(QLatin1String("items")).toArray())
                      collected.append(item);
                  fetchItemsPage(query, lastPage, std::move(collected), done);
              })
        .onFailed(this, [this](const ApiError& error) { failTransfer(error.message()); });
}

void ProductsDashboard::writeExport(const QString& path, const QJsonArray& rows)
{
    QList<QJsonObject> list;
    for (const QJsonValue& row : rows)
        list << row.toObject();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(catalogue::itemExportFile(list)) < 0 || !file.commit()) {
        failTransfer(QStringLiteral("Could not save ") + QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString());
        return;
    }
    setWorking(false);
    setInfoText(catalogue::exportMessage(int(list.size())));
}

void ProductsDashboard::importFile()
{
    if (m_working)
        return;
    const QString path = m_chooseOpen(this);
    if (!path.isEmpty())
        startImport(path, false);
}

void ProductsDashboard::resumeImport()
{
    if (!m_working && !m_resumePath.isEmpty())
        startImport(m_resumePath, true);
}

void ProductsDashboard::startImport(QString path, bool skipImported)
{
    setResumePath(QString());
    setWorking(true);
    setErrorText(QString());
    setInfoText(QString());
    const catalogue::ImportRows read = catalogue::readImportRows(path);
    if (!read.error.isEmpty()) {
        failTransfer(read.error);
        return;
    }
    catalogue::ImportPlan plan = catalogue::importItems(read.rows);
    if (!plan.error.isEmpty()) {
        failTransfer(plan.error);
        return;
    }
    auto run = std::make_shared<ImportRun>();
    run->items = std::move(plan.items);
    run->path = path;
    if (!skipImported) {
        beginImport(run);
        return;
    }
    // The codes already stored decide which rows were imported before; a row repeating an earlier
    // row's code is one of them too.
    setInfoText(QStringLiteral("Reading the items already stored..."));
    fetchAllItems(QString(), [this, run](const QJsonArray& stored) {
        catalogue::StoredCodes codes;
        for (const QJsonValue& item : stored)
            codes.add(item.toObject());
        QList<catalogue::ImportItem> rest;
        for (const catalogue::ImportItem& item : std::as_const(run->items)) {
            if (codes.holds(item)) {
                ++run->skipped;
                continue;
            }
            codes.add(item.body);
            rest << item;
        }
        run->items = std::move(rest);
        beginImport(run);
    });
}

void ProductsDashboard::beginImport(std::shared_ptr<ImportRun> run)
{
    run->created = QList<qint64>(run->items.size(), 0);
    run->shown.start();
    if (run->items.isEmpty()) {
        importAnswered(run);
        return;
    }
    importNext(run);
}

// Creates go out two at a time on one pipelined connection, so that the service works on one row
// while the program reads the answer to the one before: one at a time, the program's share of each
// row would cost as much as the service's. Rows still take effect in order, and an import still
// stops at the first refused row: a row sent after it that the service created is removed again.
// The last create, the one that flushes, goes out alone once all the others are in.
void ProductsDashboard::importNext(std::shared_ptr<ImportRun> run)
{
    constexpr int kInFlight = 2;
    const int count = int(run->items.size());
    while (run->failed < 0 && run->sent < count && run->sent - run->done < kInFlight
           && (run->sent + 1 < count || run->done == count - 1)) {
        const int row = run->sent++;
        QJsonObject body = run->items.at(row).body;
        body.insert(QStringLiteral("stockNote"), QStringLiteral("Import")); // names the opening stock in the ledger
        items::createItem(body, row + 1 < count ? items::CreateRun::MoreFollow : items::CreateRun::Single)
            .then(this,
                  [this, run, row](const QJsonObject& answer) {
                      run->created[row] = answer.value(QLatin1String("item")).toObject().value(QLatin1String("id")).toInteger(-1);
                      if (run->created[row] == 0)
                          run->created[row] = -1;
                      importAnswered(run);
                  })
            .onFailed(this, [this, run, row](const ApiError& error) {
                run->created[row] = -1;
                if (run->failed < 0 || row < run->failed) {
                    run->failed = row;
                    run->failure = error.message();
                }
                importAnswered(run);
            });
    }
}

void ProductsDashboard::importAnswered(std::shared_ptr<ImportRun> run)
{
    const int count = int(run->items.size());
    while (run->done < run->sent && run->created.at(run->done) > 0) {
        if (run->items.at(run->done).generatedBarcode)
            ++run->generated;
        ++run->done;
    }
    if (run->failed < 0 && run->done < run->sent && run->created.at(run->done) < 0) {
        run->failed = run->done; // answered without an id
        run->failure = QStringLiteral("The service did not say which item it created.");
    }
    if (run->failed < 0) {
        if (run->done == count) {
            setWorking(false);
            m_page = 1;
            load();
            setInfoText(catalogue::importMessage(count, run->generated, run->skipped));
            return;
        }
        // Progress at most every tenth of a second: a line laid out per row would cost more than the row.
        if (run->shown.elapsed() >= 100) {
            setInfoText(QStringLiteral("Importing %1 / %2...").arg(run->done).arg(count));
            run->shown.restart();
        }
        importNext(run);
        return;
    }
    for (int row = run->done; row < run->sent; ++row) {
        if (run->created.at(row) == 0)
            return; // an answer is still on its way
    }
    const int before = run->failed;
    const QString message = importing::stoppedMessage(run->items.at(before).row, run->failure, {before, run->skipped}, QStringLiteral("item"),
                                                      QStringLiteral("items"));
    QList<qint64> after;
    for (int row = before + 1; row < run->sent; ++row) {
        if (run->created.at(row) > 0)
            after << run->created.at(row);
    }
    if (after.isEmpty()) {
        stopImport(run, message);
        return;
    }
    auto left = std::make_shared<int>(int(after.size()));
    auto kept = std::make_shared<int>(0);
    for (const qint64 id : after) {
        auto settle = [this, run, left, kept, message](bool removed) {
            if (!removed)
                ++*kept;
            if (--*left == 0)
                stopImport(run, *kept == 0 ? message
                                           : message + QStringLiteral(" %1 later %2 could not be removed.")
                                                           .arg(*kept)
                                                           .arg(*kept == 1 ? QStringLiteral("item") : QStringLiteral("items")));
        };
        items::deleteItem(id).then(this, [settle](const QJsonObject&) { settle(true); }).onFailed(this, [settle](const ApiError&) {
            settle(false);
        });
    }
}

// The rows before the stop stay created: the list shows them, and the same file can go again
// without them.
void ProductsDashboard::stopImport(std::shared_ptr<ImportRun> run, const QString& message)
{
    m_errorAfterLoad = message;
    setWorking(false);
    setInfoText(QString());
    setResumePath(run->path);
    m_page = 1;
    load();
}

void ProductsDashboard::failTransfer(const QString& message)
{
    setWorking(false);
    setInfoText(QString());
    setErrorText(message);
}

} // namespace qv
