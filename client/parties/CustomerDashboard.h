#pragma once
#include "common/ImportRun.h"
#include "parties/PartyText.h"
#include "service/CustomersApi.h"
#include "shell/ListScreen.h"

#include <QList>
#include <QSet>

#include <memory>

class QLabel;
class QPushButton;

namespace qv {

class PartyDues;
class PartyForm;
class SideDrawer;

// The parties of one type ("customers" or "vendors"): four to a page with a search line, a drawer
// to create or edit one, a row menu to edit it, get its statement, remind it of its dues or delete
// it, and CSV export and import of the type.
class CustomerDashboard : public ListScreen {
    Q_OBJECT
public:
    static constexpr int kPageSize = 4;
    static constexpr int kExportPageSize = 50;
    enum Column { NameColumn, ContactColumn, BalanceColumn, ActionsColumn };

    explicit CustomerDashboard(const ViewContext& context, QWidget* parent = nullptr);
    ~CustomerDashboard() override;

    const parties::Labels& labels() const { return m_labels; }
    QList<customers::Party> rows() const;

    QLabel* titleLabel() const { return m_title; }
    QList<QPushButton*> tabs() const { return m_tabs; }
    QPushButton* createButton() const { return m_create; }
    QLabel* summaryLabel() const { return m_summary; }
    QPushButton* menuEditButton() const { return m_menuEdit; }
    QPushButton* menuDeleteButton() const { return m_menuDelete; }
    QPushButton* menuStatementButton() const { return m_menuStatement; }
    QPushButton* menuRemindButton() const { return m_menuRemind; }
    PartyDues* partyDues() const { return m_partyDues; }
    SideDrawer* drawer() const { return m_drawer; }
    PartyForm* form() const { return m_form; }

public Q_SLOTS:
    void openNew();
    void openEdit(int row);
    void save();
    void askDelete(int row);
    void exportCsv();

protected:
    void setSaving(bool saving) override;
    void showCounts() override;
    void runAction(const QString& key, int row) override;
    void importFrom(const QString& path, bool skipImported) override;
    void menuShowing(const QJsonObject& party) override;

private:
    QWidget* buildPage();
    QWidget* buildListCard(QWidget* page);
    void buildColumns();
    void buildDrawer();
    void buildMenu();
    void applyScreenKey();
    // Export and import (PartyTransfer.cpp)
    struct ImportRun {
        QList<QJsonObject> bodies;
        QList<int> rows; // each body's data row in the file
        QString path;
        parties::Labels labels; // of the screen the import started on
        bool skipImported = false;
        QSet<QString> stored; // parties::importKey of the parties already stored
        importing::Tally tally;
    };
    void fetchAllParties(const QString& search, std::function<void(const QJsonArray&)> done);
    void importNext(std::shared_ptr<ImportRun> run, int next);

    parties::Labels m_labels;
    QString m_key;

    QLabel* m_title = nullptr;
    QList<QPushButton*> m_tabs;
    QPushButton* m_create = nullptr;
    QPushButton* m_menuEdit = nullptr;
    QPushButton* m_menuDelete = nullptr;
    QPushButton* m_menuStatement = nullptr;
    QPushButton* m_menuRemind = nullptr;
    PartyDues* m_partyDues = nullptr;
    QLabel* m_summary = nullptr;
    SideDrawer* m_drawer = nullptr;
    PartyForm* m_form = nullptr;
};

} // namespace qv
