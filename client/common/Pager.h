#pragma once
#include <QWidget>

class QLabel;
class QPushButton;

namespace qv {

// "←  page / pages  →" under a paged list: the arrows that lead nowhere are disabled.
class Pager : public QWidget {
    Q_OBJECT
public:
    explicit Pager(QWidget* parent = nullptr);

    void setPage(int page, int pages);

    QPushButton* previousButton() const { return m_previous; }
    QPushButton* nextButton() const { return m_next; }
    QLabel* label() const { return m_label; }

Q_SIGNALS:
    void previousRequested();
    void nextRequested();

private:
    QPushButton* m_previous = nullptr;
    QLabel* m_label = nullptr;
    QPushButton* m_next = nullptr;
};

} // namespace qv
