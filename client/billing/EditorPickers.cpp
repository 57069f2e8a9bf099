/*
 * Turns typing into a delayed search and shows the answer as a list to pick from. An edit restarts
 * a timer, its timeout starts the request, and the answer fills the list and m_results together,
 * so a list row is also an index into m_results. An event filter on the field and on the list's
 * viewport handles keys, focus and clicks, which lets the field keep the focus throughout. The
 * status line is worked out anew from the busy, error and open states, so these must be set before
 * updateStatus() runs.
 */
#include "billing/EditorPickers.h"

#include "billing/EditorWidgets.h"
#include "common/FormLayout.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace qv {

SearchPicker::SearchPicker(const Texts& texts, Search search, Records records, Describe describe, QWidget* parent)
    : QWidget(parent), m_texts(texts), m_search(std::move(search)), m_records(std::move(records)), m_describe(std::move(describe))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(texts.placeholder);
    m_field->setClearButtonEnabled(true);
    // A press on the result list finds the focused field here and leaves the focus in it, instead
    // of moving it to an enclosing scroll area.
    setFocusProxy(m_field);
    column->addWidget(stackedField(fieldLabel(texts.label), m_field, QString(), this));
    m_status = new QLabel(this);
    m_status->setProperty("role", "muted");
    m_status->setWordWrap(true);
    m_status->hide();
    column->addWidget(m_status);
    m_list = new QListWidget(this);
    // If the list took the focus on a press, the field would lose it and the list would close.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No scroll bars are needed because setOpen() makes the list tall enough for its rows.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setWordWrap(true);
    m_list->setMouseTracking(true);
    m_list->setStyleSheet(QStringLiteral(
        "QListWidget { border: 1px solid #E0E7FF; border-radius: 10px; background: #FFFFFF; padding: 4px; }"
        "QListWidget::item { padding: 7px 10px; border-radius: 6px; color: #111827; }"
        "QListWidget::item:hover, QListWidget::item:selected { background: #EEF2FF; color: #111827; }"));
    // Mouse events of an item view arrive at its viewport, so a filter on the list itself would
    // miss the presses.
    m_list->viewport()->installEventFilter(this);
    m_field->installEventFilter(this);
    m_list->hide();
    column->addWidget(m_list);

    m_quiet = new QTimer(this);
    m_quiet->setSingleShot(true);
    m_quiet->setInterval(kQuietMs);
    connect(m_quiet, &QTimer::timeout, this, &SearchPicker::runSearch);
    connect(m_field, &QLineEdit::textEdited, this, &SearchPicker::edited);
    // The clear button empties the field without a textEdited.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            edited(text);
    });
}

void SearchPicker::addBelowField(QWidget* widget)
{
    // Index 0 is the labelled field, so index 1 is right below it. A second widget added this way
    // lands above the first.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, widget);
}

// Asks whether the list itself was hidden. isVisible() would also be false whenever a parent of
// the picker is hidden.
bool SearchPicker::isOpen() const { return !m_list->isHidden(); }

void SearchPicker::setTextQuietly(const QString& text)
{
    // Blocking the field's signals also silences textChanged, so setting an empty text does not
    // run edited() and the earlier results stay.
    const QSignalBlocker block(m_field);
    m_field->setText(text);
}

void SearchPicker::edited(const QString& text)
{
    // Drops the old error, the waiting timer and the running request before anything new starts,
    // so an answer for the earlier text cannot fill the list. Typing the field empty can bring two
    // calls, one from each signal, and the second gives the same result.
    m_error.clear();
    m_quiet->stop();
    m_latest.cancel();
    m_busy = false;
    // Blank text clears the list at once. For other text the old results stay until the new answer
    // arrives.
    if (text.trimmed().isEmpty()) {
        m_results = QJsonArray();
        m_list->clear();
        setOpen(false);
    } else {
        m_quiet->start();
    }
    updateStatus();
}

