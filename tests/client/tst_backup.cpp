// Backups of the service run inside the program: save one, change the data, restore it and get the
// backup's data back at the same address, the data from before kept aside; a file that is not a
// backup is refused before any question. Saves pictures of the page at 1280x800 and 1024x640.
#include "app/LocalBackup.h"
#include "app/LocalMode.h"
#include "common/Branding.h"
#include "common/ModalDialog.h"
#include "format/Format.h"
#include "common/FormLayout.h"
#include "settings/BackupPage.h"
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/Screens.h"
#include "support/SignedInSession.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// The names are sorted, so a test can compare them with a list written in alphabetical order
// whatever order the service answers in. One page of 50 is asked for, which is enough for the few
// parties added here.
QStringList partyNames(ApiClient& api, const QString& token)
{
    QStringList names;
    const Reply r = api.get(QStringLiteral("/api/customers?page=1&pageSize=50"), token);
    for (const QJsonValue& v : r.object().value(QStringLiteral("customers")).toArray())
        names << v.toObject().value(QStringLiteral("fullName")).toString();
    names.sort();
    return names;
}

// Returns true just for status 201 (created), so a refused or failed request fails the QVERIFY
// around the call.
bool addParty(ApiClient& api, const QString& token, const QString& name)
{
    return api.post(QStringLiteral("/api/customers"), {{"fullName", name}, {"partyType", "customer"}}, token).status == 201;
}

// Searches from the page's window, because the dialog is laid over the window and need not be a
// child of the page. Gives null when there is no dialog, so the tests use it both to wait for the
// question and to see that it has gone.
ConfirmDialog* openQuestion(QWidget* page)
{
    return page->window()->findChild<ConfirmDialog*>();
}

} // namespace

class TstBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyInterfaceResources(*qobject_cast<QApplication*>(QCoreApplication::instance())); }

    // The desktop's data folder and database are its user's alone, also those an earlier version
    // left readable by others.
    void dataFolderIsPrivate()
    {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("new/local-service"));
        {
            LocalService local;
            QString error;
            QVERIFY2(local.start(data, &error), qPrintable(error));
        }
        const auto mode = [](const QString& path) { return QFileInfo(path).permissions(); };
        const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
        const QString database = QDir(data).filePath(QStringLiteral("quorvix.sqlite"));
        QCOMPARE(mode(database), owner);
        QCOMPARE(mode(dir.filePath(QStringLiteral("new"))), owner | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        QFile::setPermissions(data, QFileInfo(data).permissions() | QFileDevice::ReadOther | QFileDevice::ExeOther);
        QFile::setPermissions(database, owner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        LocalService again;
        QString error;
        QVERIFY2(again.start(data, &error), qPrintable(error));
        QCOMPARE(mode(database), owner);
        QCOMPARE(mode(data), owner | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    }

    void backupChangeRestore()
    {
        // Declared before the service, so it is destroyed after it: the folder is removed once the
        // service object that keeps its data there is gone.
        QTemporaryDir dir;
        LocalService local;
        QString error;
        QVERIFY2(local.start(dir.filePath(QStringLiteral("data")), &error), qPrintable(error));
        QCOMPARE(LocalService::running(), &local);
        const QString baseUrl = local.baseUrl();
        ApiClient api(baseUrl);
        const Account owner = registerAccount(api, QStringLiteral("backup-owner"));
        QVERIFY2(owner.ok(), qPrintable(owner.error));
        QVERIFY(addParty(api, owner.token, QStringLiteral("Before Backup Traders")));

        BackupPage page(nullptr);
        page.resize(1280, 800);
        page.show();
        const QString backupFile = dir.filePath(QStringLiteral("copy.sqlite"));
        QString proposed;
        // Stands in for the save dialog: it keeps the name the page proposes and answers with a
        // fixed path. The captures are references, so both strings must still exist when the
        // button is clicked.
        page.chooseSaveFile = [&](QWidget*, const QString& p) {
            proposed = p;
            return backupFile;
        };
        QTest::mouseClick(page.backupButton(), Qt::LeftButton);
        // The backup may go on after the click returns; QTRY_VERIFY keeps the event loop running
        // until the page is idle or the wait times out.
        QTRY_VERIFY(!page.isBusy());
        QVERIFY2(page.backupMessage()->errorText().isEmpty(), qPrintable(page.backupMessage()->errorText()));
        QVERIFY(page.backupMessage()->successText().contains(QStringLiteral("copy.sqlite"))); // under its own button
        QVERIFY(proposed.endsWith(QStringLiteral("quorvix-backup-%1.sqlite").arg(QDate::currentDate().toString(Qt::ISODate))));
        const backup::BackupInfo info = backup::inspectBackup(backupFile);
        QVERIFY2(info.error.isEmpty(), qPrintable(info.error));
        // secsTo is negative when madeAt lies ahead of the clock, so the absolute value allows a
        // minute either way.
        QVERIFY(qAbs(info.madeAt.secsTo(QDateTime::currentDateTime())) < 60);
        grabToPng(&page, QStringLiteral("backup-page-1280x800"));
        page.resize(1024, 640);
        grabToPng(&page, QStringLiteral("backup-page-1024x640"));

        // Work after the backup, then the restore.
        QVERIFY(addParty(api, owner.token, QStringLiteral("After Backup Stores")));
        page.chooseOpenFile = [&](QWidget*) { return backupFile; };
        QTest::mouseClick(page.restoreButton(), Qt::LeftButton);
        QTRY_VERIFY(openQuestion(&page));
        // The question names the time stored in the backup, formatted as elsewhere in the program,
        // so the user can tell which backup is about to replace the data.
        QVERIFY(openQuestion(&page)->question().contains(formatDateTimeIN(info.madeAt)));
        QTest::mouseClick(openQuestion(&page)->yesButton(), Qt::LeftButton);
        QTRY_VERIFY(page.restoreMessage()->successText().contains(QStringLiteral("restored")));
        QCOMPARE(page.backupMessage()->text(), QString()); // the backup's result goes with a new action
        QTRY_VERIFY(!openQuestion(&page)); // the answered question goes

        // Same address, the session made before the backup still valid, the backup's data.
        QCOMPARE(local.baseUrl(), baseUrl);
        // "After Backup Stores" was added once the file had been written, so it must be gone.
        QCOMPARE(partyNames(api, owner.token), QStringList{QStringLiteral("Before Backup Traders")});
        // The data from before is a backup itself.
        const QString keptAside = page.restoreMessage()->successText().section(QStringLiteral("kept in "), 1).chopped(1);
        QVERIFY2(QFile::exists(keptAside), qPrintable(keptAside));
        QVERIFY(backup::inspectBackup(keptAside).error.isEmpty());

        // Writing goes on after the restore.
        QVERIFY(addParty(api, owner.token, QStringLiteral("New Day Mart")));
        // "Before Backup Traders" from the backup and the party just added.
        QCOMPARE(partyNames(api, owner.token).size(), 2);

        // Restoring the kept copy brings back what the restore replaced.
        page.chooseOpenFile = [&](QWidget*) { return keptAside; };
        QTest::mouseClick(page.restoreButton(), Qt::LeftButton);
        QTRY_VERIFY(openQuestion(&page));
        QTest::mouseClick(openQuestion(&page)->yesButton(), Qt::LeftButton);
        // The first restore's message also contains "restored", so the text alone could match too
        // early; the page must be idle as well.
        QTRY_VERIFY(!page.isBusy() && page.restoreMessage()->successText().contains(QStringLiteral("restored")));
        QVERIFY(!page.restoreMessage()->successText().contains(keptAside)); // a new copy of the data it replaced
        // "New Day Mart" is missing because it was added after this copy was set aside.
        QCOMPARE(partyNames(api, owner.token), (QStringList{QStringLiteral("After Backup Stores"), QStringLiteral("Before Backup Traders")}));
    }

    // A restore keeps the signed-in user signed in when the backup holds the account (the session
    // itself is newer than the backup); when it does not, the sign-in screen says why.
    void restoreKeepsTheSession()
    {
        QTemporaryDir dir;
        LocalService local;
        QString error;
        QVERIFY2(local.start(dir.filePath(QStringLiteral("data")), &error), qPrintable(error));
        ApiClient api(local.baseUrl());
        const Account owner = registerAccount(api, QStringLiteral("restore-owner"));
        QVERIFY2(owner.ok(), qPrintable(owner.error));
        const QString backupFile = dir.filePath(QStringLiteral("copy.sqlite"));
        QVERIFY(backup::writeBackup(local.databaseFile(), backupFile).isEmpty());

        // Signed in again after the backup: this session is not in it.
        const Reply again = api.post(QStringLiteral("/api/auth/login"), {{"identifier", owner.email}, {"password", testPassword()}});
        QCOMPARE(again.status, 200);
        const QString newer = again.object().value("token").toString();
        {
            SignedInSession session(local.baseUrl(), newer);
            QVERIFY(session.waitSignedIn());
            BackupPage page(session.auth());
            page.resize(1024, 640);
            page.show();
            page.chooseOpenFile = [&](QWidget*) { return backupFile; };
            QTest::mouseClick(page.restoreButton(), Qt::LeftButton);
            QTRY_VERIFY(openQuestion(&page));
            QVERIFY(openQuestion(&page)->isVisible()); // the question is seen
            grabToPng(page.window(), QStringLiteral("backup-restore-question-1024x640"));
            QTest::mouseClick(openQuestion(&page)->yesButton(), Qt::LeftButton);
            QTRY_VERIFY(page.restoreMessage()->successText().contains(QStringLiteral("restored")));
            QTRY_VERIFY(!session.auth()->isLoading());
            QVERIFY(session.auth()->isAuthenticated());
            QCOMPARE(session.auth()->error(), QString());
            QCOMPARE(api.get(QStringLiteral("/api/auth/me"), newer).status, 200);
            grabToPng(&page, QStringLiteral("backup-restored-1024x640"));
        }

        // An account the backup does not know: signed out, with the reason.
        const Account later = registerAccount(api, QStringLiteral("restore-later"));
        QVERIFY2(later.ok(), qPrintable(later.error));
        SignedInSession session(local.baseUrl(), later.token);
        QVERIFY(session.waitSignedIn());
        BackupPage page(session.auth());
        page.show();
        page.chooseOpenFile = [&](QWidget*) { return backupFile; };
        QTest::mouseClick(page.restoreButton(), Qt::LeftButton);
        QTRY_VERIFY(openQuestion(&page));
        QTest::mouseClick(openQuestion(&page)->yesButton(), Qt::LeftButton);
        QTRY_VERIFY(!session.auth()->isAuthenticated());
        QCOMPARE(session.auth()->error(), QStringLiteral("Backup restored. Please sign in again."));
        QTest::qWait(300); // the sign-out's request to the service answers before its client goes
    }

    void refusesWhatIsNotABackup()
    {
        QTemporaryDir dir;
        LocalService local;
        QString error;
        QVERIFY2(local.start(dir.filePath(QStringLiteral("data")), &error), qPrintable(error));
        BackupPage page(nullptr);
        page.show();
        // One file with foreign content and one of zero bytes. The second matters because SQLite
        // opens an empty file as a new, empty database, so opening without an error does not prove
        // that a file is a backup.
        const QList<std::pair<QString, QByteArray>> files{
            {QStringLiteral("notes.sqlite"), QByteArray("not a database at all")},
            {QStringLiteral("empty.sqlite"), QByteArray()},
        };
        for (const auto& [name, bytes] : files) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            f.close();
            // The file is closed first so that its bytes are on disk; a closed QFile still knows
            // its name.
            page.chooseOpenFile = [&](QWidget*) { return f.fileName(); };
            QTest::mouseClick(page.restoreButton(), Qt::LeftButton);
            QTRY_VERIFY(!page.isBusy());
            QCOMPARE(page.restoreMessage()->errorText(), QStringLiteral("This file is not a Quorvix backup."));
            QVERIFY(!openQuestion(&page));
        }
        // A path with no file behind it gets a message of its own, not the one for foreign files.
        page.chooseOpenFile = [&](QWidget*) { return dir.filePath(QStringLiteral("missing.sqlite")); };
        QTest::mouseClick(page.restoreButton(), Qt::LeftButton);
        QTRY_VERIFY(page.restoreMessage()->errorText().contains(QStringLiteral("was not found")));
    }
};

QTEST_MAIN(TstBackup)
#include "tst_backup.moc"
