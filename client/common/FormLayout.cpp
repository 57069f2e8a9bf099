/*
 * Builds labelled fields, scrolls widgets into view and gives a form its message line and shared
 * input handling. FormController connects the inputs below a root to one path: a user's edit
 * clears the message and then emits edited, while Enter in a line edit emits submitRequested. An
 * action runs between begin, which remembers where the focus was, and finish, which puts it back
 * and reveals the message. Scrolling normally waits one turn of the event loop, so that a message
 * just set already has its place.
 */
#include "common/FormLayout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>

namespace qv {

QLabel* fieldLabel(const QString& text, FieldMark mark, QWidget* parent)
{
    // Without a mark the label is plain text: a rich one carries a text document of its own, laid
    // out apart from the label. An ampersand would be taken for a shortcut mark once the label has
    // a buddy, so such a text stays rich.
    if (mark == FieldMark::None && !text.contains(QLatin1Char('&'))) {
        auto* label = new QLabel(text, parent);
        label->setProperty("role", "fieldLabel");
        label->setTextFormat(Qt::PlainText);
        return label;
    }
    // Escaped before the marks are added, so that a "<" in the text shows as written while the
    // spans still work as markup.
    QString html = text.toHtmlEscaped();
    if (mark == FieldMark::Required)
        html = QStringLiteral("<span style=\"color:#dc2626\">*</span> ") + html;
    else if (mark == FieldMark::Optional)
        html += QStringLiteral(" <span style=\"color:#94a3b8; font-size:11px; font-weight:500\">Optional</span>");
    auto* label = new QLabel(html, parent);
    label->setProperty("role", "fieldLabel");
    label->setTextFormat(Qt::RichText);
    return label;
}

QWidget* stackedField(QLabel* label, QWidget* input, const QString& note, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 4);
    v->setSpacing(6);
    v->addWidget(label);
    v->addWidget(input);
    // The buddy ties the label to its input for shortcuts and for assistive tools.
    label->setBuddy(input);
    if (!note.isEmpty()) {
        auto* n = new QLabel(note, box);
        n->setProperty("role", "muted");
        n->setWordWrap(true);
        v->addWidget(n);
    }
    return box;
}

// A null widget is accepted. The widget is also the timer's context, so the call is dropped if it
// is deleted before the timer fires.
void revealWidget(QWidget* widget)
{
    if (!widget)
        return;
    // After the pending relayout, so that the widget's place is known.
    QTimer::singleShot(0, widget, [widget] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        revealWidgetNow(widget);
    });
}

void revealWidgetNow(QWidget* widget)
{
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            if (area->widget() && area->widget()->isAncestorOf(widget)) {
                // The whole widget (ensureWidgetVisible aims at a text field's cursor instead).
                const QRect r(widget->mapTo(area->widget(), QPoint()), widget->size());
                // Margins of half the size around the centre cover the whole widget, plus 24
                // pixels above and below. A field 40 high at y 300 has its centre at 319 and a
                // margin of 44, so 275 to 363 comes into view.
                area->ensureVisible(r.center().x(), r.center().y(), r.width() / 2, r.height() / 2 + 24);
                return;
            }
        }
    }
}

MessageLine::MessageLine(QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("messageLine"));
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Layouts ask heightForWidth only of a widget whose policy has this flag; a wrapped message
    // needs it to get its further lines.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void MessageLine::show(Kind kind, const QString& text)
{
    // Indexed by Kind, so the order must follow the enum.
    static const char* const roles[] = {"", "error", "success", "info"};
    const bool restyle = kind != m_kind;
    // An empty text counts as no message, whichever kind was asked for.
    m_kind = text.isEmpty() ? Kind::None : kind;
    setText(text);
    setAccessibleName(text);
    if (restyle) {
        setProperty("role", QString::fromLatin1(roles[int(m_kind)]));
        // Style sheet rules that select on a property are matched when the widget is polished, so
        // a new role shows only after this pair.
        style()->unpolish(this);
        style()->polish(this);
    }
    updateGeometry();
}

int MessageLine::reservedHeight() const
{
    return fontMetrics().lineSpacing() + contentsMargins().top() + contentsMargins().bottom();
}

QSize MessageLine::sizeHint() const
{
    const QSize s = QLabel::sizeHint();
    return {s.width(), qMax(s.height(), reservedHeight())};
}

QSize MessageLine::minimumSizeHint() const
{
    const QSize s = QLabel::minimumSizeHint();
    return {s.width(), qMax(s.height(), reservedHeight())};
}

