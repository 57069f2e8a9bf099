#pragma once
#include "shell/ScreenView.h"

class QVBoxLayout;

namespace qv {

class AuthStore;
class MessageLine;
class ProfileSettingsShell;

// What the three business settings pages share: the settings frame with the page's key active,
// navigate() passed on, and the page's message line under the header (its errors and successes;
// the space of one line is kept while it is empty).
class SettingsPage : public ScreenView {
    Q_OBJECT
public:
    SettingsPage(AuthStore* auth, const QString& sectionKey, QWidget* parent);

    ProfileSettingsShell* frame() const { return m_frame; }
    MessageLine* messageLine() const { return m_message; }
    QString errorText() const;
    QString successText() const;

protected:
    AuthStore* auth() const { return m_auth; }
    // The page's column inside the frame; the header goes first, then addMessageLines().
    QVBoxLayout* column() const { return m_column; }
    void addMessageLine();
    void setErrorText(const QString& text);
    // Shows the text and scrolls it into view.
    void setSuccessText(const QString& text);

private:
    AuthStore* m_auth;
    ProfileSettingsShell* m_frame;
    QVBoxLayout* m_column;
    MessageLine* m_message;
};

} // namespace qv
