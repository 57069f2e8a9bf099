#include "parties/CustomerDashboard.h"

#include "common/Card.h"
#include "common/Pager.h"
#include "common/RowMenu.h"
#include "common/SideDrawer.h"
#include "common/Styled.h"
#include "parties/PartyForm.h"
#include "parties/PartyRow.h"
#include "payments/PartyDues.h"
#include "service/CustomersApi.h"
#include "shell/WorkspaceShell.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

CustomerDashboard::CustomerDashboard(const ViewContext& context, QWidget* parent)
    : WorkspaceView(context.auth, parent)
{
    m_chooseSave = [](QWidget* p, const QString& proposed) {
        return QFileDialog::getSaveFileName(p, QStringLiteral("Export CSV"), proposed, QStringLiteral("CSV files (*.csv)"));
    };
    m_chooseOpen = [](QWidget* p) {
        return QFileDialog::getOpenFileName(p, QStringLiteral("Import CSV"), QString(),
                                            QStringLiteral("CSV files (*.csv);;All files (*)"));
    };
    frame()->setContent(buildPage());
    buildDrawer();
    buildMenu();
    connect(this, &ScreenView::inputsChanged, this, &CustomerDashboard::applyScreenKey);
    applyScreenKey();
}

CustomerDashboard::~CustomerDashboard() = default;

void CustomerDashboard::setFileChoosers(SaveChooser save, OpenChooser open)
{
    m_chooseSave = std::move(save);
    m_chooseOpen = std::move(open);
}

QWidget* CustomerDashboard::buildPage()
{
    auto* page = new QWidget;
    auto* column = pageColumn(page, 16);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    auto* dot = new QLabel(page);
    dot->setFixedSize(10, 10);
    dot->setStyleSheet(QStringLiteral("background: #4F46E5; border-radius: 5px;"));
    titleRow->addWidget(dot, 0, Qt::AlignVCenter);
    m_title = roleLabel(QString(), "heading", page);
    titleRow->addWidget(m_title, 1);
    column->addLayout(titleRow);

    auto* tabBar = new QFrame(page);
    tabBar->setProperty("role", "tabBar");
    auto* tabs = new QHBoxLayout(tabBar);
    tabs->setContentsMargins(4, 4, 4, 4);
    tabs->setSpacing(4);
    for (int i = 0; i < 3; ++i) {
        auto* tab = new QPushButton(tabBar);
        tab->setProperty("variant", "tab");
        connect(tab, &QPushButton::clicked, this, [this, i] { selectTab(i); });
        tabs->addWidget(tab);
        m_tabs << tab;
    }
    m_tabs[1]->setText(QStringLiteral("Groups"));
    m_tabs[2]->setText(QStringLiteral("Deleted"));
    tabs->addStretch(1);
    column->addWidget(tabBar);
    selectTab(0);

    column->addWidget(buildTools(page));
    column->addWidget(buildListCard(page));
    column->addWidget(buildFooter(page));
    column->addStretch(1);
    return page;
}

QWidget* CustomerDashboard::buildTools(QWidget* page)
{
    auto* tools = new QWidget(page);
    auto* h = new QHBoxLayout(tools);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    m_search = new QLineEdit(tools);
    m_search->setObjectName(QStringLiteral("partySearch"));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_searchText = text;
        m_page = 1;
        load();
    });
    h->addWidget(m_search, 1);
    m_import = new QPushButton(QStringLiteral("Import CSV"), tools);
    connect(m_import, &QPushButton::clicked, this, &CustomerDashboard::importCsv);
    h->addWidget(m_import);
    m_export = new QPushButton(QStringLiteral("Export CSV"), tools);
    connect(m_export, &QPushButton::clicked, this, &CustomerDashboard::exportCsv);
    h->addWidget(m_export);
    m_create = new QPushButton(tools);
    m_create->setProperty("variant", "primary");
    connect(m_create, &QPushButton::clicked, this, &CustomerDashboard::openNew);
    h->addWidget(m_create);
    return tools;
}

