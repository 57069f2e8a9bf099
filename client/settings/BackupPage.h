#pragma once
#include "settings/SettingsPage.h"

#include <functional>

class QDateTime;
class QPushButton;

namespace qv {

class MessageLine;

// "backup": copies of the data of this computer (the service run inside the program), saved to a
// file the user chooses and restored from one after a confirmation naming the copy's date.
class BackupPage : public SettingsPage {
    Q_OBJECT
public:
    explicit BackupPage(const ViewContext& context, QWidget* parent = nullptr);

    // The file dialogs; tests put their own in place. An empty answer cancels.
    std::function<QString(QWidget*, const QString& proposed)> chooseSaveFile;
    std::function<QString(QWidget*)> chooseOpenFile;

    QPushButton* backupButton() const { return m_backup; }
    QPushButton* restoreButton() const { return m_restore; }
    // Each action's result, under its own button.
    MessageLine* backupMessage() const { return m_backupMessage; }
    MessageLine* restoreMessage() const { return m_restoreMessage; }
    bool isBusy() const { return m_busy; }

private:
    void saveBackup();
    void restoreBackup();
    void confirmRestore(const QString& file, const QDateTime& madeAt);
    void setBusy(bool busy, QPushButton* working = nullptr, const QString& workingText = {});

    QPushButton* m_backup = nullptr;
    QPushButton* m_restore = nullptr;
    MessageLine* m_backupMessage = nullptr;
    MessageLine* m_restoreMessage = nullptr;
    bool m_busy = false;
};

} // namespace qv