void SearchPicker::runSearch()
{
    // Read when the timer fires and not when it was started, as setTextQuietly() may have changed
    // the text in between.
    const QString text = m_field->text().trimmed();
    if (text.isEmpty())
        return;
    m_busy = true;
    updateStatus();
    m_latest.run(
        this, m_search(text),
        [this](const QJsonObject& answer) {
            // Cleared before showResults(), which updates the status line and would otherwise
            // still show the searching text.
            m_busy = false;
            showResults(m_records(answer));
        },
        [this](const ApiError& error) {
            m_busy = false;
            m_error = m_texts.quietFailures ? QString() : error.message();
            showResults(QJsonArray());
            // With quiet failures m_error is empty, so showResults() has just opened the list.
            // Closing it here keeps the "nothing found" text from appearing for a search that
            // failed.
            setOpen(false);
        });
}

void SearchPicker::showResults(const QJsonArray& records)
{
    m_results = QJsonArray();
    m_list->clear();
    for (const QJsonValue& v : records) {
        if (m_results.size() == kMaxResults)
            break;
        m_results.append(v);
        m_list->addItem(m_describe(v.toObject()));
    }
    if (m_error.isEmpty())
        setOpen(true);
    updateStatus();
}

void SearchPicker::setOpen(bool open)
{
    // An empty list is not shown even when asked to open, which also guarantees handleKey() at
    // least one row while the list is open.
    const bool visible = open && m_list->count() > 0;
    if (visible) {
        int height = 2 * m_list->frameWidth();
        for (int row = 0; row < m_list->count(); ++row)
            height += m_list->sizeHintForRow(row);
        m_list->setFixedHeight(height);
        // Nothing is selected at first, so Enter picks nothing until an arrow key has chosen a
        // row.
        m_list->setCurrentRow(-1);
    }
    m_list->setVisible(visible);
    // "Open" with no entries still counts for the "nothing found" line.
    setProperty("listOpen", open);
    updateStatus();
}

void SearchPicker::updateStatus()
{
    // Searching comes before an error, and an error before "nothing found", so at most one of them
    // is shown.
    QString text;
    if (m_busy)
        text = m_texts.searching;
    else if (!m_error.isEmpty())
        text = m_error;
    else if (property("listOpen").toBool() && !m_field->text().trimmed().isEmpty() && m_results.isEmpty())
        text = m_texts.nothing;
    m_status->setText(text);
    editor::setRole(m_status, !m_busy && !m_error.isEmpty() ? "error" : "muted");
    m_status->setVisible(!text.isEmpty());
}

void SearchPicker::pick(int row)
{
    if (row < 0 || row >= m_results.size())
        return;
    // Copied before the signal, because a slot may change the field and with it m_results.
    const QJsonObject record = m_results.at(row).toObject();
    setOpen(false);
    Q_EMIT picked(record);
}

bool SearchPicker::handleKey(int key)
{
    // Enter picks or does nothing; it never reaches a form around the picker.
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // A closed list leaves the other keys to the field.
    if (!isOpen())
        return enter;
    const int count = m_list->count();
    switch (key) {
    case Qt::Key_Down:
        // With no selection the row is -1, so Down goes to 0. From row 7 of 8 it wraps to 0, and
        // Up goes from -1 or 0 to the last row.
        m_list->setCurrentRow((m_list->currentRow() + 1) % count);
        return true;
    case Qt::Key_Up:
        m_list->setCurrentRow(m_list->currentRow() <= 0 ? count - 1 : m_list->currentRow() - 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pick(m_list->currentRow());
        return true;
    case Qt::Key_Escape:
        setOpen(false);
        return true;
    default:
        return false;
    }
}

bool SearchPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // A press beside the entries gives row -1, which pick() ignores, but the press is
            // consumed all the same.
            pick(m_list->indexAt(mouse->position().toPoint()).row());
            return true;
        }
    } else if (watched == m_field) {
        if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)->key()))
            return true;
        // Coming back to the field shows the earlier results again without a new search.
        if (event->type() == QEvent::FocusIn && !m_field->text().trimmed().isEmpty() && !m_results.isEmpty())
            setOpen(true);
        // Opening a popup such as the field's context menu also takes the focus, and that must not
        // close the list.
        if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            setOpen(false);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qv