QWidget* CustomerDashboard::buildListCard(QWidget* page)
{
    auto* card = new Card(page);
    m_listCard = card;
    card->body()->setContentsMargins(0, 12, 0, 8);
    card->body()->setSpacing(0);
    auto* header = new QWidget(card);
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(16, 4, 16, 10);
    QList<QLabel*> heads;
    for (const char* text : {"Name", "Contact Info", "Closing Balance", ""}) {
        heads << roleLabel(QLatin1String(text), "muted", header);
        heads.last()->setStyleSheet(QStringLiteral("font-weight: 600;"));
    }
    PartyRow::placeCells(h, heads[0], heads[1], heads[2], heads[3]);
    card->body()->addWidget(header);
    m_error = roleLabel(QString(), "error", card);
    m_error->setObjectName(QStringLiteral("listError"));
    m_info = roleLabel(QString(), "info", card);
    m_info->setObjectName(QStringLiteral("listInfo"));
    for (QLabel* line : {m_error, m_info}) {
        line->setWordWrap(true);
        line->setContentsMargins(16, 6, 16, 6);
        line->hide();
        card->body()->addWidget(line);
    }
    m_skipImported = new QPushButton(importing::kSkipImportedText, card);
    m_skipImported->setObjectName(QStringLiteral("skipImported"));
    m_skipImported->hide();
    connect(m_skipImported, &QPushButton::clicked, this, &CustomerDashboard::resumeImport);
    auto* offer = new QHBoxLayout;
    offer->setContentsMargins(16, 0, 16, 8);
    offer->addWidget(m_skipImported);
    offer->addStretch(1);
    card->body()->addLayout(offer);
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(0);
    card->body()->addLayout(m_rowsLayout);
    return card;
}

QWidget* CustomerDashboard::buildFooter(QWidget* page)
{
    auto* footer = new QWidget(page);
    auto* h = new QHBoxLayout(footer);
    h->setContentsMargins(0, 0, 0, 0);
    auto* summary = new Card(footer);
    summary->body()->setContentsMargins(16, 10, 16, 10);
    m_summary = roleLabel(QString(), nullptr, summary);
    m_summary->setStyleSheet(QStringLiteral("font-weight: 600;"));
    summary->body()->addWidget(m_summary);
    h->addWidget(summary);
    h->addStretch(1);
    m_pager = new Pager(footer);
    connect(m_pager, &Pager::previousRequested, this, [this] { goToPage(m_page - 1); });
    connect(m_pager, &Pager::nextRequested, this, [this] { goToPage(m_page + 1); });
    h->addWidget(m_pager);
    return footer;
}

void CustomerDashboard::buildDrawer()
{
    m_drawer = new SideDrawer(frame()->overlayHost());
    m_drawer->setTitle(QStringLiteral("Basic Details"));
    m_drawer->setSaveText(QStringLiteral("Save →"));
    m_form = new PartyForm;
    m_drawer->bodyLayout()->addWidget(m_form);
    m_drawer->bodyLayout()->addStretch(1);
    connect(m_drawer, &SideDrawer::saveRequested, this, &CustomerDashboard::save);
    connect(m_drawer, &SideDrawer::closed, this, [this] { m_editing.reset(); });
}

void CustomerDashboard::buildMenu()
{
    m_menu = new RowMenu(m_listCard);
    m_menuEdit = m_menu->addEntry(QStringLiteral("Edit"));
    m_menuStatement = m_menu->addEntry(QStringLiteral("Statement"));
    m_menuRemind = m_menu->addEntry(QStringLiteral("Remind on WhatsApp"));
    m_menuDelete = m_menu->addEntry(QStringLiteral("Delete"), "danger");
    connect(m_menu, &RowMenu::dismissed, this, &CustomerDashboard::closeMenu);
    auto rowOfMenu = [this] {
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_menuId && m_rows.at(i).toObject().value(QLatin1String("id")).toInteger() == *m_menuId)
                return i;
        return -1;
    };
    connect(m_menuEdit, &QPushButton::clicked, this, [this, rowOfMenu] { openEdit(rowOfMenu()); });
    connect(m_menuDelete, &QPushButton::clicked, this, [this, rowOfMenu] { askDelete(rowOfMenu()); });
    m_partyDues = new PartyDues(frame()->overlayHost(), auth(), this);
    connect(m_partyDues, &PartyDues::finished, this, [this](const QString& message, bool failed) { failed ? setErrorText(message) : setInfoText(message); });
    for (QPushButton* entry : {m_menuStatement, m_menuRemind}) {
        connect(entry, &QPushButton::clicked, this, [this, entry, rowOfMenu] {
            const int row = rowOfMenu();
            closeMenu();
            if (row < 0)
                return;
            setErrorText(QString());
            if (entry == m_menuStatement)
                m_partyDues->askStatement(m_rows.at(row).toObject());
            else
                m_partyDues->remind(m_rows.at(row).toObject());
        });
    }
}

