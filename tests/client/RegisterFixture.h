/*
 * Drives the sales register through a live service, as the common base of widget tests. A test
 * class derives from the fixture and calls startService once, then newAccount and endAccount
 * around its test functions. Documents built by document() reach the service through save(), and
 * stored() reads them back, both over HTTP, while the screen works through its own session and
 * store. Links, proposed file names and download paths end in members the test can inspect.
 * Screens hold pointers into the fixture, so they have to be destroyed before endAccount.
 */
#pragma once
// What the sales register's widget tests share: the service (with a mail sink) and a fresh signed-in
// account per test, the program's billing store, the register opened on it with its downloads and
// link handler caught, and a few documents and shop records to start from.
#include "billing/InvoiceGateway.h"
#include "billing/SampleDocument.h"
#include "billing/EditorPickers.h"
#include "billing/InvoiceEditor.h"
#include "billing/InvoiceStore.h"
#include "common/Branding.h"
#include "common/ModalDialog.h"
#include "common/RecordTable.h"
#include "sales/RegisterOverlays.h"
#include "sales/SalesDashboard.h"
#include "billing/EditorBarcode.h"
#include "billing/EditorLines.h"
#include "common/Card.h"
#include "common/FormLayout.h"
#include "common/TextArea.h"
#include "sales/RegisterDelegates.h"
#include "service/ServiceClient.h"
#include "support/Accounts.h"
#include "support/Outcome.h"
#include "support/ApiClient.h"
#include "support/Screens.h"
#include "support/SmtpSink.h"
#include "support/SignedInSession.h"
#include "support/TestService.h"

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QFile>
#include <QLabel>
#include <QPdfView>
#include <QSignalSpy>
#include <QLineEdit>
#include <QPdfDocument>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>


