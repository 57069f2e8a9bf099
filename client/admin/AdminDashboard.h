#pragma once
#include "admin/AdminText.h"
#include "service/Request.h"
#include "shell/ScreenView.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class QBoxLayout;
class QGridLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace qv {

class AuthStore;
class BarGraph;
class MessageLine;
class MetricCard;
class Pager;
class RecordTable;
class ReservedCellDelegate;
class SalesMemberForm;
class TextArea;

// The administrator's console over the whole window: the summary and its graphs, the accounts with
// their status and menu access, the customers of every account, the sales team, rewards and a
// WhatsApp broadcast from a CSV file. One error line serves every tab.
class AdminDashboard : public ScreenView {
    Q_OBJECT
public:
    static constexpr int kPageSize = 8;
    static constexpr int kQuietMs = 250;

    // A list served a page at a time with a search.
    struct PagedList {
        int page = 1;
        int total = 0;
        int totalPages = 1;
        QJsonArray rows;
        bool loading = false;
        bool loaded = false;
        QTimer* quiet = nullptr;
        QLineEdit* search = nullptr;
        RecordTable* table = nullptr;
        QLabel* footer = nullptr;
        Pager* pager = nullptr;
        api::LatestAnswer latest;
    };

    explicit AdminDashboard(const ViewContext& context, QWidget* parent = nullptr);

    QString chosenTab() const { return m_tab; }
    void chooseTab(const QString& key);
    QPushButton* tabButton(const QString& key) const { return m_tabButtons.value(key); }
    QString errorText() const;
    QPushButton* logoutButton() const { return m_logout; }

    MetricCard* metricCard(const QString& label) const { return m_cards.value(label); }
    BarGraph* revenueGraph() const { return m_revenueGraph; }
    BarGraph* userGraph() const { return m_userGraph; }
    const PagedList& users() const { return m_users; }
    const PagedList& customers() const { return m_customers; }
    const PagedList& rewards() const { return m_rewards; }
    QCheckBox* menuBox(int row, const QString& key) const;
    QPushButton* statusButton(int row) const;
    QPushButton* deleteButton(int row) const;

    SalesMemberForm* dashboardMemberForm() const { return m_memberForms.value(0); }
    SalesMemberForm* teamMemberForm() const { return m_memberForms.value(1); }
    RecordTable* membersTable() const { return m_membersTable; }
    const QJsonArray& salesTeam() const { return m_team; }
    QComboBox* rewardMember() const { return m_rewardMember; }
    QLineEdit* rewardAmount() const { return m_rewardAmount; }
    QDateEdit* rewardDate() const { return m_rewardDate; }
    QComboBox* rewardType() const { return m_rewardType; }
    QComboBox* rewardMode() const { return m_rewardMode; }
    QPushButton* payButton() const { return m_pay; }
    MessageLine* rewardMessage() const { return m_rewardMessage; }