void CustomerDashboard::applyScreenKey()
{
    const QString key = activeScreen().isEmpty() ? QStringLiteral("customers") : activeScreen();
    const bool changed = key != m_key;
    m_key = key;
    m_labels = parties::labelsFor(key);
    m_title->setText(m_labels.plural);
    m_search->setPlaceholderText(m_labels.searchHint);
    m_create->setText(m_labels.createButton);
    m_form->setLabels(m_labels);
    showCounts();
    if (changed) {
        closeMenu();
        m_page = 1;
        load();
    }
}

void CustomerDashboard::selectTab(int index)
{
    for (int i = 0; i < m_tabs.size(); ++i)
        setStyleProperty(m_tabs[i], "active", i == index);
}

void CustomerDashboard::load()
{
    setErrorText(QString());
    setInfoText(QString());
    m_loading = true;
    customers::ListQuery query{m_page, kPageSize, m_searchText.trimmed(), m_labels.type};
    m_latest.run(
        this, customers::listCustomers(query),
        [this](const QJsonObject& answer) {
            m_loading = false;
            m_loadFailed = false;
            const QJsonObject paging = answer.value(QLatin1String("pagination")).toObject();
            m_rows = answer.value(QLatin1String("customers")).toArray();
            m_total = paging.value(QLatin1String("total")).toInt();
            m_totalPages = std::max(1, paging.value(QLatin1String("totalPages")).toInt());
            showRows();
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
            const QString earlier = std::exchange(m_errorAfterLoad, QString());
            setErrorText(earlier.isEmpty() ? error.message() : earlier + QLatin1Char(' ') + error.message());
        });
}

void CustomerDashboard::showRows()
{
    closeMenu();
    qDeleteAll(m_rowWidgets);
    m_rowWidgets.clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        auto* row = new PartyRow(m_rows.at(i).toObject(), i, m_labels.noInitials, m_listCard);
        connect(row, &PartyRow::menuRequested, this, [this, i] { toggleMenu(i); });
        m_rowsLayout->addWidget(row);
        row->show();
        m_rowWidgets << row;
    }
    showCounts();
}

void CustomerDashboard::showCounts()
{
    const QString count = m_loadFailed ? QStringLiteral("–") : QString::number(m_total);
    m_tabs[0]->setText(m_labels.firstTab + QLatin1Char(' ') + count);
    m_summary->setText(m_labels.plural + QLatin1Char(' ') + count);
    m_pager->setPage(m_page, m_totalPages);
}

void CustomerDashboard::goToPage(int page)
{
    const int target = std::clamp(page, 1, std::max(1, m_totalPages));
    if (target == m_page)
        return;
    m_page = target;
    showCounts();
    load();
}

QString CustomerDashboard::errorText() const { return m_error->text(); }
QString CustomerDashboard::infoText() const { return m_info->text(); }

void CustomerDashboard::setErrorText(const QString& text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

void CustomerDashboard::setInfoText(const QString& text)
{
    m_info->setText(text);
    m_info->setVisible(!text.isEmpty());
}

void CustomerDashboard::setResumePath(const QString& path)
{
    m_resumePath = path;
    m_skipImported->setVisible(!path.isEmpty() && !m_working);
}

void CustomerDashboard::setWorking(bool working)
{
    m_working = working;
    m_skipImported->setVisible(!m_resumePath.isEmpty() && !working);
    m_import->setText(working ? QStringLiteral("Working...") : QStringLiteral("Import CSV"));
    m_import->setEnabled(!working);
    m_export->setEnabled(!working);
}

void CustomerDashboard::setSaving(bool saving)
{
    m_saving = saving;
    m_drawer->setSaving(saving);
}

void CustomerDashboard::toggleMenu(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const qint64 id = m_rows.at(row).toObject().value(QLatin1String("id")).toInteger();
    const bool wasOpen = m_menuId && *m_menuId == id;
    closeMenu();
    if (wasOpen)
        return;
    m_menuId = id;
    m_rowWidgets.at(row)->setMenuOpen(true);
    placeMenu();
    m_menu->openAt(m_rowWidgets.at(row)->menuButton());
}

void CustomerDashboard::placeMenu()
{
    const bool busy = m_deleting && m_menuId && *m_deleting == *m_menuId;
    m_menuDelete->setText(busy ? QStringLiteral("Deleting...") : QStringLiteral("Delete"));
    m_menuDelete->setEnabled(!busy);
    m_menuRemind->setVisible(m_labels.type == QLatin1String("customer"));
    m_menu->place();
}

void CustomerDashboard::closeMenu()
{
    m_menuId.reset();
    m_menu->dismiss();
    for (PartyRow* row : std::as_const(m_rowWidgets))
        row->setMenuOpen(false);
}

} // namespace qv
