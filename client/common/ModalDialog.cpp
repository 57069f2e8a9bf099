/*
 * Puts a titled card on the overlay's panel and builds a yes/no question from it. The overlay
 * handles opening, focus and closing, while the code here supplies the title row, the body layout
 * and the card's geometry. A question turns its buttons, Enter and closing into a single answer,
 * emits it and then deletes itself.
 */
#include "common/ModalDialog.h"

#include <QBoxLayout>
#include <QLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace qv {

ModalDialog::ModalDialog(QWidget* host, int maxPanelWidth)
    : Overlay(host)
    , m_maxWidth(maxPanelWidth)
{
    setObjectName(QStringLiteral("modalDialog"));
    panel()->setProperty("card", true); // not "modal": QWidget has a read-only property of that name
    auto* outer = new QVBoxLayout(panel());
    outer->setContentsMargins(24, 18, 24, 24);
    outer->setSpacing(14);
    auto* top = new QHBoxLayout;
    m_title = new QLabel(panel());
    m_title->setProperty("role", QStringLiteral("subheading"));
    m_close = new QPushButton(QStringLiteral("x"), panel());
    m_close->setObjectName(QStringLiteral("drawerClose"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    top->addWidget(m_title, 1);
    top->addWidget(m_close);
    outer->addLayout(top);
    m_body = new QVBoxLayout;
    m_body->setSpacing(12);
    outer->addLayout(m_body, 1);
    // Goes through dismiss, not requestClose, so that unsaved changes are asked about first.
    connect(m_close, &QPushButton::clicked, this, &ModalDialog::dismiss);
}

void ModalDialog::setTitle(const QString& title)
{
    m_title->setText(title);
    panel()->setAccessibleName(title);
}

// While busy, requestClose refuses too, so a caller must clear the state before closing after its
// work.
void ModalDialog::setBusy(bool busy)
{
    setBusyState(busy);
    m_close->setEnabled(!busy);
}

void ModalDialog::layoutPanel()
{
    const int margin = 24;
    const int w = qMin(m_maxWidth, width() - 2 * margin);
    // Wrapped texts need the height they take at this width, not at the width their hint guessed.
    const QLayout* layout = panel()->layout();
    const int wanted = layout->hasHeightForWidth() ? layout->totalHeightForWidth(w) : panel()->sizeHint().height();
    // The host's height wins over the 160 minimum: in a host 180 high the card gets 132. In width,
    // a 720 card in a 600 wide host becomes 552.
    const int h = qMin(qMax(wanted, 160), height() - 2 * margin);
    panel()->setGeometry((width() - w) / 2, qMax(margin, (height() - h) / 2), w, h);
}

ConfirmDialog::ConfirmDialog(QWidget* host, const QString& question)
    : ModalDialog(host, 440)
{
    setObjectName(QStringLiteral("confirmDialog"));
    setTitle(QStringLiteral("Please confirm"));
    m_question = new QLabel(question, panel());
    m_question->setObjectName(QStringLiteral("confirmQuestion"));
    m_question->setWordWrap(true);
    m_question->setTextFormat(Qt::PlainText);
    bodyLayout()->addWidget(m_question);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    m_no = new QPushButton(QStringLiteral("No"), panel());
    m_yes = new QPushButton(QStringLiteral("Yes"), panel());
    m_yes->setProperty("variant", QStringLiteral("danger"));
    buttons->addWidget(m_no);
    buttons->addWidget(m_yes);
    bodyLayout()->addSpacing(6);
    bodyLayout()->addLayout(buttons);
    connect(m_no, &QPushButton::clicked, this, [this] { answer(false); });
    connect(m_yes, &QPushButton::clicked, this, [this] { answer(true); });
    // Covers "x", the backdrop and Escape, which close the overlay without passing a button.
    connect(this, &Overlay::closed, this, [this] { answer(false); });
}

QString ConfirmDialog::question() const
{
    return m_question->text();
}

// Enter means "Yes" only while that button has the focus; other keys, Escape among them, go on to
// the base class.
void ConfirmDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        answer(focusWidget() == m_yes);
        event->accept();
        return;
    }
    ModalDialog::keyPressEvent(event);
}

void ConfirmDialog::answer(bool yes)
{
    if (m_answered)
        return;
    // Set before closing, because requestClose emits closed at once and that calls answer(false)
    // again; without the flag a "Yes" would be reported as "No" first.
    m_answered = true;
    requestClose();
    Q_EMIT answered(yes);
    // Deferred, since this may run inside a signal of the dialog's own button.
    deleteLater();
}

// The context must not be null, as its window becomes the host. A returned pointer must not be
// used after the answer, when the dialog is on its way to deletion.
ConfirmDialog* confirmAction(QWidget* context, const QString& question, std::function<void()> onYes)
{
    auto* dialog = new ConfirmDialog(context->window(), question);
    QPointer<QWidget> alive(context);
    QObject::connect(dialog, &ConfirmDialog::answered, context, [alive, onYes = std::move(onYes)](bool yes) {
        if (yes && alive && onYes)
            onYes();
    });
    dialog->open();
    return dialog;
}

} // namespace qv
