#pragma once
#include "service/Request.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace qv {

class SearchPicker;
class TextArea;

// The body of the receive / make payment drawer: the party (a saved customer or vendor, or a name
// typed), date, amount, mode, reference, TDS and notes, and the party's open bills, each with a tick
// and the amount set against it. Typing the amount fills the bills oldest first; ticks and bill
// amounts may then be changed by hand. What no bill takes is an advance.
class PaymentForm : public QWidget {
    Q_OBJECT
public:
    explicit PaymentForm(QWidget* parent = nullptr);

    // A fresh payment of `direction` ("in" or "out") dated `today` (ISO day).
    void reset(const QString& direction, const QString& today);
    // The party whose open bills to show: a record (id and name) or a bare name.
    void setParty(std::optional<qint64> id, const QString& name);
    // Fills the amount with one bill's balance and ticks that bill only, once the bills are loaded.
    void focusBill(const QString& documentNumber);
    // Shows one bill alone (a walk-in customer's, which no party name finds), focused.
    void showSingleBill(const QJsonObject& bill);

    QString direction() const { return m_direction; }
    // The body to send: amounts as numbers of rupees, the ticked bills with an amount.
    QJsonObject body() const;
    // What the form refuses before anything is sent (no amount, bills given more than it); "" when
    // it may be sent.
    QString problem() const;
    qint64 amountPaise() const;
    qint64 allocatedPaise() const;
    bool billsLoading() const { return m_loadingBills; }

    struct BillRow {
        QJsonObject bill;
        QCheckBox* tick = nullptr;
        QLineEdit* amount = nullptr;
    };
    const QList<BillRow>& billRows() const { return m_rows; }
    SearchPicker* partyPicker() const { return m_party; }
    QDateEdit* dateField() const { return m_date; }
    QLineEdit* amountField() const { return m_amount; }
    QComboBox* modeField() const { return m_mode; }
    QLineEdit* referenceField() const { return m_reference; }
    QLineEdit* tdsField() const { return m_tds; }
    TextArea* notesField() const { return m_notes; }
    QLabel* billsHeading() const { return m_billsHeading; }
    QLabel* summaryLabel() const { return m_summary; }

Q_SIGNALS:
    void billsLoaded();

private:
    QWidget* buildParty();
    QWidget* buildFields();
    QWidget* buildBills();
    void loadBills();
    void showBills(const QJsonObject& answer);
    void fillFromAmount();
    void applyFocus();
    void showSummary();

    QString m_direction = QStringLiteral("in");
    std::optional<qint64> m_partyId;
    QString m_partyName;
    QString m_focusBill;
    bool m_loadingBills = false;
    bool m_filling = false;
    api::LatestAnswer m_latest;
    QList<BillRow> m_rows;

    SearchPicker* m_party = nullptr;
    QDateEdit* m_date = nullptr;
    QLineEdit* m_amount = nullptr;
    QComboBox* m_mode = nullptr;
    QLineEdit* m_reference = nullptr;
    QLineEdit* m_tds = nullptr;
    TextArea* m_notes = nullptr;
    QLabel* m_billsHeading = nullptr;
    QLabel* m_billsNote = nullptr;
    QVBoxLayout* m_billList = nullptr;
    QLabel* m_summary = nullptr;
};

} // namespace qv