    // Reads a broadcast file as "Upload CSV" does once a file is chosen (empty: none chosen).
    void loadCsvFile(const QString& path);
    const QList<adminui::Recipient>& recipients() const { return m_recipients; }
    TextArea* defaultMessage() const { return m_defaultMessage; }
    QPushButton* sendButton() const { return m_send; }
    QWidget* previewBox() const { return m_preview; }
    QWidget* resultsBox() const { return m_resultsBox; }
    const QJsonArray& results() const { return m_results; }
    MessageLine* broadcastMessage() const { return m_broadcastMessage; }

public Q_SLOTS:
    void loadSummary();
    void loadUsers();
    void loadCustomers();
    void loadRewards();
    void toggleMenu(int row, const QString& key);
    void toggleStatus(int row);
    void askDeleteUser(int row);
    void addMember(SalesMemberForm* form);
    void askDeleteMember(int row);
    void payReward();
    void sendBroadcast();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Frame (AdminDashboard.cpp)
    QWidget* buildTopBar();
    QWidget* buildTabRow();
    QWidget* scrolled(QWidget* page);
    void setErrorText(const QString& text);
    void setPage(PagedList& list, int page);
    void wireList(PagedList& list, QWidget* parent, const QString& placeholder, void (AdminDashboard::*load)());
    // A list's head: the small heading over the title on the left, its search field on the right.
    QHBoxLayout* listHead(PagedList& list, QWidget* parent, const QString& eyebrow, const QString& title, const QString& placeholder,
                          void (AdminDashboard::*load)());
    void applyPage(PagedList& list, const QJsonObject& answer, const char* key);
    void showFooter(PagedList& list, const QString& noun);
    // The list's count on the left, its pager on the right.
    QHBoxLayout* footerRow(PagedList& list);
    bool rewardsTabChosen() const;
    // Dashboard tab and users (AdminUsersTab.cpp)
    QWidget* buildDashboardTab();
    QWidget* buildGraphs(QWidget* parent);
    QWidget* buildUsersPanel(QWidget* parent);
    void showSummary();
    void showUserWidgets();
    void showUserRow(int row);
    bool usersTableNarrow() const;
    void fitUsersTable();
    void deleteUser(const QJsonObject& user);
    qint64 signedInId() const;
    // Customers (AdminCustomersTab.cpp)
    QWidget* buildCustomersTab();
    // Sales team and rewards (AdminSalesTab.cpp)
    QWidget* buildSalesTeamTab();
    QWidget* buildRewardsTab();
    QWidget* buildRewardForm(QWidget* parent);
    void showTeam();
    void resetRewardForm();
    void revealRewardMessage();
    void deleteMember(const QJsonObject& member);
    // WhatsApp (AdminWhatsAppTab.cpp)
    QWidget* buildWhatsAppTab();
    void showPreview();
    void showResults();

    AuthStore* m_auth = nullptr;
    QString m_tab = QStringLiteral("dashboard");
    QHash<QString, QPushButton*> m_tabButtons;
    QStackedWidget* m_stack = nullptr;
    QHash<QString, int> m_tabIndex;
    MessageLine* m_error = nullptr;
    QPushButton* m_logout = nullptr;
    // Form and list side by side, one above the other in a narrow window.
    QList<QBoxLayout*> m_sides;
    QList<QWidget*> m_sideForms; // 280 to 420 wide beside the list, full width above it

    QJsonObject m_summary;
    bool m_summaryLoading = false;
    QLabel* m_summaryLoadingLabel = nullptr;
    QHash<QString, MetricCard*> m_cards;
    BarGraph* m_revenueGraph = nullptr;
    BarGraph* m_userGraph = nullptr;

    PagedList m_users;
    PagedList m_customers;
    PagedList m_rewards;
    std::optional<qint64> m_statusSaving;
    std::optional<qint64> m_deleting;
    std::optional<qint64> m_permissionsSaving;
    QList<QHash<QString, QCheckBox*>> m_menuBoxes;
    QList<QGridLayout*> m_menuGrids;
    bool m_usersNarrow = false; // the narrow layout of the users table is shown
    ReservedCellDelegate* m_menuCell = nullptr;
    QList<QPushButton*> m_statusButtons;
    QList<QPushButton*> m_deleteButtons;

    QList<SalesMemberForm*> m_memberForms;
    bool m_adding = false;
    QJsonArray m_team;
    double m_totalPaid = 0;
    std::optional<qint64> m_memberDeleting;
    RecordTable* m_membersTable = nullptr;
    QLabel* m_paidHeading = nullptr;
    QComboBox* m_rewardMember = nullptr;
    QLineEdit* m_rewardAmount = nullptr;
    QDateEdit* m_rewardDate = nullptr;
    QComboBox* m_rewardType = nullptr;
    QComboBox* m_rewardMode = nullptr;
    QLineEdit* m_rewardReference = nullptr;
    TextArea* m_rewardNotes = nullptr;
    QPushButton* m_pay = nullptr;
    bool m_paying = false;
    MessageLine* m_rewardMessage = nullptr;
    QLabel* m_noMembers = nullptr;

    QString m_fileName;
    QList<adminui::Recipient> m_recipients;
    QJsonArray m_results;
    bool m_sending = false;
    TextArea* m_defaultMessage = nullptr;
    QPushButton* m_send = nullptr;
    MessageLine* m_broadcastMessage = nullptr;
    QLabel* m_previewHeading = nullptr;
    QWidget* m_preview = nullptr;
    QWidget* m_resultsBox = nullptr;
};

} // namespace qv
