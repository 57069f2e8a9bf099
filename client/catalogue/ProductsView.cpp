// What the products screen shows: the list and its notes, counts, stock figures, the row menu.
#include "catalogue/ProductText.h"
#include "catalogue/ProductsDashboard.h"

#include "common/MetricCard.h"
#include "common/SideDrawer.h"
#include "format/Format.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qv {

void ProductsDashboard::selectTab(int index)
{
    // "Categories" and "Brands" open their master list and leave the selected tab as it is.
    if (index == 1 || index == 2) {
        openMasters(index == 1 ? QStringLiteral("categories") : QStringLiteral("brands"),
                    index == 1 ? QStringLiteral("Categories") : QStringLiteral("Brands"));
        return;
    }
    m_tab = index;
    for (int i = 0; i < m_tabs.size(); ++i) {
        m_tabs[i]->setProperty("active", i == index);
        m_tabs[i]->style()->unpolish(m_tabs[i]);
        m_tabs[i]->style()->polish(m_tabs[i]);
    }
}

void ProductsDashboard::load()
{
    setErrorText(QString());
    setInfoText(QString());
    m_loading = true;
    // The rows on screen stay until the answer comes, so that typing does not make the list jump.
    if (m_rowWidgets.isEmpty())
        showNote();
    m_latest.run(
        this, items::listItems({m_page, kPageSize, m_searchText.trimmed()}),
        [this](const QJsonObject& answer) {
            m_loading = false;
            m_loadFailed = false;
            const QJsonObject paging = answer.value(QLatin1String("pagination")).toObject();
            m_rows = answer.value(QLatin1String("items")).toArray();
            m_total = paging.value(QLatin1String("total")).toInt();
            m_totalPages = std::max(1, paging.value(QLatin1String("totalPages")).toInt());
            showRows();
            if (std::exchange(m_busyUntilLoad, false))
                setBusy(false);
            if (!m_errorAfterLoad.isEmpty())
                setErrorText(std::exchange(m_errorAfterLoad, QString()));
        },
        [this](const ApiError& error) {
            m_loading = false;
            m_loadFailed = true;
            m_rows = {};
            m_total = 0;
            m_totalPages = 1;
            showRows();
            if (std::exchange(m_busyUntilLoad, false))
                setBusy(false);
            const QString earlier = std::exchange(m_errorAfterLoad, QString());
            setErrorText(earlier.isEmpty() ? error.message() : earlier + QLatin1Char(' ') + error.message());
        });
}

QJsonArray ProductsDashboard::visibleRows() const
{
    return m_view == View::Stock ? catalogue::rowsInCategory(m_rows, m_categoryFilter) : m_rows;
}

std::optional<QJsonObject> ProductsDashboard::rowById(qint64 id) const
{
    for (const QJsonValue& row : m_rows)
        if (row.toObject().value(QLatin1String("id")).toInteger() == id)
            return row.toObject();
    return std::nullopt;
}

void ProductsDashboard::showRows()
{
    closeMenu();
    qDeleteAll(m_rowWidgets);
    m_rowWidgets.clear();
    const QJsonArray rows = visibleRows();
    for (int i = 0; i < rows.size(); ++i) {
        const QJsonObject item = rows.at(i).toObject();
        const qint64 id = item.value(QLatin1String("id")).toInteger();
        auto* row = new ProductRow(item, m_view, i, m_listCard);
        const bool stock = m_view == View::Stock;
        connect(row, &ProductRow::firstClicked, this, [this, id, stock] { stock ? stockChange(id, true) : openEdit(id); });
        connect(row, &ProductRow::secondClicked, this, [this, id, stock] { stock ? stockChange(id, false) : openClone(id); });
        connect(row, &ProductRow::menuRequested, this, [this, id] { toggleMenu(id); });
        row->setBusy(m_busy);
        m_rowsLayout->addWidget(row);
        row->show();
        m_rowWidgets << row;
    }
    showNote();
    showCounts();
    showFigures();
    showCategories();
}

void ProductsDashboard::showNote()
{
    const bool stock = m_view == View::Stock;
    QString note;
    if (m_loading && m_rowWidgets.isEmpty())
        note = stock ? QStringLiteral("Loading inventory...") : QStringLiteral("Loading items...");
    else if (m_rowWidgets.isEmpty() && !m_loadFailed) // a failed load is no proof of an empty list
        note = stock ? QStringLiteral("No inventory items found yet.") : QStringLiteral("No items found yet.");
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
}

