#pragma once
#include "common/Pager.h"
#include "service/Request.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

#include <optional>

class QDateEdit;
class QLabel;
class QPushButton;

namespace qv {

class MessageLine;
class RecordTable;

// What each party owes on a day ("in": customers, the receivables) or is owed ("out": suppliers,
// the payables), by days past due in four buckets, with the total (any advance under the name); sortable by any
// column, a page of parties at a time, the totals of all of them underneath. Rows offer receiving
// (or making) a payment and, for customers, a WhatsApp reminder; where the service has the WhatsApp
// Business settings it sends reminders itself, and rows offer the "do not remind" mark ("Mute").
class ReceivablesView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;
    static constexpr int kActionsWidth = 205;
    enum Column { Party, Current, Days60, Days90, Over90, Total, Actions };

    ReceivablesView(const QString& direction, QWidget* parent = nullptr);

    QString direction() const { return m_direction; }
    const QJsonObject& answer() const { return m_answer; }
    const QJsonArray& rows() const { return m_rows; }
    bool isLoading() const { return m_loading; }
    RecordTable* table() const { return m_table; }
    QDateEdit* asOfField() const { return m_asOf; }
    QLabel* totalsLabel() const { return m_totals; }
    QPushButton* remindAllButton() const { return m_remindAll; }
    MessageLine* messageLine() const { return m_message; }
    void showMessage(const QString& text, bool failed);

public Q_SLOTS:
    void load();
    void remindAll();

Q_SIGNALS:
    // "Receive" / "Pay" on a row.
    void paymentRequested(const QString& direction, std::optional<qint64> partyId, const QString& name);
    // "Remind" on a row: the party as {id, fullName}.
    void remindRequested(const QJsonObject& party);

private:
    void setupColumns();
    void toggleQuiet(int row);
    // The service sends reminders itself (it has the WhatsApp Business settings).
    bool serviceSends() const;
    void showAnswer();

    QString m_direction;
    QJsonObject m_answer;
    QJsonArray m_rows;
    int m_page = 1;
    bool m_loading = false;
    api::LatestAnswer m_latest;

    QDateEdit* m_asOf = nullptr;
    QPushButton* m_remindAll = nullptr;
    MessageLine* m_message = nullptr;
    RecordTable* m_table = nullptr;
    QLabel* m_totals = nullptr;
    Pager* m_pager = nullptr;
};

} // namespace qv
