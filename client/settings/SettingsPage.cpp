/*
 * Sets up what the settings pages have in common: the settings frame fills the page, and a padded
 * column inside it takes what the derived page adds. A single message line carries both errors and
 * successes, and its kind decides whether an empty text may clear it.
 */
#include "settings/SettingsPage.h"

#include "common/FormLayout.h"
#include "settings/ProfileSettingsShell.h"

#include <QVBoxLayout>

namespace qv {

SettingsPage::SettingsPage(AuthStore* auth, const QString& sectionKey, QWidget* parent)
    : ScreenView(parent)
    , m_auth(auth)
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_frame = new ProfileSettingsShell(this);
    m_frame->setActiveSection(sectionKey);
    connect(m_frame, &ProfileSettingsShell::navigate, this, [this](const QString& key) { Q_EMIT navigate(key); });
    root->addWidget(m_frame);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("settingsPage"));
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(32, 28, 32, 32);
    m_column->setSpacing(16);
    m_frame->setContent(content);

    // Created here but put into the column only by addMessageLine(), so a derived page can place
    // its header above it.
    m_message = new MessageLine(content);
}

void SettingsPage::addMessageLine()
{
    m_column->addWidget(m_message);
}

QString SettingsPage::errorText() const { return m_message->errorText(); }
QString SettingsPage::successText() const { return m_message->successText(); }

void SettingsPage::setErrorText(const QString& text)
{
    // An empty text clears the line only while it shows an error, so resetting the error leaves a
    // success message standing.
    if (!text.isEmpty())
        m_message->showError(text);
    else if (m_message->kind() == MessageLine::Kind::Error)
        m_message->clear();
    if (!text.isEmpty())
        revealWidget(m_message);
}

void SettingsPage::setSuccessText(const QString& text)
{
    if (!text.isEmpty())
        m_message->showSuccess(text);
    else if (m_message->kind() == MessageLine::Kind::Success)
        m_message->clear();
    // Clearing must not scroll the page, so only a non-empty text is revealed.
    if (!text.isEmpty())
        revealWidget(m_message);
}

} // namespace qv
