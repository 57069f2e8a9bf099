#pragma once
#include "common/RecordDelegates.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class MessageLine;
struct TableColumn;

// A column whose cells are rich text made by `cell` from the record.
TableColumn htmlColumn(const QString& title, std::function<QString(const QJsonObject&)> cell, int width = 0);

// Seven (or however many) equal columns, each a 180-pixel track whose bar fills its share, the value
// under it and then the day's label.
class BarGraph : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Money, Count };
    BarGraph(Kind kind, QColor top, QColor bottom, QWidget* parent = nullptr);
    void setEntries(const QJsonArray& entries);
    const QJsonArray& entries() const { return m_entries; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
    QColor m_top;
    QColor m_bottom;
    QJsonArray m_entries;
};

namespace adminui {
// formatAdminDateTime for a rich-text cell: "2 Jan 2027, 4:02 pm" breaks only after its comma.
QString dateTimeHtml(const QJsonValue& value, const QString& fallback);
} // namespace adminui

// A cell that only reserves room (a widget placed over it shows the content).
class ReservedCellDelegate : public RecordDelegate {
    Q_OBJECT
public:
    ReservedCellDelegate(QSize size, QObject* parent = nullptr)
        : RecordDelegate(parent)
        , m_size(size)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return m_size; }
    void setSize(QSize size) { m_size = size; }

protected:
    void paintContent(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override {}

private:
    QSize m_size;
};

// The sales team member form: full name (required), e-mail (checked when given), phone and "Add
// Member". The console shows it twice over the same values.
class SalesMemberForm : public QWidget {
    Q_OBJECT
public:
    explicit SalesMemberForm(QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* emailField() const { return m_email; }
    QLineEdit* phoneField() const { return m_phone; }
    QPushButton* addButton() const { return m_add; }
    MessageLine* messageLine() const { return m_message; }
    // Copies another form's values as they are typed.
    void mirror(SalesMemberForm* other);
    void setAdding(bool adding);
    void clearFields();
    // The form's own notice for a missing name or a malformed e-mail; empty when it may be sent.
    QString problem() const;

Q_SIGNALS:
    void addRequested();

private:
    QLineEdit* m_name = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_phone = nullptr;
    QPushButton* m_add = nullptr;
    MessageLine* m_message = nullptr;
};

} // namespace qv
