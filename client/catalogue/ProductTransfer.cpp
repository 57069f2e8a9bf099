// CSV export of the items matching the search, and import from CSV, XLSX or XLS files.
#include "catalogue/ItemImport.h"
#include "catalogue/ProductsDashboard.h"

#include <QDateTime>
#include <QDir>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>

namespace qv {

// Starts a chain: this fetches page 1, fetchExportPage adds the later pages one by one, and
// writeExport saves the whole list. The working state is set only after a path is chosen, so
// cancelling the dialog leaves the screen and its messages as they were.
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
    const items::ListQuery first{1, kExportPageSize, m_searchText.trimmed()};
    items::listItems(first)
        .then(this,
              [this, first, path](const QJsonObject& answer) {
                  // Without a page count this is 0, and the export then holds just the first page.
                  const int lastPage = answer.value(QLatin1String("pagination")).toObject().value(QLatin1String("totalPages")).toInt();
                  fetchExportPage(first, lastPage, answer.value(QLatin1String("items")).toArray(), path);
              })
        .onFailed(this, [this](const ApiError& error) { failTransfer(error.message()); });
}

// Steps to the next page before asking, so the query passed in is the one already fetched. With 3
// pages it loads 2 and 3, then page 4 is past the end and the file is written. The last page stays
// as the first answer gave it, even if items are added meanwhile.
void ProductsDashboard::fetchExportPage(items::ListQuery query, int lastPage, QJsonArray collected, const QString& path)
{
    ++query.page;
    if (query.page > lastPage) {
        writeExport(path, collected);
        return;
    }
    items::listItems(query)
        .then(this,
              [this, query, lastPage, collected, path](const QJsonObject& answer) mutable {
                  for (const QJsonValue& item : answer.value(QLatin1String("items")).toArray())
                      collected.append(item);
                  fetchExportPage(query, lastPage, std::move(collected), path);
              })
        .onFailed(this, [this](const ApiError& error) { failTransfer(error.message()); });
}

void ProductsDashboard::writeExport(const QString& path, const QJsonArray& rows)
{
    QList<QJsonObject> list;
    for (const QJsonValue& row : rows)
        list << row.toObject();
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed export
    // leaves an existing file of that name intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(catalogue::itemExportFile(list)) < 0 || !file.commit()) {
        failTransfer(QStringLiteral("Could not save ") + QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString());
        return;
    }
    setWorking(false);
    setInfoText(catalogue::exportMessage(int(list.size())));
}

// The file is read and turned into a plan before the first item is created, so an error found in
// either step stops the import with nothing sent.
void ProductsDashboard::importFile()
{
    if (m_working)
        return;
    const QString path = m_chooseOpen(this);
    if (path.isEmpty())
        return;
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
    // Shared because the run outlasts this function: the callback of each created item holds it
    // until the next row starts.
    auto run = std::make_shared<ImportRun>();
    run->items = std::move(plan.items);
    run->shown.start();
    importNext(run, 0);
}

// Creates one item at a time and calls itself when the answer arrives, so next is both the index
// of the current row and the number of items already created. An empty plan goes straight to the
// closing message.
void ProductsDashboard::importNext(std::shared_ptr<ImportRun> run, int next)
{
    const int count = int(run->items.size());
    if (next >= count) {
        setWorking(false);
        m_page = 1;
        load();
        setInfoText(catalogue::importMessage(count, run->generated));
        return;
    }
    // Progress at most every tenth of a second: a line laid out per row would cost more than the row.
    if (next == 0 || run->shown.elapsed() >= 100) {
        // Row 0 gets here although the timer has just started, so the progress line appears at
        // once.
        setInfoText(QStringLiteral("Importing %1 / %2...").arg(next).arg(count));
        run->shown.restart();
    }
    const catalogue::ImportItem& item = run->items.at(next);
    // Of three rows the first two are sent as MoreFollow and the last as Single; an import of one
    // row is Single from the start.
    items::createItem(item.body, next + 1 < count ? items::CreateRun::MoreFollow : items::CreateRun::Single)
        .then(this,
              [this, run, next](const QJsonObject&) {
                  // Counted after the item is created, so the closing message leaves out a barcode
                  // whose row failed.
                  if (run->items.at(next).generatedBarcode)
                      ++run->generated;
                  importNext(run, next + 1);
              })
        .onFailed(this, [this, next](const ApiError& error) {
            // A failure at index 3 reports 3 items created. They stay, as nothing here takes them
            // back, and the rows after the failed one are not sent.
            failTransfer(error.message() + QStringLiteral(" Import stopped; %1 %2 created before this row.")
                                               .arg(next)
                                               .arg(next == 1 ? QStringLiteral("item") : QStringLiteral("items")));
        });
}

// The common end of a failed export or import. The info line is cleared because it may still show
// the progress of the import that just stopped.
void ProductsDashboard::failTransfer(const QString& message)
{
    setWorking(false);
    setInfoText(QString());
    setErrorText(message);
}

} // namespace qv
