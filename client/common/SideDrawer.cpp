/*
 * Builds a drawer from a top bar, a scrolling body and a foot, and connects its buttons to a form
 * controller. Saving is left to the owner: the save buttons and the form's submit only raise
 * saveRequested(), and the owner calls setSaving() around its work. The busy state kept by Overlay
 * is the one record of a save in progress, and m_edited records the changes made since opening.
 */
#include "common/SideDrawer.h"
#include "common/ButtonText.h"
#include "common/FormLayout.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace qv {

SideDrawer::SideDrawer(QWidget* host, int maxPanelWidth)
    : Overlay(host)
    , m_maxWidth(maxPanelWidth)
    , m_saveText(QStringLiteral("Save & Update"))
{
    setObjectName(QStringLiteral("sideDrawer"));
    panel()->setProperty("drawer", true);
    auto* outer = new QVBoxLayout(panel());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    outer->addWidget(buildTop());

    auto* scroll = m_scroll = new QScrollArea(panel());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* bodyWidget = m_bodyWidget = new QWidget(scroll);
    bodyWidget->setObjectName(QStringLiteral("drawerBody"));
    m_body = new QVBoxLayout(bodyWidget);
    m_body->setContentsMargins(24, 20, 24, 20);
    m_body->setSpacing(14);
    scroll->setWidget(bodyWidget);
    // Only the body stretches, so the top bar and the foot keep their height and stay in view
    // while the body scrolls.
    outer->addWidget(scroll, 1);

    outer->addWidget(buildFoot());

    // Must come after buildFoot(), which creates the message line handed over here.
    m_form = new FormController(panel(), m_message);
    connect(m_form, &FormController::submitRequested, this, [this] {
        // A submit from the form counts only while the foot's save button is visible, so a view
        // that hides that button also turns off saving from the keyboard.
        if (!isSaving() && m_footSave->isVisible())
            Q_EMIT saveRequested();
    });
    connect(m_form, &FormController::edited, this, [this] { m_edited = true; });
    connect(m_close, &QPushButton::clicked, this, &SideDrawer::dismiss);
    connect(m_cancel, &QPushButton::clicked, this, &SideDrawer::dismiss);
    for (QPushButton* b : {m_topSave, m_footSave})
        connect(b, &QPushButton::clicked, this, [this] {
            if (!isSaving())
                Q_EMIT saveRequested();
        });
}

QFrame* SideDrawer::buildTop()
{
    auto* top = new QFrame(panel());
    top->setObjectName(QStringLiteral("drawerTop"));
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(20, 14, 20, 14);
    topRow->setSpacing(12);
    m_close = new QPushButton(QStringLiteral("x"), top);
    m_close->setObjectName(QStringLiteral("drawerClose"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setCursor(Qt::PointingHandCursor);
    m_title = new QLabel(top);
    m_title->setProperty("role", QStringLiteral("subheading"));
    m_topSave = new QPushButton(buttonText(m_saveText), top);
    m_topSave->setProperty("variant", QStringLiteral("primary"));
    topRow->addWidget(m_close);
    topRow->addWidget(m_title, 1);
    topRow->addWidget(m_topSave);
    return top;
}

QFrame* SideDrawer::buildFoot()
{
    auto* foot = new QFrame(panel());
    foot->setObjectName(QStringLiteral("drawerFoot"));
    auto* footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(20, 12, 20, 12);
    footRow->setSpacing(10);
    m_message = new MessageLine(foot);
    footRow->addWidget(m_message, 1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), foot);
    m_footSave = new QPushButton(buttonText(m_saveText), foot);
    m_footSave->setProperty("variant", QStringLiteral("primary"));
    footRow->addWidget(m_cancel);
    footRow->addWidget(m_footSave);
    return foot;
}

void SideDrawer::setTitle(const QString& title)
{
    m_title->setText(title);
    panel()->setAccessibleName(title);
}

QString SideDrawer::title() const
{
    return m_title->text();
}

// During a save the new text is only stored, so that "Saving..." stays on the buttons;
// setSaving(false) then puts it on them.
void SideDrawer::setSaveText(const QString& text)
{
    m_saveText = text;
    if (!isSaving()) {
        m_topSave->setText(buttonText(text));
        m_footSave->setText(buttonText(text));
    }
}

// Clears what the last use left behind: message, edited mark and scroll position. Values filled in
// before this call therefore do not count as unsaved, while edits the form reports afterwards do.
void SideDrawer::open()
{
    m_form->watch(m_bodyWidget);
    m_message->clear();
    m_edited = false;
    m_scroll->verticalScrollBar()->setValue(0);
    Overlay::open();
}

// Adds the drawer's own mark to the base class's answer; either one is enough.
bool SideDrawer::hasUnsavedChanges() const
{
    return m_edited || Overlay::hasUnsavedChanges();
}

void SideDrawer::showError(const QString& text)
{
    m_message->showError(text);
}

QString SideDrawer::errorText() const
{
    return m_message->errorText();
}

// Repeating the current state does nothing, so the form's begin() and finish() stay paired.
// begin() gets the save button while it is still enabled and shows its usual text, and finish()
// runs once all the buttons are enabled again.
void SideDrawer::setSaving(bool saving)
{
    if (saving == isSaving())
        return;
    if (saving)
        m_form->begin(m_footSave);
    setBusyState(saving);
    for (QPushButton* b : {m_topSave, m_footSave}) {
        b->setText(saving ? QStringLiteral("Saving...") : buttonText(m_saveText));
        b->setEnabled(!saving);
    }
    m_cancel->setEnabled(!saving);
    m_close->setEnabled(!saving);
    if (!saving)
        m_form->finish();
}

void SideDrawer::layoutPanel()
{
    // With a maximum of 860, a host 1200 wide gets a panel at x = 340, and a host 600 wide gets
    // one at x = 0 that covers it.
    const int w = qMin(m_maxWidth, width());
    panel()->setGeometry(width() - w, 0, w, height());
    // The body was laid out while hidden; re-evaluate whether it needs a scroll bar at this size.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Passing through AlwaysOff makes this a real change; setting the policy already in force
    // would do nothing.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

} // namespace qv
