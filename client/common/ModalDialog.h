#pragma once
#include "common/Overlay.h"

#include <QPushButton>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qv {

// A card centred over the dimmed backdrop with a title and a close button "x"; closed by "x", the
// backdrop or Escape unless busy. The card is as tall as its content at the card's width (wrapped
// texts included), at most the host's height less a margin.
class ModalDialog : public Overlay {
    Q_OBJECT
public:
    explicit ModalDialog(QWidget* host, int maxPanelWidth = 720);

    void setTitle(const QString& title);
    void setBusy(bool busy);
    QVBoxLayout* bodyLayout() const { return m_body; }
    QPushButton* closeButton() const { return m_close; }

protected:
    void layoutPanel() override;

private:
    int m_maxWidth;
    QLabel* m_title = nullptr;
    QPushButton* m_close = nullptr;
    QVBoxLayout* m_body = nullptr;
};

// A yes/no question over the whole window: "No" is the default (focused; Enter, Escape, "x" and
// the backdrop answer it), "Yes" runs the action. It deletes itself once answered.
class ConfirmDialog : public ModalDialog {
    Q_OBJECT
public:
    ConfirmDialog(QWidget* host, const QString& question);

    QString question() const;
    QPushButton* yesButton() const { return m_yes; }
    QPushButton* noButton() const { return m_no; }

Q_SIGNALS:
    void answered(bool yes);

protected:
    QWidget* initialFocus() const override { return m_no; }
    void keyPressEvent(QKeyEvent* event) override;

private:
    void answer(bool yes);

    QLabel* m_question = nullptr;
    QPushButton* m_yes = nullptr;
    QPushButton* m_no = nullptr;
    bool m_answered = false;
};

// Asks `question` over the window of `context`; `onYes` runs only for "Yes" and only while the
// context lives. Returns the open dialog.
ConfirmDialog* confirmAction(QWidget* context, const QString& question, std::function<void()> onYes);

} // namespace qv