namespace qv::test {

// A payload for save(), which takes the number from invoice.number. The single line has quantity 2
// and 18 % tax, so a rate of 100 means 200 before tax and 36 of tax.
inline QJsonObject document(const QString& number, const QString& status, const QString& customer, double rate,
                            const QString& type = QStringLiteral("invoice"))
{
    return {{"documentType", type},
            {"company", QJsonObject{{"name", "Green Leaf Traders"}, {"address", "12 MG Road, Pune"}}},
            {"client", QJsonObject{{"name", customer}, {"phone", "98450 12345"}, {"address", "4 Park St, Pune, Maharashtra"}}},
            {"invoice", QJsonObject{{"number", number}, {"issueDate", "2026-04-01"}, {"status", status}}},
            {"payment", QJsonObject{{"taxRate", 18}}},
            {"items", QJsonArray{QJsonObject{{"id", "l1"}, {"productName", "Basmati Rice 5kg"}, {"hsnSac", "1006"},
                                             {"quantity", 2}, {"rate", rate}, {"taxRate", 18}}}}};
}

// The screen's "..." button of a row, in the table's viewport, once the rows are laid out.
inline QPoint moreButton(SalesDashboard* screen, int row)
{
    // Row 0 stands for the whole table: above 30 pixels its rows count as laid out. Without rows
    // the wait times out and the point returned is (0, 0).
    if (!QTest::qWaitFor([&] { return screen->table()->view()->rowHeight(0) > 30; }))
        return {};
    return screen->table()->actionRect(row, QStringLiteral("more")).center();
}

// The order of the members matters: they are destroyed from the last to the first, so the store
// goes before the gateway it points to.
class RegisterFixture {
protected:
    // For initTestCase.
    void startService(const QString& appName)
    {
        // The names and paths decide where a QSettings object keeps its file, so they are set
        // before the program's code creates one.
        QCoreApplication::setOrganizationName(QStringLiteral("QuorvixTest"));
        QCoreApplication::setApplicationName(appName);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
        applyInterfaceResources(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        QVERIFY(m_sink.isListening());
        // The mail settings belong to the configuration the service starts with, so they come
        // before the start; baseUrl() is read after it.
        m_svc.config().smtpUrl = m_sink.url();
        m_svc.config().mailFrom = QStringLiteral("bills@greenleaf.example");
        QV_START_SERVICE(m_svc);
        m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
    }

    // For init: a new account per test, so that its register starts empty.
    void newAccount()
    {
        m_svc.forgetRateLimits();
        // Counts on through the whole run: the third test gets the account "register3" and the
        // folder "Downloads3".
        static int n = 0;
        m_account = verifiedAccount(m_svc, *m_api, QStringLiteral("register%1").arg(++n));
        QVERIFY2(m_account.ok(), qPrintable(m_account.error));
        m_session = std::make_unique<SignedInSession>(m_svc.baseUrl(), m_account.token);
        QVERIFY(m_session->waitSignedIn());
        // The store is new but the gateway stays the same object for the whole run.
        m_store = std::make_unique<InvoiceStore>(&m_gateway);
        m_downloads = m_dir.filePath(QStringLiteral("Downloads%1").arg(n));
        m_opened.clear();
    }

    // For cleanup.
    void endAccount()
    {
        // Taken down in the reverse order of newAccount.
        m_store.reset();
        m_session.reset();
    }

    std::unique_ptr<SalesDashboard> openScreen(const QString& key, const QString& type, QSize size = QSize(1280, 800))
    {
        auto screen = std::make_unique<SalesDashboard>(ViewContext{m_session->auth(), m_store.get()});
        // The handlers capture the fixture. Returning true reports the link as opened, though it
        // is merely recorded.
        screen->setShareEnvironment({[this](const QUrl& url) { m_opened << url; return true; }, m_downloads});
        // Answers at once with the same path each time, so a second save meets the file of the
        // first, even one from an earlier test.
        screen->setSaveChooser([this](QWidget*, const QString& proposed) {
            m_proposed = proposed;
            return m_dir.filePath(QStringLiteral("chosen.pdf"));
        });
        screen->setActiveScreen(key);
        screen->setDocumentType(type);
        screen->resize(size);
        screen->show();
        if (!QTest::qWaitForWindowExposed(screen.get()))
            return nullptr;
        return screen;
    }

    void save(const QJsonObject& payload)
    {
        const QString number = payload.value("invoice").toObject().value("number").toString();
        const Reply reply = m_api->put(QStringLiteral("/api/invoices/") + number, QJsonObject{{"payload", payload}}, m_account.token);
        QVERIFY2(reply.status == 200, qPrintable(reply.describe()));
    }

    QJsonObject stored(const QString& number)
    {
        // An empty object when the reply holds no invoice, so a test can check for absence too.
        return m_api->get(QStringLiteral("/api/invoices/") + number, m_account.token).object().value("invoice").toObject();
    }

    // A company profile the editor can save with, and one customer.
    void seedShop()
    {
        QCOMPARE(m_api->put(QStringLiteral("/api/company-profile"),
                            {{"companyName", "Green Leaf Traders"}, {"phoneCountryCode", "+91"}, {"phone", "98300 11111"}}, m_account.token).status, 200);
        QCOMPARE(m_api->post(QStringLiteral("/api/customers"), {{"fullName", "Gupta Stores"}, {"partyType", "customer"}}, m_account.token).status, 201);
    }

    // Answers the open question (a ConfirmDialog) of `window`.
    static void answer(QWidget* window, bool yes)
    {
        // Looks once without waiting: the question must already be open.
        auto* dialog = window->findChild<ConfirmDialog*>();
        QVERIFY(dialog);
        (yes ? dialog->yesButton() : dialog->noButton())->click();
        // Destroys what the click left to deleteLater now, so that a following answer() cannot
        // find the old dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir m_dir;
    SmtpSink m_sink;
    TestService m_svc;
    std::unique_ptr<ApiClient> m_api;
    Account m_account;
    std::unique_ptr<SignedInSession> m_session;
    ServiceInvoiceGateway m_gateway;
    std::unique_ptr<InvoiceStore> m_store;
    QString m_downloads;
    QList<QUrl> m_opened;
    // The last name proposed; newAccount does not clear it, so read it after the test's own save.
    QString m_proposed;
};

} // namespace qv::test