int MessageLine::heightForWidth(int width) const
{
    // An empty line still reports one line of height, and a wrapped one reports as much as it
    // needs.
    return qMax(text().isEmpty() ? 0 : QLabel::heightForWidth(width), reservedHeight());
}

FormController::FormController(QWidget* form, MessageLine* messages)
    : QObject(form)
    , m_form(form)
    , m_messages(messages)
{
}

// Can be called again for the same root after inputs were added: m_watched keeps an input from
// being connected twice, which would emit each edit or submit twice. The root itself is not
// searched, only what lies below it.
void FormController::watch(QWidget* root)
{
    const auto fresh = [this](QObject* o) {
        if (m_watched.contains(o))
            return false;
        m_watched.insert(o);
        // A later widget may get the same address; left in the set, the old entry would keep it
        // from being watched.
        connect(o, &QObject::destroyed, this, [this, o] { m_watched.remove(o); });
        return true;
    };
    // The search is recursive and also finds the line edits inside spin boxes and editable combo
    // boxes, so typing there arrives here. textEdited stays silent on setText, so filling the form
    // does not count as an edit.
    for (QLineEdit* e : root->findChildren<QLineEdit*>()) {
        if (!fresh(e))
            continue;
        connect(e, &QLineEdit::textEdited, this, &FormController::userEdited);
        connect(e, &QLineEdit::returnPressed, this, &FormController::submitRequested);
    }
    for (QPlainTextEdit* e : root->findChildren<QPlainTextEdit*>()) {
        if (fresh(e))
            connect(e, &QPlainTextEdit::textChanged, this, [this, e] {
                if (e->hasFocus()) // only typing, not filling the form
                    userEdited();
            });
    }
    for (QComboBox* c : root->findChildren<QComboBox*>()) {
        // activated comes from the user's choice alone, not from setCurrentIndex, so no focus
        // check is needed.
        if (fresh(c))
            connect(c, &QComboBox::activated, this, &FormController::userEdited);
    }
    // Numbers and dates changed by the user (typing goes through their line edit already): by the
    // keyboard in the focused field, or in its calendar.
    const auto byUser = [](QWidget* field) { return field->hasFocus() || QApplication::activePopupWidget(); };
    for (QDateTimeEdit* d : root->findChildren<QDateTimeEdit*>()) {
        if (fresh(d))
            connect(d, &QDateTimeEdit::dateTimeChanged, this, [this, d, byUser] {
                if (byUser(d))
                    userEdited();
            });
    }
    for (QSpinBox* b : root->findChildren<QSpinBox*>()) {
        if (fresh(b))
            connect(b, &QSpinBox::valueChanged, this, [this, b] {
                if (b->hasFocus())
                    userEdited();
            });
    }
    for (QDoubleSpinBox* b : root->findChildren<QDoubleSpinBox*>()) {
        if (fresh(b))
            connect(b, &QDoubleSpinBox::valueChanged, this, [this, b] {
                if (b->hasFocus())
                    userEdited();
            });
    }
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        // clicked is not emitted by setChecked, so ticking a box from code keeps the message.
        // Plain push buttons are left out, since they start actions rather than edit.
        if (b->isCheckable() && fresh(b))
            connect(b, &QAbstractButton::clicked, this, &FormController::userEdited);
    }
}

void FormController::userEdited()
{
    // Cleared before the signal, so that a message set by a slot of edited survives.
    m_messages->clear();
    Q_EMIT edited();
}

void FormController::begin(QWidget* origin)
{
    QWidget* focus = QApplication::focusWidget();
    // A focused control inside the form wins over the given origin, so after Enter in a field the
    // focus returns to that field.
    m_origin = focus && m_form->isAncestorOf(focus) ? focus : origin;
    // A focused button that is disabled for the action would pass the focus down the chain.
    if (auto* button = qobject_cast<QAbstractButton*>(m_origin.data()); button && button->hasFocus())
        button->clearFocus();
}

// Call this once the controls are enabled again: an origin that is disabled, hidden or deleted
// meanwhile gets no focus.
void FormController::finish()
{
    if (m_origin && m_origin->isVisible() && m_origin->isEnabled())
        m_origin->setFocus(Qt::OtherFocusReason);
    if (!m_messages->text().isEmpty())
        revealWidget(m_messages);
}

void FormController::showError(const QString& text)
{
    m_messages->showError(text);
    revealWidget(m_messages);
}

void FormController::showSuccess(const QString& text)
{
    m_messages->showSuccess(text);
    revealWidget(m_messages);
}

} // namespace qv
