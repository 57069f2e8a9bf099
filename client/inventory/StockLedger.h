#pragma once
#include "service/Request.h"
#include "shell/WorkspaceView.h"

#include <QJsonArray>
#include <QList>

#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class MessageLine;
class RecordTable;

// The latest stock movements, filtered by reason and searched by name, barcode and reference on the
// client. A failed reload keeps the movements already shown.
class StockLedger : public WorkspaceView {
    Q_OBJECT
public:
    static constexpr int kLimit = 300;

    enum Column { DateColumn, ProductColumn, ReasonColumn, ReferenceColumn, ChangeColumn };

    explicit StockLedger(const ViewContext& context, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    const QJsonArray& movements() const { return m_movements; }
    const QJsonArray& shownMovements() const { return m_shown; }
    // The chosen reason; none for "All".
    const std::optional<QString>& reason() const { return m_reason; }
    QString errorText() const;

    QPushButton* refreshButton() const { return m_refresh; }
    QLineEdit* searchField() const { return m_search; }
    // "All" first, then one per reason.
    const QList<QPushButton*>& reasonButtons() const { return m_reasonButtons; }
    QLabel* placeholderLabel() const { return m_placeholder; }
    RecordTable* table() const { return m_table; }

public Q_SLOTS:
    void load();
    void chooseReason(const std::optional<QString>& reason);

private:
    QWidget* buildPage();
    QWidget* buildTools(QWidget* page);
    QWidget* buildTable(QWidget* page);
    void rebuildReasonButtons();
    void showRows();

    QJsonArray m_movements;
    QJsonArray m_shown;
    std::optional<QString> m_reason;
    QList<std::optional<QString>> m_choices; // what each reason button chooses
    bool m_loading = false;
    api::LatestAnswer m_latest;

    QPushButton* m_refresh = nullptr;
    MessageLine* m_error = nullptr;
    QLineEdit* m_search = nullptr;
    QHBoxLayout* m_reasonRow = nullptr;
    QList<QPushButton*> m_reasonButtons;
    QLabel* m_placeholder = nullptr;
    RecordTable* m_table = nullptr;
};

} // namespace qv
