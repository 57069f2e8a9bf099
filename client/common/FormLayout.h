#pragma once
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QSet>

class QVBoxLayout;

namespace qv {

// How a field's label is marked.
enum class FieldMark { None, Required, Optional };

// A field label: a red "*" before a required one, a muted "Optional" after an optional one.
QLabel* fieldLabel(const QString& text, FieldMark mark = FieldMark::None, QWidget* parent = nullptr);

// A field stacked as label, input and an optional muted note under it.
QWidget* stackedField(QLabel* label, QWidget* input, const QString& note = QString(), QWidget* parent = nullptr);

// Scrolls the nearest enclosing scroll area so that the widget is in view, once pending layouts
// are done (revealWidget) or at once (revealWidgetNow).
void revealWidget(QWidget* widget);
void revealWidgetNow(QWidget* widget);

// One message line of a form: an error (red), a success (green) or an informative line (blue).
// It keeps the height of one line while empty, so the controls below it never move.
class MessageLine : public QLabel {
    Q_OBJECT
public:
    enum class Kind { None, Error, Success, Info };

    explicit MessageLine(QWidget* parent = nullptr);

    void showError(const QString& text) { show(Kind::Error, text); }
    void showSuccess(const QString& text) { show(Kind::Success, text); }
    void showInfo(const QString& text) { show(Kind::Info, text); }
    void clear() { show(Kind::None, QString()); }

    Kind kind() const { return m_kind; }
    QString errorText() const { return m_kind == Kind::Error ? text() : QString(); }
    QString successText() const { return m_kind == Kind::Success ? text() : QString(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

private:
    void show(Kind kind, const QString& text);
    int reservedHeight() const;

    Kind m_kind = Kind::None;
};

// The behaviour every form shares. Edits by the user (typing, choosing, ticking) clear the form's
// message, which belongs to the action that made it; Enter in a one-line field asks to submit.
// begin() and finish() bracket an action: the control that started it gets the focus back at the
// end (not the next control in the chain when a button is disabled meanwhile), and the message is
// scrolled into view.
class FormController : public QObject {
    Q_OBJECT
public:
    FormController(QWidget* form, MessageLine* messages);

    MessageLine* messages() const { return m_messages; }
    // Watches every input under `root` (line edits, text areas, combo boxes, number and date fields,
    // check boxes, radios).
    void watch(QWidget* root);

    // `origin` is used when the focus is not inside the form (a click on a button without focus).
    void begin(QWidget* origin = nullptr);
    void finish();
    QWidget* origin() const { return m_origin; }

    void showError(const QString& text);
    void showSuccess(const QString& text);
    void clearMessage() { m_messages->clear(); }

Q_SIGNALS:
    void submitRequested();
    void edited();

private:
    void userEdited();

    QWidget* m_form;
    MessageLine* m_messages;
    QPointer<QWidget> m_origin;
    QSet<QObject*> m_watched;
};

} // namespace qv
