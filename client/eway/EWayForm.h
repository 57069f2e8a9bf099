#pragma once
#include "common/ModalDialog.h"

#include <QJsonObject>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;

namespace qv {

// "Create Eway Bill": the details of one invoice's e-way bill (part A: transporter; part B:
// vehicle and transport document), the issues to resolve, the goods with their HSN codes and the
// totals (taxable value, total, amount pending).
class EWayForm : public ModalDialog {
    Q_OBJECT
public:
    explicit EWayForm(QWidget* host);

    // Fills the form from a row whose payload is the whole document.
    void openRow(const QJsonObject& row, const QString& today);
    const QJsonObject& row() const { return m_row; }
    // The details as the generate request sends them.
    QJsonObject values() const;
    QStringList issues() const;
    void setGenerating(bool busy);
    // The generate failure, beside the button; empty clears it.
    void showError(const QString& text);

    QLineEdit* documentNumber() const { return m_docNo; }
    QLineEdit* documentDate() const { return m_docDate; }
    QComboBox* supplyType() const { return m_supply; }
    QComboBox* subSupplyType() const { return m_subSupply; }
    QComboBox* transactionType() const { return m_transaction; }
    QComboBox* dispatchFrom() const { return m_dispatch; }
    QComboBox* shippingTo() const { return m_shipping; }
    QLineEdit* transporterId() const { return m_transporterId; }
    QLineEdit* transporterName() const { return m_transporterName; }
    QLineEdit* vehicleNumber() const { return m_vehicle; }
    QLineEdit* distance() const { return m_distance; }
    QComboBox* transportMode() const { return m_mode; }
    QLabel* vehicleType() const { return m_vehicleType; }
    QLineEdit* transporterDocNo() const { return m_docNoTransport; }
    QDateEdit* transporterDocDate() const { return m_docDateTransport; }
    QLabel* issuesText() const { return m_issues; }
    QGridLayout* goodsGrid() const { return m_goods; }
    QList<QLabel*> totalValues() const { return m_totals; }
    QPushButton* createButton() const { return m_create; }
    QLabel* errorLabel() const { return m_error; }

Q_SIGNALS:
    void generateRequested();

protected:
    QWidget* initialFocus() const override;

private:
    QWidget* buildLeft();
    QWidget* buildMain();
    QWidget* buildParts(QWidget* parent);
    QWidget* buildGoods(QWidget* parent);
    QWidget* buildFooter();
    void fillGoods();
    void showIssues();

    QJsonObject m_row;
    QString m_vehicleTypeValue = QStringLiteral("Regular");
    QLineEdit* m_docNo = nullptr;
    QLineEdit* m_docDate = nullptr;
    QComboBox* m_supply = nullptr;
    QComboBox* m_subSupply = nullptr;
    QComboBox* m_transaction = nullptr;
    QComboBox* m_dispatch = nullptr;
    QComboBox* m_shipping = nullptr;
    QLineEdit* m_transporterId = nullptr;
    QLineEdit* m_transporterName = nullptr;
    QLineEdit* m_vehicle = nullptr;
    QLineEdit* m_distance = nullptr;
    QComboBox* m_mode = nullptr;
    QLabel* m_vehicleType = nullptr;
    QLineEdit* m_docNoTransport = nullptr;
    QDateEdit* m_docDateTransport = nullptr;
    QLabel* m_issues = nullptr;
    QGridLayout* m_goods = nullptr;
    QList<QLabel*> m_totals;
    QPushButton* m_create = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace qv
