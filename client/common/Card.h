#pragma once
#include <QFrame>

class QLabel;
class QVBoxLayout;

namespace qv {

// A white rounded card with an optional title line.
class Card : public QFrame {
    Q_OBJECT
public:
    explicit Card(QWidget* parent = nullptr, const QString& title = QString());

    void setTitle(const QString& title);
    QVBoxLayout* body() const { return m_body; }

private:
    QLabel* m_title = nullptr;
    QVBoxLayout* m_body = nullptr;
};

} // namespace qv
