#pragma once
#include "service/PurchasesApi.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace qv {

// The lines of a purchase being entered, one row each: item name, quantity, cost, the line's amount
// and "Remove". A line read from a stored purchase keeps what the row does not show (its barcode).
class PurchaseLines : public QWidget {
    Q_OBJECT
public:
    explicit PurchaseLines(QWidget* parent = nullptr);

    // Adds a row at the end; `productId` is the catalogue item's id, or null; `taxRate` the line's GST
    // rate (null for none) and `taxInclusive` whether the cost includes it.
    void addLine(const QJsonValue& productId, const QString& name, double quantity, double cost, const QJsonValue& taxRate = QJsonValue(),
                 bool taxInclusive = false);
    void addLine(const purchases::PurchaseLine& line);
    void removeLine(int row);
    void clear();
    int count() const { return int(m_rows.size()); }
    // Every row in order; an emptied number is 0.
    QList<purchases::PurchaseLine> lines() const;

    QLineEdit* nameField(int row) const { return m_rows.at(row).name; }
    QLineEdit* quantityField(int row) const { return m_rows.at(row).quantity; }
    QLineEdit* costField(int row) const { return m_rows.at(row).cost; }
    QLabel* amountLabel(int row) const { return m_rows.at(row).amount; }
    QComboBox* rateChoice(int row) const { return m_rows.at(row).rate; }
    QCheckBox* inclusiveBox(int row) const { return m_rows.at(row).inclusive; }
    QPushButton* removeButton(int row) const { return m_rows.at(row).remove; }

Q_SIGNALS:
    // A row was added, removed or edited.
    void changed();

private:
    struct Row {
        QWidget* widget = nullptr;
        purchases::PurchaseLine line; // as added
        QLineEdit* name = nullptr;
        QLineEdit* quantity = nullptr;
        QLineEdit* cost = nullptr;
        QComboBox* rate = nullptr;
        QCheckBox* inclusive = nullptr;
        QLabel* amount = nullptr;
        QPushButton* remove = nullptr;
    };
    purchases::PurchaseLine lineOf(const Row& row) const;
    void showAmount(const Row& row);
    int rowOf(const QWidget* widget) const;

    QVBoxLayout* m_column = nullptr;
    QWidget* m_captions = nullptr;
    QList<Row> m_rows;
};

// A number field for quantities and money: digits with up to `decimals` places, from 0.
QLineEdit* numberField(int decimals, const QString& placeholder, QWidget* parent);
// The field's value: the number typed (readNumber, to the places the field takes), or "" when it is
// empty or not a number.
QJsonValue numberValue(const QLineEdit* field);
// A number as a field shows it (25.5, 1).
QString numberText(double value);

} // namespace qv
