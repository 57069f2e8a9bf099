#pragma once
#include <QFrame>
#include <QPointer>

class QPushButton;
class QVBoxLayout;

namespace qv {

// A row's menu of actions over a list card. It opens under the row's menu button, or over it when
// the card would cut it off below, and follows the button when the card is resized. A press
// elsewhere on the card (the rows' menu buttons, named "rowMenuButton", excepted: they toggle)
// dismisses it.
class RowMenu : public QFrame {
    Q_OBJECT
public:
    explicit RowMenu(QWidget* card);
    ~RowMenu() override;

    QPushButton* addEntry(const QString& text, const char* variant = nullptr);

    // Shows the menu at `button` (a widget inside the card).
    void openAt(QWidget* button);
    // Places it again at its button (after its entries changed).
    void place();
    // Hides it without raising dismissed().
    void dismiss();

Q_SIGNALS:
    // A press elsewhere on the card closed it.
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_card;
    QPointer<QWidget> m_anchor;
    QVBoxLayout* m_entries = nullptr;
};

} // namespace qv
