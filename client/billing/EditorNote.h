#pragma once
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class InvoiceStore;
class MessageLine;

// The note's reference in the document editor: the number of the invoice it adjusts (typed, or
// scanned from the printed bill: Enter loads it, and the note takes the invoice's customer, place of
// supply and, for a sales return, its lines at quantity 0), the invoice's date and the reason.
class NoteSection : public QWidget {
    Q_OBJECT
public:
    NoteSection(InvoiceStore* store, const QString& kind, QWidget* parent);

    QLineEdit* originalNumber() const { return m_number; }
    QPushButton* loadButton() const { return m_load; }
    QLabel* originalDate() const { return m_date; }
    QComboBox* reason() const { return m_reason; }
    MessageLine* message() const { return m_message; }

    // Reads the typed invoice and makes the note adjust it; a failure shows in the section.
    void loadOriginal();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    InvoiceStore* m_store;
    QString m_kind;
    bool m_showing = false;
    QLineEdit* m_number = nullptr;
    QPushButton* m_load = nullptr;
    QLabel* m_date = nullptr;
    QComboBox* m_reason = nullptr;
    MessageLine* m_message = nullptr;
};

} // namespace qv
