#pragma once
#include "service/Request.h"
#include "shell/WorkspaceView.h"

#include <QJsonArray>
#include <QList>
#include <QStringList>

#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace qv {

class MessageLine;
class Pager;
class RecordTable;

// Every stock movement, 300 to a page, newest first, filtered by reason and searched by name,
// barcode and reference over all movements on the service (the rows held are filtered at once while
// the service answers). A failed reload keeps the movements already shown.
class StockLedger : public WorkspaceView {
    Q_OBJECT
public:
    static constexpr int kLimit = 300;
    static constexpr int kSearchDelayMs = 300;

    enum Column { DateColumn, ProductColumn, ReasonColumn, ReferenceColumn, ChangeColumn };

    explicit StockLedger(const ViewContext& context, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    const QJsonArray& movements() const { return m_movements; }
    const QJsonArray& shownMovements() const { return m_shown; }
    // The chosen reason; none for "All".
    const std::optional<QString>& reason() const { return m_reason; }
    int page() const { return m_page; }
    int totalPages() const;
    int total() const { return m_total; }
    QString errorText() const;

    QPushButton* refreshButton() const { return m_refresh; }
    QLineEdit* searchField() const { return m_search; }
    // "All" first, then one per reason.
    const QList<QPushButton*>& reasonButtons() const { return m_reasonButtons; }
    QLabel* placeholderLabel() const { return m_placeholder; }
    RecordTable* table() const { return m_table; }
    Pager* pager() const { return m_pager; }
    QLabel* countLabel() const { return m_count; }

public Q_SLOTS:
    void load();
    void chooseReason(const std::optional<QString>& reason);
    void goToPage(int page);

private:
    QWidget* buildPage();
    QWidget* buildTools(QWidget* page);
    QWidget* buildTable(QWidget* page);
    void rebuildReasonButtons();
    void showRows();
    void showCounts();

    QJsonArray m_movements;
    QJsonArray m_shown;
    std::optional<QString> m_reason;
    QStringList m_reasons; // every reason of the account, as the service names them
    QList<std::optional<QString>> m_choices; // what each reason button chooses
    bool m_loading = false;
    int m_page = 1;
    int m_total = 0;
    QTimer* m_searchDelay = nullptr;
    api::LatestAnswer m_latest;

    QPushButton* m_refresh = nullptr;
    MessageLine* m_error = nullptr;
    QLineEdit* m_search = nullptr;
    QHBoxLayout* m_reasonRow = nullptr;
    QList<QPushButton*> m_reasonButtons;
    QLabel* m_placeholder = nullptr;
    RecordTable* m_table = nullptr;
    QWidget* m_footer = nullptr;
    QLabel* m_count = nullptr;
    Pager* m_pager = nullptr;
};

} // namespace qv
