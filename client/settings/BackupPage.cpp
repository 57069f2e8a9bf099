/*
 * Lets the user save a copy of this computer's database to a chosen file and put such a copy back
 * in its place. The two cards exist only when the local service was running at construction;
 * otherwise the page ends in a note. Writing a backup and inspecting a chosen file run on a worker
 * thread and report back on the page's thread, while the restore itself runs there directly, after
 * a confirmation. setBusy() brackets each of these steps. A finished restore also settles the
 * session, which is either read again or ended with a notice.
 */
#include "settings/BackupPage.h"

#include "app/LocalBackup.h"
#include "app/LocalMode.h"
#include "common/Card.h"
#include "common/FileChooser.h"
#include "common/FormLayout.h"
#include "common/ModalDialog.h"
#include "common/Styled.h"
#include "format/Format.h"
#include "session/AuthStore.h"
#include "settings/ProfileSettingsShell.h"

#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace qv {

namespace {

// Entries are parted by ;; as QFileDialog expects. Both dialogs share the string, so a file saved
// under the proposed name is listed when restoring; a copy with another ending is reached through
// the second entry.
const QString kFilter = QStringLiteral("Quorvix backups (*.sqlite);;All files (*)");

} // namespace

BackupPage::BackupPage(const ViewContext& context, QWidget* parent)
    : SettingsPage(context.auth, QStringLiteral("backup"), parent)
{
    // Both choosers are set before the early return below, so they can be called whichever kind of
    // service the program uses. QFileDialog gives an empty string on cancel, which the callers
    // take as the end of the action.
    chooseSaveFile = [](QWidget* owner, const QString& proposed) {
        return QFileDialog::getSaveFileName(owner, QStringLiteral("Save backup"), proposed, kFilter);
    };
    chooseOpenFile = [](QWidget* owner) {
        return QFileDialog::getOpenFileName(owner, QStringLiteral("Restore backup"), chooserFolder(QStandardPaths::DocumentsLocation), kFilter);
    };

    QWidget* page = frame()->content();
    auto* title = new QLabel(QStringLiteral("Backup"), page);
    title->setProperty("role", "heading");
    column()->addWidget(title);
    column()->addWidget(paragraph(QStringLiteral("A backup is a copy of all the data on this computer: accounts, bills, "
                                                 "customers, products, stock, purchases and expenses."),
                                  page));

    // Returning here leaves both buttons and both message lines null, and their accessors then
    // give null too. setBusy() and the slots use these pointers unchecked, which holds because
    // nothing is connected to the slots in this case.
    if (!LocalService::running()) {
        column()->addWidget(paragraph(QStringLiteral("This program works with a shared Quorvix service; its data is "
                                                     "backed up by the service's administrator."),
                                      page));
        column()->addStretch(1);
        return;
    }

    auto* save = new Card(page, QStringLiteral("Save a backup"));
    save->body()->addWidget(paragraph(QStringLiteral("Keep the copy on a pen drive or another computer, so that a "
                                                     "failed disk or a lost laptop does not take your bills with it."),
                                      save));
    m_backup = new QPushButton(QStringLiteral("Save backup..."), save);
    m_backup->setProperty("variant", "primary");
    connect(m_backup, &QPushButton::clicked, this, &BackupPage::saveBackup);
    save->body()->addWidget(m_backup, 0, Qt::AlignLeft);
    m_backupMessage = new MessageLine(save);
    save->body()->addWidget(m_backupMessage);
    column()->addWidget(save);

    auto* restore = new Card(page, QStringLiteral("Restore a backup"));
    restore->body()->addWidget(paragraph(QStringLiteral("Replaces all the data on this computer with the data of the "
                                                        "backup. The current data is first saved as a file in the data "
                                                        "folder."),
                                         restore));
    m_restore = new QPushButton(QStringLiteral("Restore backup..."), restore);
    connect(m_restore, &QPushButton::clicked, this, &BackupPage::restoreBackup);
    restore->body()->addWidget(m_restore, 0, Qt::AlignLeft);
    m_restoreMessage = new MessageLine(restore);
    restore->body()->addWidget(m_restoreMessage);
    column()->addWidget(restore);
    column()->addStretch(1);
    m_backup->setFocus();
}

