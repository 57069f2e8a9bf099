#pragma once
#include <QPlainTextEdit>

namespace qv {

// A multi-line text field that is always tall enough for its number of rows, whatever font or
// style sheet it gets later; Tab moves on to the next field.
class TextArea : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextArea(int rows, QWidget* parent = nullptr);

    int rows() const { return m_rows; }
    void setRows(int rows);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    int rowsHeight() const;

    int m_rows;
};

} // namespace qv
