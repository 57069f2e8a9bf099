#pragma once
#include <QFrame>
#include <QPointer>

#include <functional>

class QPushButton;
class QVBoxLayout;

namespace qv {

// A row's menu of actions over a list card. It opens under the row's menu button, or over it when
// the card would cut it off below, and follows the button when the card is resized. A press
// elsewhere on the card (the rows' menu buttons excepted: they toggle) dismisses it.
class RowMenu : public QFrame {
    Q_OBJECT
public:
    explicit RowMenu(QWidget* card);
    ~RowMenu() override;

    QPushButton* addEntry(const QString& text, const char* variant = nullptr);

    // Shows the menu at `button` (a widget inside the card, named "rowMenuButton").
    void openAt(QWidget* button);
    // Shows the menu at a button drawn within `widget` (a table's viewport inside the card), where
    // `rect` says it is now.
    void openAt(QWidget* widget, std::function<QRect()> rect);
    // Where presses toggle the menu rather than dismiss it: buttons a table draws.
    void setToggleTest(std::function<bool(QWidget* widget, const QPoint& pos)> test) { m_toggles = std::move(test); }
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
    std::function<QRect()> m_anchorRect; // within m_anchor; none: all of it
    std::function<bool(QWidget*, const QPoint&)> m_toggles;
    QVBoxLayout* m_entries = nullptr;
};

} // namespace qv
