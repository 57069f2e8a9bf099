#pragma once
#include "shell/ListScreen.h"

#include <QJsonArray>
#include <QList>
#include <QStringList>

#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace qv {

class MessageLine;

// Every stock movement, 300 to a page, newest first, filtered by reason and searched by name,
// barcode and reference over all movements on the service (the rows held are filtered at once while
// the service answers). A failed reload keeps the movements already shown.
class StockLedger : public ListScreen {
    Q_OBJECT
public:
    static constexpr int kLimit = 300;
    static constexpr int kSearchDelayMs = 300;

    enum Column { DateColumn, ProductColumn, ReasonColumn, ReferenceColumn, ChangeColumn };

    explicit StockLedger(const ViewContext& context, QWidget* parent = nullptr);

    const QJsonArray& movements() const { return records()->records(); }
    const QJsonArray& shownMovements() const { return m_shown; }
    // The chosen reason; none for "All".
    const std::optional<QString>& reason() const { return m_reason; }
    QString errorText() const override;

    QPushButton* refreshButton() const { return m_refresh; }
    // "All" first, then one per reason.
    const QList<QPushButton*>& reasonButtons() const { return m_reasonButtons; }
    QLabel* placeholderLabel() const { return m_placeholder; }
    QLabel* countLabel() const { return m_count; }

public Q_SLOTS:
    void chooseReason(const std::optional<QString>& reason);

protected:
    void setErrorText(const QString& text) override;
    void loadStarting() override { showRows(); }
    void showRows() override;
    void showCounts() override;

private:
    QWidget* buildPage();
    QWidget* buildTools(QWidget* page);
    QWidget* buildTable(QWidget* page);
    void rebuildReasonButtons();
    void takeReasons();

    QJsonArray m_shown;
    std::optional<QString> m_reason;
    QStringList m_reasons; // every reason of the account, as the service names them
    QList<std::optional<QString>> m_choices; // what each reason button chooses

    QPushButton* m_refresh = nullptr;
    MessageLine* m_error = nullptr;
    QHBoxLayout* m_reasonRow = nullptr;
    QList<QPushButton*> m_reasonButtons;
    QLabel* m_placeholder = nullptr;
    QWidget* m_footer = nullptr;
    QLabel* m_count = nullptr;
};

} // namespace qv
