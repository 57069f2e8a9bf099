#include "settings/SettingsPage.h"

#include "settings/ProfileSettingsShell.h"

#include <QLabel>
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

    m_error = new QLabel(content);
    m_error->setProperty("role", "error");
    m_error->setWordWrap(true);
    m_error->hide();
    m_success = new QLabel(content);
    m_success->setProperty("role", "success");
    m_success->setWordWrap(true);
    m_success->hide();
}

void SettingsPage::addMessageLines()
{
    m_column->addWidget(m_error);
    m_column->addWidget(m_success);
}

QString SettingsPage::errorText() const { return m_error->text(); }
QString SettingsPage::successText() const { return m_success->text(); }

void SettingsPage::setErrorText(const QString& text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

void SettingsPage::setSuccessText(const QString& text)
{
    m_success->setText(text);
    m_success->setVisible(!text.isEmpty());
}

QString SettingsPage::requiredLabel(const QString& text)
{
    return QStringLiteral("<span style=\"color:#dc2626\">*</span> ") + text.toHtmlEscaped();
}

} // namespace qv
