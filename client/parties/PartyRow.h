#pragma once
#include <QFrame>
#include <QJsonObject>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace qv {

class ElidedLabel;

// One party in the list: avatar and name, phone with its WhatsApp badge, opening balance, and the
// "Ledger" and "•••" buttons.
class PartyRow : public QFrame {
    Q_OBJECT
public:
    PartyRow(const QJsonObject& party, int position, const QString& noInitials, QWidget* parent = nullptr);

    const QJsonObject& party() const { return m_party; }
    QLabel* avatar() const { return m_avatar; }
    ElidedLabel* nameLabel() const { return m_name; }
    QLabel* phoneLabel() const { return m_phone; }
    QLabel* balanceLabel() const { return m_balance; }
    QPushButton* ledgerButton() const { return m_ledger; }
    QPushButton* menuButton() const { return m_more; }
    // Marks the row whose menu is open.
    void setMenuOpen(bool open);

    // Places the four cells of a row (or of the list's header) so that they line up.
    static void placeCells(QHBoxLayout* layout, QWidget* name, QWidget* contact, QWidget* balance, QWidget* actions);

Q_SIGNALS:
    void menuRequested();

private:
    QWidget* buildName(int position, const QString& noInitials);
    QWidget* buildContact();
    QWidget* buildBalance();
    QWidget* buildActions();

    QJsonObject m_party;
    QLabel* m_avatar = nullptr;
    ElidedLabel* m_name = nullptr;
    QLabel* m_phone = nullptr;
    QLabel* m_balance = nullptr;
    QPushButton* m_ledger = nullptr;
    QPushButton* m_more = nullptr;
};

} // namespace qv
