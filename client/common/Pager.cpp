/*
 * Shows the current page between two arrows that merely emit requests, so the page changes when
 * the owner answers with setPage.
 */
#include "common/Pager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace qv {

Pager::Pager(QWidget* parent)
    : QWidget(parent)
{
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    m_previous = new QPushButton(QStringLiteral("←"), this);
    m_previous->setAccessibleName(QStringLiteral("Previous page"));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("pager"));
    m_next = new QPushButton(QStringLiteral("→"), this);
    m_next->setAccessibleName(QStringLiteral("Next page"));
    for (QPushButton* arrow : {m_previous, m_next})
        arrow->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700; padding: 4px 14px;"));
    connect(m_previous, &QPushButton::clicked, this, &Pager::previousRequested);
    connect(m_next, &QPushButton::clicked, this, &Pager::nextRequested);
    h->addWidget(m_previous);
    h->addWidget(m_label);
    h->addWidget(m_next);
    // Gives the label a text and disables both arrows until the owner sets real numbers.
    setPage(1, 1);
}

// Pages count from 1, and the arrows stop at the ends: 1 of 3 enables just "next", 2 of 3 both, 3
// of 3 just "previous".
void Pager::setPage(int page, int pages)
{
    m_label->setText(QString::number(page) + QStringLiteral(" / ") + QString::number(pages));
    m_previous->setEnabled(page > 1);
    m_next->setEnabled(page < pages);
}

} // namespace qv
