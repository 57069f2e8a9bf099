#pragma once
#include <QJsonObject>
#include <QObject>

#include <optional>

class QWidget;

namespace qv {

class PaymentForm;
class SideDrawer;

// The receive / make payment drawer over a screen: opens for a new payment, for one party or for
// one bill, sends the payment and tells when it was recorded.
class PaymentDrawer : public QObject {
    Q_OBJECT
public:
    explicit PaymentDrawer(QWidget* overlayHost, QObject* parent = nullptr);

    // "in": "Receive Payment"; "out": "Make Payment".
    void openNew(const QString& direction);
    void openForParty(const QString& direction, std::optional<qint64> partyId, const QString& partyName);
    // A payment in for one register record: its balance as the amount, that bill ticked among the
    // customer's open bills (alone when it names no customer).
    void openForBill(const QJsonObject& record);

    SideDrawer* drawer() const { return m_drawer; }
    PaymentForm* form() const { return m_form; }
    void save();

Q_SIGNALS:
    // The service's record of the payment just saved.
    void saved(const QJsonObject& payment);

private:
    void open(const QString& direction);

    SideDrawer* m_drawer = nullptr;
    PaymentForm* m_form = nullptr;
};

} // namespace qv
