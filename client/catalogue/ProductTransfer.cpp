// CSV export of the items matching the search, and import from CSV, XLSX or XLS files.
#include "catalogue/ItemImport.h"
#include "catalogue/ProductsDashboard.h"
#include "common/ImportRun.h"

#include <QDateTime>
#include <QDir>
#include <QPushButton>

namespace qv {

void ProductsDashboard::exportCsv()
{
    if (isWorking())
        return;
    const QString path = chooseSavePath(catalogue::itemExportFileName(QDateTime::currentDateTimeUtc().date()));
    if (path.isEmpty())
        return;
    setWorking(true);
    setErrorText(QString());
    setInfoText(QString());
    // The search of the click holds for every page; the category filter does not apply.
    fetchAllItems(records()->search().trimmed(), [this, path](const QJsonArray& rows) {
        QList<QJsonObject> list;
        for (const items::Item& item : api::readRecords<items::Item>(rows))
            list << item.toJson();
        if (!writeWholeFile(path, catalogue::itemExportFile(list)))
            return;
        setWorking(false);
        setInfoText(catalogue::exportMessage(int(list.size())));
    });
}

void ProductsDashboard::fetchAllItems(const QString& search, std::function<void(const QJsonArray&)> done)
{
    records()->fetchAll(search, kExportPageSize, std::move(done), [this](const ApiError& error) { failTransfer(error.message()); });
}

void ProductsDashboard::importFrom(const QString& path, bool skipImported)
{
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
        for (const items::Item& item : api::readRecords<items::Item>(stored))
            codes.add(item.toJson());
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

// Creates follow each other on one pipelined connection, up to kInFlight ahead of their answers, so
// that the service moves on to the next row while the program reads the answer to the one before,
// and a moment's wait for the processor on either side does not leave the service idle: one at a
// time, the program's share of each row would cost as much as the service's. The service takes a
// connection's requests in order, so rows take effect in order, and an import still stops at the
// first refused row: a row sent after it that the service created is removed again. The last
// create, the one that flushes, goes out alone once all the others are in.
void ProductsDashboard::importNext(std::shared_ptr<ImportRun> run)
{
    constexpr int kInFlight = 16;
    const int count = int(run->items.size());
    while (run->failed < 0 && run->sent < count && run->sent - run->done < kInFlight
           && (run->sent + 1 < count || run->done == count - 1)) {
        const int row = run->sent++;
        QJsonObject body = run->items.at(row).body;
        body.insert(QStringLiteral("stockNote"), QStringLiteral("Import")); // names the opening stock in the ledger
        items::createItem(body, row + 1 < count ? items::CreateRun::MoreFollow : items::CreateRun::Single)
            .then(this,
                  [this, run, row](const QJsonObject& answer) {
                      const qint64 id = items::readItem(answer).id;
                      run->created[row] = id > 0 ? id : -1;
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
            records()->setPage(1);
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
    setErrorAfterLoad(message);
    setWorking(false);
    setInfoText(QString());
    setResumePath(run->path);
    records()->setPage(1);
    load();
}

} // namespace qv
