#include "common/ModalDialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace qv {

ModalDialog::ModalDialog(QWidget* host, int maxPanelWidth)
    : Overlay(host)
    , m_maxWidth(maxPanelWidth)
{
    setObjectName(QStringLiteral("modalDialog"));
    panel()->setProperty("modal", true);
    auto* outer = new QVBoxLayout(panel());
    outer->setContentsMargins(24, 18, 24, 24);
    outer->setSpacing(14);
    auto* top = new QHBoxLayout;
    m_title = new QLabel(panel());
    m_title->setProperty("role", QStringLiteral("subheading"));
    m_close = new QPushButton(QStringLiteral("x"), panel());
    m_close->setObjectName(QStringLiteral("drawerClose"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    top->addWidget(m_title, 1);
    top->addWidget(m_close);
    outer->addLayout(top);
    m_body = new QVBoxLayout;
    m_body->setSpacing(12);
    outer->addLayout(m_body, 1);
    connect(m_close, &QPushButton::clicked, this, &ModalDialog::requestClose);
}

void ModalDialog::setTitle(const QString& title)
{
    m_title->setText(title);
    panel()->setAccessibleName(title);
}

void ModalDialog::setBusy(bool busy)
{
    setBusyState(busy);
    m_close->setEnabled(!busy);
}

void ModalDialog::layoutPanel()
{
    const int margin = 24;
    const int w = qMin(m_maxWidth, width() - 2 * margin);
    const int h = qMin(qMax(panel()->sizeHint().height(), 160), height() - 2 * margin);
    panel()->setGeometry((width() - w) / 2, qMax(margin, (height() - h) / 2), w, h);
}

bool confirmAction(QWidget* parent, const QString& question)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), question,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("confirmDialog"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace qv