// Locks both buttons together, since saving and restoring work on the same database. Called with
// false alone, working is null and both captions return to their resting text. With m_restore and
// "Checking...", both buttons are disabled but only the restore button changes its caption.
void BackupPage::setBusy(bool busy, QPushButton* working, const QString& workingText)
{
    m_busy = busy;
    m_backup->setEnabled(!busy);
    m_restore->setEnabled(!busy);
    m_backup->setText(busy && working == m_backup ? workingText : QStringLiteral("Save backup..."));
    m_restore->setText(busy && working == m_restore ? workingText : QStringLiteral("Restore backup..."));
}

void BackupPage::saveBackup()
{
    LocalService* local = LocalService::running();
    if (m_busy || !local)
        return;
    // The ISO form puts the year first, so backups in one folder sort by day. A second backup on
    // the same day is proposed under the same name.
    const QString proposed = QDir(chooserFolder(QStandardPaths::DocumentsLocation))
                                 .filePath(QStringLiteral("quorvix-backup-%1.sqlite").arg(QDate::currentDate().toString(Qt::ISODate)));
    const QString target = chooseSaveFile(this, proposed);
    if (target.isEmpty())
        return;
    m_backupMessage->clear();
    m_restoreMessage->clear();
    setBusy(true, m_backup, QStringLiteral("Saving..."));
    // The path, target and time are copied into the task. The continuation has the page as its
    // context: it runs on the page's thread, where widgets may be touched, and is dropped if the
    // page is destroyed first. An empty answer means success, any other is the text to show.
    QtConcurrent::run(backup::writeBackup, local->databaseFile(), target, QDateTime::currentDateTime())
        .then(this, [this, target](const QString& error) {
            setBusy(false);
            if (error.isEmpty())
                m_backupMessage->showSuccess(QStringLiteral("Backup saved as %1.").arg(QDir::toNativeSeparators(target)));
            else
                m_backupMessage->showError(error);
        });
}

void BackupPage::restoreBackup()
{
    if (m_busy || !LocalService::running())
        return;
    const QString file = chooseOpenFile(this);
    if (file.isEmpty())
        return;
    m_backupMessage->clear();
    m_restoreMessage->clear();
    setBusy(true, m_restore, QStringLiteral("Checking..."));
    // The file is inspected before the user is asked, because the question names the date found in
    // it. The page is released before the dialog opens, so a cancelled confirmation leaves no busy
    // state to undo.
    QtConcurrent::run(backup::inspectBackup, file).then(this, [this, file](const backup::BackupInfo& info) {
        setBusy(false);
        if (!info.error.isEmpty())
            m_restoreMessage->showError(info.error);
        else
            confirmRestore(file, info.madeAt);
    });
}

void BackupPage::confirmRestore(const QString& file, const QDateTime& madeAt)
{
    const QString question = QStringLiteral("Restore the backup made on %1? Everything on this computer is replaced by "
                                            "the data of that day; the current data is saved as a file first.")
                                 .arg(formatDateTimeIN(madeAt));
    confirmAction(this, question, [this, file, madeAt] {
        setBusy(true, m_restore, QStringLiteral("Restoring..."));
        // Painted before the service stops for the copy.
        QTimer::singleShot(0, this, [this, file, madeAt] {
            // Looked up again, as the service may have stopped since restoreBackup() checked. A
            // null pointer gets its own message below, because error is then still empty.
            LocalService* local = LocalService::running();
            QString keptAside;
            QString error;
            bool sessionKept = false;
            // The token is read before the data is replaced and handed over, so that the session
            // can be kept; without an AuthStore it is empty. sessionKept starts as false, so the
            // user is sent to sign in unless restore() sets it.
            const bool restored = local && local->restore(file, &keptAside, &error, auth() ? auth()->sessionToken() : QString(), &sessionKept);
            setBusy(false);
            if (!restored) {
                m_restoreMessage->showError(local ? error : QStringLiteral("The local service is not running."));
                return;
            }
            m_restoreMessage->showSuccess(QStringLiteral("The backup of %1 is restored. The data from before is kept in %2.")
                               .arg(formatDateTimeIN(madeAt), QDir::toNativeSeparators(keptAside)));
            if (!auth())
                return;
            // Still signed in when the restored data holds this account; else the sign-in screen
            // says why, not "Your session has expired".
            if (sessionKept)
                auth()->restoreSession();
            else
                auth()->logoutWithNotice(QStringLiteral("Backup restored. Please sign in again."));
        });
    });
}

} // namespace qv
