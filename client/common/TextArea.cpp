/*
 * Reports a height computed from the row count as both the preferred and the minimum size, and
 * asks the layout to read it again when the rows, font or style change.
 */
#include "common/TextArea.h"

#include <QEvent>
#include <QTextDocument>

namespace qv {

TextArea::TextArea(int rows, QWidget* parent)
    : QPlainTextEdit(parent)
    , m_rows(qMax(1, rows))
{
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TextArea::setRows(int rows)
{
    m_rows = qMax(1, rows);
    updateGeometry();
}

int TextArea::rowsHeight() const
{
    // Measured at the time of asking: the style sheet sets the font and padding after construction.
    const_cast<TextArea*>(this)->ensurePolished();
    const QMargins frame = contentsMargins();
    const QMargins viewport = viewportMargins();
    // For 3 rows, a line spacing of 16 and a document margin of 4, this is 48 + 8 + 2 = 58, plus
    // the frame and viewport margins.
    return m_rows * fontMetrics().lineSpacing() + 2 * int(document()->documentMargin()) + frame.top()
        + frame.bottom() + viewport.top() + viewport.bottom() + 2;
}

QSize TextArea::sizeHint() const
{
    return {QPlainTextEdit::sizeHint().width(), rowsHeight()};
}

QSize TextArea::minimumSizeHint() const
{
    return {QPlainTextEdit::minimumSizeHint().width(), rowsHeight()};
}

void TextArea::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
}

} // namespace qv
