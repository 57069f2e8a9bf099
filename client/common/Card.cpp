/*
 * Lays out a card as a column whose first row is the title label, so widgets added through body()
 * come below it; an empty title hides the label.
 */
#include "common/Card.h"

#include <QBoxLayout>
#include <QLabel>

namespace qv {

Card::Card(QWidget* parent, const QString& title)
    : QFrame(parent)
{
    setProperty("card", true);
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(20, 18, 20, 18);
    m_body->setSpacing(12);
    m_title = new QLabel(this);
    m_title->setProperty("role", QStringLiteral("subheading"));
    m_body->addWidget(m_title);
    setTitle(title);
}

void Card::setTitle(const QString& title)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
}

} // namespace qv
