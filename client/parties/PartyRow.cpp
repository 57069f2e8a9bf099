#include "parties/PartyRow.h"

#include "common/ElidedLabel.h"
#include "parties/PartyText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qv {

namespace {

// The same in every row, with or without the Ledger button, so that the other three columns keep
// their widths from row to row.
constexpr int kActionsWidth = 170;

// Returns the cell and hands its layout back through the pointer. The widget owns the layout, so
// callers only add to it.
QWidget* cell(QWidget* parent, QBoxLayout** layout, QBoxLayout::Direction direction)
{
    auto* w = new QWidget(parent);
    *layout = new QBoxLayout(direction, w);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(direction == QBoxLayout::LeftToRight ? 10 : 2);
    return w;
}

} // namespace

PartyRow::PartyRow(const QJsonObject& party, int position, const QString& noInitials, QWidget* parent)
    : QFrame(parent)
    , m_party(party)
{
    setObjectName(QStringLiteral("partyRow"));
    // The #partyRow selector limits the border and background to this frame; a bare rule would
    // also reach the labels and buttons inside.
    setStyleSheet(QStringLiteral("#partyRow { border-top: 1px solid #EEF0F5; background: transparent; }"
                                 "#partyRow[menuOpen=\"true\"] { background: #F8FAFF; }"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(16, 10, 16, 10);
    // C++ leaves the order in which these arguments are evaluated open, so no build method may
    // rely on another having run.
    placeCells(h, buildName(position, noInitials), buildContact(), buildBalance(), buildActions());
}

void PartyRow::placeCells(QHBoxLayout* layout, QWidget* name, QWidget* contact, QWidget* balance, QWidget* actions)
{
    layout->setSpacing(12);
    // Ignored drops the width each content asks for, so a long name can't widen its column and the
    // 4:3:3 stretch alone divides the space. In a row 1000 wide, margins (32), gaps (36) and
    // actions (170) leave 762: about 305, 229 and 229.
    for (QWidget* w : {name, contact, balance})
        w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    actions->setFixedWidth(kActionsWidth);
    layout->addWidget(name, 4);
    layout->addWidget(contact, 3);
    layout->addWidget(balance, 3);
    layout->addWidget(actions, 0);
}

QWidget* PartyRow::buildName(int position, const QString& noInitials)
{
    QBoxLayout* h = nullptr;
    QWidget* w = cell(this, &h, QBoxLayout::LeftToRight);
    const QString name = m_party.value(QLatin1String("fullName")).toString();
    m_avatar = new QLabel(parties::initials(name, noInitials), w);
    m_avatar->setObjectName(QStringLiteral("avatar"));
    m_avatar->setAlignment(Qt::AlignCenter);
    m_avatar->setFixedSize(38, 38);
    m_avatar->setStyleSheet(QStringLiteral("background: %1; border-radius: 19px; color: #1F2937; font-weight: 700;")
                                .arg(parties::avatarColor(position).name()));
    h->addWidget(m_avatar);
    m_name = new ElidedLabel(name, w);
    m_name->setObjectName(QStringLiteral("partyName"));
    m_name->setStyleSheet(QStringLiteral("font-weight: 600;"));
    h->addWidget(m_name, 1);
    return w;
}

QWidget* PartyRow::buildContact()
{
    QBoxLayout* h = nullptr;
    QWidget* w = cell(this, &h, QBoxLayout::LeftToRight);
    m_phone = new QLabel(parties::phoneText(m_party), w);
    m_phone->setTextFormat(Qt::PlainText);
    m_phone->setStyleSheet(QStringLiteral("font-weight: 700;"));
    h->addWidget(m_phone);
    auto* badge = new QLabel(QStringLiteral("✓"), w);
    badge->setObjectName(QStringLiteral("whatsapp-badge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(16, 16);
    badge->setStyleSheet(QStringLiteral("background: #25D366; color: white; border-radius: 8px; font-size: 10px; font-weight: 700;"));
    badge->setToolTip(QStringLiteral("WhatsApp"));
    h->addWidget(badge);
    h->addStretch(1);
    return w;
}

QWidget* PartyRow::buildBalance()
{
    QBoxLayout* v = nullptr;
    QWidget* w = cell(this, &v, QBoxLayout::TopToBottom);
    m_balance = new QLabel(parties::balanceText(m_party), w);
    m_balance->setStyleSheet(QStringLiteral("font-weight: 700;"));
    v->addWidget(m_balance);
    auto* caption = new QLabel(QStringLiteral("You Collect ↓"), w);
    caption->setObjectName(QStringLiteral("balanceCaption"));
    caption->setStyleSheet(QStringLiteral("color: #6B7280; font-size: 11px;"));
    v->addWidget(caption);
    return w;
}

QWidget* PartyRow::buildActions()
{
    QBoxLayout* h = nullptr;
    QWidget* w = cell(this, &h, QBoxLayout::LeftToRight);
    // The leading stretch pushes the buttons to the right edge, so the menu button sits at the
    // same place in each row.
    h->addStretch(1);
    if (m_party.value(QLatin1String("id")).toInteger() == 1) {
        m_ledger = new QPushButton(QStringLiteral("Ledger"), w);
        m_ledger->setProperty("variant", "secondary");
        h->addWidget(m_ledger);
    }
    m_more = new QPushButton(QStringLiteral("•••"), w);
    m_more->setObjectName(QStringLiteral("rowMenuButton"));
    // The dots are the same in every row and tell a screen reader nothing, so the name says whose
    // actions these are.
    m_more->setAccessibleName(QStringLiteral("Actions for ") + m_party.value(QLatin1String("fullName")).toString());
    m_more->setFixedWidth(52);
    connect(m_more, &QPushButton::clicked, this, &PartyRow::menuRequested);
    h->addWidget(m_more);
    return w;
}

void PartyRow::setMenuOpen(bool open)
{
    setProperty("menuOpen", open); // the row is marked has-open-menu
    setProperty("class", open ? QStringLiteral("has-open-menu") : QString());
    // Qt does not apply property selectors again when a dynamic property changes. Without this
    // unpolish and polish the menuOpen background would not appear or go away.
    style()->unpolish(this);
    style()->polish(this);
}

} // namespace qv