QString ProductsDashboard::listNote() const { return m_note->isVisible() ? m_note->text() : QString(); }

void ProductsDashboard::showCounts()
{
    const QString count = m_loadFailed ? QStringLiteral("–") : QString::number(m_total);
    m_tabs[0]->setText(QStringLiteral("Items ") + count);
    m_summary->setText(QStringLiteral("Items ") + count);
    m_pager->setPage(m_page, m_totalPages);
}

void ProductsDashboard::showFigures()
{
    const catalogue::StockSummary s = catalogue::stockSummary(m_rows);
    m_figures[0]->setValue(catalogue::countFigure(s.lowCount, s.lowQuantity));
    m_figures[1]->setValue(catalogue::countFigure(s.positiveCount, s.positiveQuantity));
    m_figures[2]->setValue(formatRupees(s.saleValue));
    m_figures[3]->setValue(formatRupees(s.purchaseValue));
}

void ProductsDashboard::showCategories()
{
    QStringList choices = catalogue::categoryChoices(m_rows);
    if (!m_categoryFilter.isEmpty() && !choices.contains(m_categoryFilter))
        choices << m_categoryFilter; // the filter in force stays shown
    m_categoryBox->clear();
    m_categoryBox->addItem(QStringLiteral("Select Category"), QString());
    for (const QString& c : std::as_const(choices))
        m_categoryBox->addItem(c, c);
    m_categoryBox->setCurrentIndex(std::max(0, m_categoryBox->findData(m_categoryFilter)));
}

void ProductsDashboard::setCategoryFilter(const QString& category)
{
    if (category == m_categoryFilter)
        return;
    m_categoryFilter = category;
    if (m_page != 1) {
        m_page = 1;
        load();
    } else {
        showRows();
    }
}

void ProductsDashboard::goToPage(int page)
{
    const int target = std::clamp(page, 1, std::max(1, m_totalPages));
    if (target == m_page)
        return;
    m_page = target;
    showCounts();
    load();
}

QString ProductsDashboard::errorText() const { return m_error->text(); }
QString ProductsDashboard::infoText() const { return m_info->text(); }

void ProductsDashboard::setErrorText(const QString& text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

void ProductsDashboard::setInfoText(const QString& text)
{
    m_info->setText(text);
    m_info->setVisible(!text.isEmpty());
}

void ProductsDashboard::setResumePath(const QString& path)
{
    m_resumePath = path;
    m_skipImported->setVisible(!path.isEmpty() && !m_working);
}

void ProductsDashboard::setWorking(bool working)
{
    m_working = working;
    m_skipImported->setVisible(!m_resumePath.isEmpty() && !working);
    m_import->setText(working ? QStringLiteral("Working...") : QStringLiteral("Import Excel/CSV"));
    m_import->setEnabled(!working);
    m_export->setEnabled(!working);
}

void ProductsDashboard::setBusy(bool busy)
{
    m_busy = busy;
    m_drawer->setSaving(busy && m_drawer->isOpen());
    m_bulkIn->setEnabled(!busy);
    m_bulkOut->setEnabled(!busy);
    for (ProductRow* row : std::as_const(m_rowWidgets))
        row->setBusy(busy);
}

void ProductsDashboard::toggleMenu(qint64 id)
{
    const bool wasOpen = m_menuId && *m_menuId == id;
    closeMenu();
    if (wasOpen)
        return;
    for (ProductRow* row : std::as_const(m_rowWidgets)) {
        if (row->item().value(QLatin1String("id")).toInteger() == id) {
            m_menuId = id;
            row->setMenuOpen(true);
            row->raise();
            placeMenu();
            m_menu->openAt(row->menuButton());
        }
    }
}

void ProductsDashboard::placeMenu()
{
    const bool deleting = m_deleting && m_menuId && *m_deleting == *m_menuId;
    m_menuDelete->setText(deleting ? QStringLiteral("Deleting...") : QStringLiteral("Delete"));
    m_menuDelete->setEnabled(!deleting);
    m_menu->place();
}

void ProductsDashboard::closeMenu()
{
    m_menuId.reset();
    m_menu->dismiss();
    for (ProductRow* row : std::as_const(m_rowWidgets))
        row->setMenuOpen(false);
}

} // namespace qv
