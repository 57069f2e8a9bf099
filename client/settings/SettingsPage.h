#pragma once
#include "shell/ScreenView.h"

class QLabel;
class QVBoxLayout;

namespace qv {

class AuthStore;
class ProfileSettingsShell;

// What the three business settings pages share: the settings frame with the page's key active,
// navigate() passed on, and one error line and one success line under the header.
class SettingsPage : public ScreenView {
    Q_OBJECT
public:
    SettingsPage(AuthStore* auth, const QString& sectionKey, QWidget* parent);

    ProfileSettingsShell* frame() const { return m_frame; }
    QLabel* errorLine() const { return m_error; }
    QLabel* successLine() const { return m_success; }
    QString errorText() const;
    QString successText() const;

protected:
    AuthStore* auth() const { return m_auth; }
    // The page's column inside the frame; the header goes first, then addMessageLines().
    QVBoxLayout* column() const { return m_column; }
    void addMessageLines();
    void setErrorText(const QString& text);
    void setSuccessText(const QString& text);
    // A label with a red "*" before the text.
    static QString requiredLabel(const QString& text);

private:
    AuthStore* m_auth;
    ProfileSettingsShell* m_frame;
    QVBoxLayout* m_column;
    QLabel* m_error;
    QLabel* m_success;
};

} // namespace qv
