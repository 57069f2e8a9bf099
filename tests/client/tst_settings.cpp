// The business settings pages and the workspace frame as the root view builds them, driven like a
// user against the real service (in-process, fresh store): the settings frame, the company
// details with its logo rules, bank accounts and signatures with their drawers, defaults and
// deletions. Saves pictures of each page with its drawer open.
#include "app/App.h"
#include "common/Branding.h"
#include "shell/Routing.h"
#include "shell/ShellNavigation.h"
#include "shell/ShellWidgets.h"
#include "shell/WorkspaceShell.h"
#include "common/FormLayout.h"
#include "common/ImageChooser.h"
#include "common/ModalDialog.h"
#include "common/RecordDelegates.h"
#include "common/TextArea.h"
#include "common/SideDrawer.h"
#include "service/ServiceClient.h"
#include "service/TokenStore.h"
#include "session/AuthStore.h"
#include "settings/BanksPage.h"
#include "settings/CompanyDetailsPage.h"
#include "settings/ProfileSettingsShell.h"
#include "settings/SignaturesPage.h"
#include "support/Accounts.h"
#include "support/Files.h"
#include "support/ApiClient.h"
#include "support/Screens.h"
#include "support/SignedInSession.h"
#include "support/TestService.h"

#include "db/Database.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace qv;
using namespace qv::test;

namespace {

// The open confirmation over the page's window, after checking its question.
ConfirmDialog* confirmation(QWidget* page, const QString& question)
{
    // The search starts at the window, because the dialog lies over the whole window and need not
    // be a child of the page. Null means no dialog or another question; the question found is
    // printed then, so a changed wording is easy to spot in the log.
    auto* dialog = page->window()->findChild<ConfirmDialog*>();
    if (dialog && dialog->question() != question)
        qWarning() << "asked" << dialog->question();
    return dialog && dialog->question() == question ? dialog : nullptr;
}

// Clicks a button drawn in a row of the list.
void clickAction(RecordListPage& page, int row, const QString& key)
{
    // The rectangle is empty until the row exists and is laid out, so this waits for it. A failed
    // wait returns from this helper only; the calling test runs on but is already marked as
    // failed.
    QTRY_VERIFY(!page.table()->actionRect(row, key).isEmpty());
    // The action is painted, not a widget of its own, so the click goes to the view's viewport at
    // the centre of the painted area.
    QTest::mouseClick(page.table()->view()->viewport(), Qt::LeftButton, {}, page.table()->actionRect(row, key).center());
}

// A valid PNG padded with a trailing chunk-free tail to exactly `size` bytes.
QByteArray pngOfSize(qint64 size)
{
    // `size` must be larger than the small picture itself, since only the difference is filled
    // with zero bytes. The picture at the front stays readable, so only the length decides whether
    // a file of this kind is refused.
    QByteArray bytes = pngBytes(Qt::darkBlue);
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

} // namespace

// The service and its store are shared by all tests, while init() gives each one a new account and
// session. That keeps records from one test out of the lists of another without restarting the
// service.
class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void settingsFrame();
    void companyDetails();
    void companyLogoRules();
    void banks();
    void banksDrawerWhileSaving();
    void signatures();
    void workspaceFrameFromRootView();

private:
    void signIn(const QString& tag);
    QJsonArray list(const QString& path, const QString& field);

    // Declared before the API client and the session, which use its address, so it is destroyed
    // after both.
    TestService m_svc;
    std::unique_ptr<ApiClient> m_api;
    QTemporaryDir m_files;
    // Makes the tag of each account unique, settings-1, settings-2 and so on, because all accounts
    // are registered in the same store.
    int m_serial = 0;
    Account m_account;
    std::unique_ptr<qv::test::SignedInSession> m_session;
};

void TestSettings::initTestCase()
{
    // Done once, before any page is built, so that the pages are laid out and pictured with the
    // application's own look.
    applyInterfaceResources(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QV_START_SERVICE(m_svc);
    // The address is known only once the service has started, so the client is made after it.
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
}

void TestSettings::init()
{
    signIn(QStringLiteral("settings-%1").arg(++m_serial));
}

void TestSettings::cleanup()
{
    // Ends the session while the service is still running; the next init() builds a new one for
    // another account.
    m_session.reset();
}

// A fresh account, signed in through the session store.
void TestSettings::signIn(const QString& tag)
{
    m_svc.forgetRateLimits(); // one new account per test, more than one address may register
    m_account = registerAccount(*m_api, tag);
    QVERIFY2(m_account.ok(), qPrintable(m_account.error));
    m_session = std::make_unique<qv::test::SignedInSession>(m_svc.baseUrl(), m_account.token);
    // Pages take the session's user when they are built, so a test may start only when the sign-in
    // has completed.
    QVERIFY(m_session->waitSignedIn());
}

// Asks the service directly and not the page, to show what was really stored. An answer without
// the field gives an empty array.
QJsonArray TestSettings::list(const QString& path, const QString& field)
{
    return m_api->get(path, m_account.token).object().value(field).toArray();
}

// Links carry the active mark of the page's key; links and back buttons raise navigate.
void TestSettings::settingsFrame()
{
    BanksPage page(m_session->auth());
    // 1280 pixels is wide enough for the side bar. At 1100, further down, the frame must switch to
    // the compact bar, and exactly one of the two may be visible at a time.
    page.resize(1280, 800);
    page.show();
    ProfileSettingsShell* frame = page.frame();
    QVERIFY(frame->sidebar()->isVisible());
    QVERIFY(!frame->compactBar()->isVisible());
    QStringList active;
    for (QPushButton* link : frame->links())
        if (link->property("active").toBool())
            active << link->text();
    // The name appears twice because links() covers the side bar and the compact bar together, and
    // both must mark the page even while one of them is hidden.
    QCOMPARE(active, QStringList({QStringLiteral("Banks"), QStringLiteral("Banks")}));

    QSignalSpy nav(&page, &ScreenView::navigate);
    // The side bar's links come first in links(), so index 1 is its second entry. The page only
    // raises the signal; it changes no screen itself, which is why both clicks can be checked on
    // the same page.
    frame->links().at(1)->click(); // side bar: Signatures
    frame->backButton()->click();
    QCOMPARE(nav.size(), 2);
    QCOMPARE(nav.at(0).at(0).toString(), QStringLiteral("signatures"));
    QCOMPARE(nav.at(1).at(0).toString(), QStringLiteral("sales"));

    page.resize(1100, 800);
    QTRY_VERIFY(frame->compactBar()->isVisible());
    QVERIFY(!frame->sidebar()->isVisible());
    QCOMPARE(frame->compactBar()->accessibleName(), QStringLiteral("Profile navigation"));
    QVERIFY(frame->compactBackButton()->text().endsWith(QLatin1String("Home")));
    grabToPng(&page, QStringLiteral("settings-banks-compact"));
}

// Loading, saving the form with the shipping address copied from the billing address, the user
// merged into the session (header line), and Cancel.
void TestSettings::companyDetails()
{
    // A stored shipping address that differs from the billing address.
    QCOMPARE(m_api->put(QStringLiteral("/api/company-profile"),
                        {{QStringLiteral("companyName"), QStringLiteral("Old Name")},
                         {QStringLiteral("phoneCountryCode"), QStringLiteral("+971")},
                         {QStringLiteral("billingAddress"), QStringLiteral("Old billing")},
                         {QStringLiteral("shippingAddress"), QStringLiteral("Separate shipping")}},
                        m_account.token).status, 200);
    CompanyDetailsPage page(m_session->auth());
    page.resize(1280, 900);
    page.show();
    QTRY_VERIFY(!page.isLoading());
    QCOMPARE(page.errorText(), QString());
    QCOMPARE(page.field(QStringLiteral("companyName"))->text(), QStringLiteral("Old Name"));
    QCOMPARE(page.phoneCode()->currentText(), QStringLiteral("+971")); // kept, sent back unchanged
    // An empty profile falls back to +91. The +971 above therefore came from the stored profile
    // and was not a default.
    QCOMPARE(CompanyDetailsPage::readProfile({}).value(QStringLiteral("phoneCountryCode")).toString(), QStringLiteral("+91"));

    page.field(QStringLiteral("companyName"))->setText(QStringLiteral("Sharma Foods Pvt Ltd"));
    page.field(QStringLiteral("tradeBrandName"))->setText(QStringLiteral("Sharma Sweets"));
    page.field(QStringLiteral("gstin"))->clear();
    // Typed key by key, as a user would, in lower case. The state follows from the first two
    // digits, here 27, and the upper-case form is checked in the stored profile below.
    QTest::keyClicks(page.field(QStringLiteral("gstin")), QStringLiteral("27abcde1234f1z0"));
    QCOMPARE(page.stateBox()->currentText(), QStringLiteral("27-Maharashtra")); // named by the GSTIN
    page.addressField()->setPlainText(QStringLiteral("12 MG Road\nPune"));
    QVERIFY(!page.upiQrBox()->isChecked()); // off until the business turns it on
    page.upiQrBox()->setChecked(true);
    QCOMPARE(page.registrationType()->currentText(), QStringLiteral("Regular"));
    page.registrationType()->setCurrentText(QStringLiteral("Composition"));
    page.saveButton()->click();
    // These two checks run right after the click, before the answer can be handled. The label and
    // the disabled Cancel show the state during the save, which the next line waits to see end.
    QCOMPARE(page.saveButton()->text(), QStringLiteral("Saving..."));
    QVERIFY(!page.cancelButton()->isEnabled());
    QTRY_VERIFY(!page.isSaving());
    QCOMPARE(page.errorText(), QString());
    QCOMPARE(page.formMessage()->successText(), QStringLiteral("Company details saved successfully."));
    // The header line reads the session's user and not the form, so the new name here shows that
    // the answer was merged into the session without signing in again.
    QCOMPARE(page.headerLine()->text(), QStringLiteral("Sharma Foods Pvt Ltd"));
    QCOMPARE(m_session->auth()->user().value(QStringLiteral("tradeBrandName")).toString(), QStringLiteral("Sharma Sweets"));

    const QJsonObject stored = m_api->get(QStringLiteral("/api/company-profile"), m_account.token).object().value(QStringLiteral("profile")).toObject();
    // The form has a single address field, and its text is stored as both addresses. "Separate
    // shipping" from the start of the test is gone after the save.
    QCOMPARE(stored.value(QStringLiteral("shippingAddress")).toString(), QStringLiteral("12 MG Road\nPune"));
    QCOMPARE(stored.value(QStringLiteral("gstin")).toString(), QStringLiteral("27ABCDE1234F1Z0")); // upper case, as GSTINs are written
    QCOMPARE(stored.value(QStringLiteral("phoneCountryCode")).toString(), QStringLiteral("+971"));
    QCOMPARE(stored.value(QStringLiteral("upiQrOnPdf")), QJsonValue(true));
    QCOMPARE(stored.value(QStringLiteral("registrationType")).toString(), QStringLiteral("Composition"));
    // The box shows "27-Maharashtra", but the code is stored apart from the name, as "27".
    QCOMPARE(stored.value(QStringLiteral("stateCode")).toString(), QStringLiteral("27"));
    grabToPng(&page, QStringLiteral("settings-company"));

    // A refused save keeps the form; Cancel leaves for the register.
    page.field(QStringLiteral("companyName"))->setText(QStringLiteral("Unsaved"));
    page.logoChooser()->setDataUrl(QString());
    QSignalSpy nav(&page, &ScreenView::navigate);
    page.cancelButton()->click();
    // Leaving takes one click and asks nothing, even with unsaved changes in the name and logo.
    QCOMPARE(nav.size(), 1);
    QCOMPARE(nav.at(0).at(0).toString(), QStringLiteral("sales"));
}

// 2,097,152 bytes pass, one more is refused; a text file is refused; a later valid logo clears
// the error; WebP keeps its type; removing sends the empty text.
void TestSettings::companyLogoRules()
{
    CompanyDetailsPage page(m_session->auth());
    page.show();
    QTRY_VERIFY(!page.isLoading());
    ImageChooser* logo = page.logoChooser();

    // Refusals stand under the page's header.
    logo->chooseFile(writeFile(m_files, QStringLiteral("big.png"), pngOfSize(2097153)));
    QCOMPARE(page.errorText(), QStringLiteral("Please upload a logo smaller than 2 MB."));
    QCOMPARE(page.form().value(QStringLiteral("logoUrl")).toString(), QString());
    logo->chooseFile(writeFile(m_files, QStringLiteral("notes.txt"), "just words\n"));
    QCOMPARE(page.errorText(), QStringLiteral("Please upload a PNG or JPEG image."));

    const QByteArray exact = pngOfSize(2097152);
    logo->chooseFile(writeFile(m_files, QStringLiteral("exact.png"), exact));
    // An accepted file is read in the background, so the form holds the new logo only after
    // isReading() has turned false.
    QTRY_VERIFY(!logo->isReading());
    QCOMPARE(page.errorText(), QString()); // a valid logo clears the refusal
    QCOMPARE(page.formMessage()->text(), QString());
    const QString chosen = page.form().value(QStringLiteral("logoUrl")).toString();
    // A text file named .png is read, found no picture and refused; an SVG is refused at once, not at save.
    logo->chooseFile(writeFile(m_files, QStringLiteral("renamed.png"), "not a picture at all\n"));
    // The name passes the first check and the content is judged only after reading, hence the
    // wait. The message was empty before this step, so the wait cannot end on an older refusal.
    QTRY_COMPARE(page.errorText(), QStringLiteral("Please upload a PNG or JPEG image."));
    QCOMPARE(page.form().value(QStringLiteral("logoUrl")).toString(), chosen);
    logo->chooseFile(writeFile(m_files, QStringLiteral("drawing.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>"));
    // Not reading at this point shows that the refusal came from the file's type alone, without a
    // look at its content.
    QVERIFY(!logo->isReading());
    QCOMPARE(page.form().value(QStringLiteral("logoUrl")).toString(), chosen);
    for (const QSize size : {QSize(1280, 800), QSize(1024, 640)}) {
        page.resize(size);
        QTest::qWait(50);
        grabToPng(&page, QStringLiteral("settings-company-logo-refused-%1x%2").arg(size.width()).arg(size.height()));
    }
    // After two refusals the logo is still the exact bytes chosen earlier: a refused file must not
    // replace or clear a good one.
    QCOMPARE(page.form().value(QStringLiteral("logoUrl")).toString(), ImageChooser::toDataUrl(QStringLiteral("image/png"), exact));

    QImage webp(40, 20, QImage::Format_RGB32);
    webp.fill(Qt::red);
    QByteArray webpBytes;
    QBuffer buf(&webpBytes);
    buf.open(QIODevice::WriteOnly);
    // Qt may lack a WebP writer, as that is an optional image plugin. The fallback builds just the
    // start of such a file; its length of 16 is given explicitly because the text contains zero
    // bytes, at which a plain conversion would stop.
    if (!webp.save(&buf, "WEBP"))
        webpBytes = QByteArray("RIFF\x24\0\0\0WEBPVP8 ", 16) + QByteArray(24, '\0');
    logo->chooseFile(writeFile(m_files, QStringLiteral("logo.webp"), webpBytes));
    QTRY_VERIFY(!logo->isReading());
    QVERIFY(page.form().value(QStringLiteral("logoUrl")).toString().startsWith(QLatin1String("data:image/webp;base64,")));
    page.field(QStringLiteral("companyName"))->setText(QStringLiteral("Logo Co")); // the service needs a name
    page.saveButton()->click();
    QTRY_VERIFY(!page.isSaving());
    QCOMPARE(page.errorText(), QString());
    // Reads the logo back through the API after each save, so the comparison is with the service's
    // copy and not with the form.
    const auto storedLogo = [&] {
        return m_api->get(QStringLiteral("/api/company-profile"), m_account.token).object().value(QStringLiteral("profile")).toObject().value(QStringLiteral("logoUrl")).toString();
    };
    QCOMPARE(storedLogo(), ImageChooser::toDataUrl(QStringLiteral("image/webp"), webpBytes));

    logo->removeButton()->click();
    QCOMPARE(page.form().value(QStringLiteral("logoUrl")).toString(), QString());
    page.saveButton()->click();
    QTRY_VERIFY(!page.isSaving());
    // Removal has to be sent as an empty text. If the field were simply left out of the save, the
    // service could not tell a removed logo from one that was not touched.
    QCOMPARE(storedLogo(), QString());
}

// The first account opens ticked as default; a mismatch sends nothing; saving reloads and closes;
// the next opens unticked; balance lines; radio default; declining a delete sends nothing.
void TestSettings::banks()
{
    BanksPage page(m_session->auth());
    page.resize(1280, 800);
    page.show();
    QTRY_VERIFY(!page.isLoading());
    QCOMPARE(page.table()->placeholderText(), QStringLiteral("No bank details saved yet."));

    page.addButton()->click();
    QVERIFY(page.drawer()->isOpen());
    QCOMPARE(page.drawer()->title(), QStringLiteral("New Bank Details"));
    // With no account saved yet, the first one is offered as the default; the box opens unticked
    // for the second one below.
    QVERIFY(page.defaultBox()->isChecked());
    QVERIFY(!page.fetchBankDetailsButton()->isEnabled());
    QVERIFY(!page.verifyUpiButton()->isEnabled());
    page.field(QStringLiteral("accountNumber"))->setText(QStringLiteral("1234"));
    // The trailing space is deliberate: the two numbers are compared as typed, so "1234" and "1234
    // " do not match.
    page.field(QStringLiteral("confirmAccountNumber"))->setText(QStringLiteral("1234 "));
    page.field(QStringLiteral("ifscCode"))->setText(QStringLiteral("HDFC0001234"));
    page.field(QStringLiteral("bankName"))->setText(QStringLiteral("HDFC Bank"));
    page.field(QStringLiteral("branchName"))->setText(QStringLiteral("MG Road"));
    page.field(QStringLiteral("openingBalance"))->setText(QStringLiteral("1500.5"));
    grabToPng(&page, QStringLiteral("settings-banks-drawer"));
    page.drawer()->footSaveButton()->click();
    QCOMPARE(page.drawer()->errorText(), QStringLiteral("Bank account number and confirm bank account number must match"));
    QCOMPARE(page.errorText(), QString());
    QVERIFY(page.drawer()->isOpen());
    // The mismatch is found before anything is sent, so no save has begun and the error is there
    // straight after the click. It belongs in the drawer, where the fields are, and not on the
    // page behind it.
    QVERIFY(!page.isSaving());
    QCOMPARE(list(QStringLiteral("/api/bank-accounts"), QStringLiteral("banks")).size(), 0);

    page.field(QStringLiteral("confirmAccountNumber"))->setText(QStringLiteral("1234"));
    page.drawer()->topSaveButton()->click();
    // Saving is followed by a reload of the list. Both have to end before the records are
    // compared, or the test could still see the empty list.
    QTRY_VERIFY(!page.isSaving());
    QTRY_VERIFY(!page.isLoading());
    QCOMPARE(page.errorText(), QString());
    QCOMPARE(page.successText(), QStringLiteral("Bank details saved successfully."));
    QVERIFY(!page.drawer()->isOpen());
    QCOMPARE(page.records().size(), 1);
    const QJsonObject first = page.records().at(0).toObject();
    QCOMPARE(first.value(QStringLiteral("isDefault")).toBool(), true);
    QCOMPARE(first.value(QStringLiteral("openingBalance")).toDouble(), 1500.5);
    // The stored 1500.5 is shown with two decimals and a thousands separator, as ₹1,500.50.
    QVERIFY(BanksPage::detailsHtml(bankAccounts::BankAccount::fromJson(first)).contains(QStringLiteral("Opening Balance: \u20b91,500.50")));

    // Second account: unticked, balance left empty, saved; then made default by its radio button.
    page.addButton()->click();
    QVERIFY(!page.defaultBox()->isChecked());
    page.field(QStringLiteral("accountNumber"))->setText(QStringLiteral("9999"));
    page.field(QStringLiteral("confirmAccountNumber"))->setText(QStringLiteral("9999"));
    page.field(QStringLiteral("ifscCode"))->setText(QStringLiteral("SBIN0000001"));
    page.field(QStringLiteral("bankName"))->setText(QStringLiteral("SBI"));
    page.field(QStringLiteral("branchName"))->setText(QStringLiteral("Main"));
    page.drawer()->topSaveButton()->click();
    QTRY_VERIFY(!page.isSaving());
    QTRY_COMPARE(page.records().size(), 2);
    // A balance left empty is stored as null and not as 0, and the details then have no balance
    // line at all. Zero would be a statement about the account that nobody made.
    QVERIFY(page.records().at(1).toObject().value(QStringLiteral("openingBalance")).isNull());
    QVERIFY(!BanksPage::detailsHtml(bankAccounts::BankAccount::fromJson(page.records().at(1).toObject())).contains(QLatin1String("Opening Balance")));

    QTRY_VERIFY(!page.isLoading());
    // The radio button is painted by the delegate, so the click must hit the centre of its
    // indicator within the cell; row 1 is the second account.
    QTest::mouseClick(page.table()->view()->viewport(), Qt::LeftButton, {},
                      ChoiceDelegate::indicatorRect(page.table()->cellRect(1, BanksPage::DefaultColumn)).center());
    QTRY_VERIFY(page.records().at(1).toObject().value(QStringLiteral("isDefault")).toBool());
    // The default moves instead of being added: choosing the second account takes the mark from
    // the first.
    QVERIFY(!page.records().at(0).toObject().value(QStringLiteral("isDefault")).toBool());

    // Editing passes the match check at once.
    QTRY_VERIFY(!page.isLoading());
    clickAction(page, 0, QStringLiteral("edit"));
    QCOMPARE(page.drawer()->title(), QStringLiteral("Bank Details"));
    // The confirmation field is filled from the stored number when editing, so a user who changes
    // something else need not type the number again.
    QCOMPARE(page.field(QStringLiteral("confirmAccountNumber"))->text(), QStringLiteral("1234"));
    page.drawer()->footSaveButton()->click();
    QTRY_VERIFY(!page.isSaving());
    QCOMPARE(page.errorText(), QString());

    // Declining sends nothing; accepting deletes.
    QTRY_VERIFY(!page.isLoading());
    const QString question = QStringLiteral("Delete HDFC Bank (1234)?");
    clickAction(page, 0, QStringLiteral("delete"));
    QVERIFY(confirmation(&page, question));
    confirmation(&page, question)->noButton()->click();
    QCOMPARE(list(QStringLiteral("/api/bank-accounts"), QStringLiteral("banks")).size(), 2);
    // The declined dialog disappears only once the event loop has run. Waiting for that keeps the
    // next confirmation() from finding the old dialog in place of the new one.
    QTRY_VERIFY(!confirmation(&page, question));
    clickAction(page, 0, QStringLiteral("delete"));
    confirmation(&page, question)->yesButton()->click();
    // The row's id is set as soon as "Yes" is clicked and marks the deletion as under way. It is
    // an optional, because most of the time nothing is being deleted.
    QCOMPARE(page.deletingId(), std::optional<qint64>(first.value(QStringLiteral("id")).toInteger()));
    QTRY_COMPARE(page.records().size(), 1);
    QCOMPARE(list(QStringLiteral("/api/bank-accounts"), QStringLiteral("banks")).size(), 1);
}

// While a save is under way the backdrop, "x" and "Cancel" leave the drawer open.
void TestSettings::banksDrawerWhileSaving()
{
    BanksPage page(m_session->auth());
    page.resize(1280, 800);
    page.show();
    QTRY_VERIFY(!page.isLoading());
    page.addButton()->click();
    // Two empty account numbers match each other, so the page's own check lets them pass and a
    // real save begins. That gives the test a save in progress which ends in a refusal.
    page.drawer()->topSaveButton()->click(); // empty form: the service refuses it, later
    QVERIFY(page.isSaving());
    QCOMPARE(page.drawer()->topSaveButton()->text(), QStringLiteral("Saving..."));
    QVERIFY(!page.drawer()->cancelButton()->isEnabled());
    page.drawer()->closeButton()->click();
    page.drawer()->cancelButton()->click();
    // The drawer widget covers the page and its panel takes only a part of it, so a click at (5,
    // 5) lands on the backdrop.
    QTest::mouseClick(page.drawer(), Qt::LeftButton, {}, QPoint(5, 5)); // the backdrop
    QVERIFY(page.drawer()->isOpen());
    QTRY_VERIFY(!page.isSaving());
    // A refused save leaves the drawer open with the message in it, so what was typed is not lost.
    QVERIFY(page.drawer()->isOpen());
    QCOMPARE(page.drawer()->errorText(), QStringLiteral("Account number is required."));
    QCOMPARE(page.errorText(), QString()); // not on the page behind the drawer
    // The same click that had no effect during the save now closes the drawer, so it was the
    // running save that held it open.
    QTest::mouseClick(page.drawer(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!page.drawer()->isOpen());
}

void TestSettings::signatures()
{
    SignaturesPage page(m_session->auth());
    page.resize(1280, 800);
    page.show();
    QTRY_VERIFY(!page.isLoading());
    QCOMPARE(page.table()->placeholderText(), QStringLiteral("No Signature"));
    page.addButton()->click();
    QCOMPARE(page.drawer()->title(), QStringLiteral("Signature Details"));
    QVERIFY(page.defaultBox()->isChecked());
    QVERIFY(page.tab(QStringLiteral("Upload"))->isEnabled());
    // Upload is the one way to add a signature here; the tabs for typing and drawing are shown but
    // cannot be chosen.
    QVERIFY(!page.tab(QStringLiteral("Type"))->isEnabled());
    QVERIFY(!page.tab(QStringLiteral("Draw"))->isEnabled());

    page.imageChooser()->chooseFile(writeFile(m_files, QStringLiteral("notes.txt"), "words"));
    QCOMPARE(page.drawer()->errorText(), QStringLiteral("Please upload a PNG or JPEG image."));
    QImage sig(640, 480, QImage::Format_RGB32);
    sig.fill(Qt::white);
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    sig.save(&buf, "JPEG");
    page.imageChooser()->chooseFile(writeFile(m_files, QStringLiteral("sign.jpg"), jpeg));
    QTRY_VERIFY(!page.imageChooser()->isReading());
    // Choosing a valid picture also clears the refusal left by the text file.
    QCOMPARE(page.drawer()->errorText(), QString());
    page.nameField()->setText(QStringLiteral("Proprietor"));
    grabToPng(&page, QStringLiteral("settings-signatures-drawer"));
    page.drawer()->footSaveButton()->click();
    QTRY_VERIFY(!page.isSaving());
    QCOMPARE(page.errorText(), QString());
    QCOMPARE(page.successText(), QStringLiteral("Signature saved successfully."));
    QTRY_COMPARE(page.records().size(), 1);
    const QJsonObject stored = list(QStringLiteral("/api/signatures"), QStringLiteral("signatures")).at(0).toObject();
    // The file's own bytes are compared, so the picture must be stored as it was chosen, neither
    // scaled nor encoded again.
    QCOMPARE(stored.value(QStringLiteral("imageData")).toString(), ImageChooser::toDataUrl(QStringLiteral("image/jpeg"), jpeg));
    QVERIFY(stored.value(QStringLiteral("isDefault")).toBool());

    page.addButton()->click();
    QVERIFY(!page.defaultBox()->isChecked());
    page.drawer()->cancelButton()->click();
    grabToPng(&page, QStringLiteral("settings-signatures"));

    clickAction(page, 0, QStringLiteral("delete"));
    ConfirmDialog* ask = confirmation(&page, QStringLiteral("Delete \"Proprietor\"?"));
    QVERIFY(ask);
    // Return on the "No" button has to decline, so the keyboard cannot delete a record by way of
    // the button that keeps it.
    QTest::keyClick(ask->noButton(), Qt::Key_Return);
    QCOMPARE(list(QStringLiteral("/api/signatures"), QStringLiteral("signatures")).size(), 1);
}

// The root view draws workspace screens inside the frame, fed by the session's user: a user
// allowed only "reports" sees Reports alone; "stock-ledger" is highlighted and its
// group expanded in the compact menu; "Profile" opens the company page in the settings frame.
void TestSettings::workspaceFrameFromRootView()
{
    App app(*m_session->auth());
    app.resize(1280, 800);
    app.show();
    {
        // The permission is written straight to the store. The inner block closes the database
        // again before the session asks the service for the user.
        auto db = m_svc.openDatabase();
        server::db::Sql sql(*db);
        sql.exec(QStringLiteral("UPDATE users SET menu_permissions = ? WHERE id = ?"), {QStringLiteral("[\"reports\"]"), m_account.id});
    }
    // The session still holds the user as loaded at sign-in, so the changed permissions take
    // effect only after it has been fetched again.
    m_session->auth()->restoreSession();
    QTRY_VERIFY(app.currentView() && app.currentView()->findChild<WorkspaceShell*>());
    app.navigate(QStringLiteral("reports"));
    auto* frame = app.currentView()->findChild<WorkspaceShell*>();
    QVERIFY(frame);
    QStringList shown;
    for (shell::NavButton* b : frame->sidebar()->buttons())
        shown << b->label();
    // The one permission yields three buttons, because the group's heading counts as a button
    // beside the two screens in it.
    QCOMPARE(shown, QStringList({QStringLiteral("Reports"), QStringLiteral("Financial Reports"), QStringLiteral("GST Returns")}));
    grabToPng(&app, QStringLiteral("root-frame-wide-reports-only"));

    frame->profileButton()->click();
    QCOMPARE(app.activeScreen(), QStringLiteral("company"));
    QVERIFY(app.currentView()->findChild<ProfileSettingsShell*>());
    QTRY_VERIFY(!qobject_cast<CompanyDetailsPage*>(app.currentView())->isLoading());
    app.currentView()->findChild<ProfileSettingsShell*>()->backButton()->click();
    // The back button asks for "sales", which this user may not open. The expected screen is
    // worked out with the same routing rule, so the test does not depend on which permitted screen
    // takes its place.
    QCOMPARE(app.activeScreen(), routing::resolveScreen(QStringLiteral("sales"), app.allowedScreens()));
    QVERIFY(app.currentView()->findChild<WorkspaceShell*>());

    // All screens: the compact menu on "stock-ledger".
    {
        auto db = m_svc.openDatabase();
        server::db::Sql sql(*db);
        // An empty list means no restriction, so the user can now open every screen, not none.
        sql.exec(QStringLiteral("UPDATE users SET menu_permissions = '[]' WHERE id = ?"), {m_account.id});
    }
    m_session->auth()->restoreSession();
    // A workspace frame is already on show, so its presence would prove nothing. The wait is for
    // the session's user to carry the new, empty list.
    QTRY_COMPARE(m_session->auth()->user().value(QStringLiteral("menuPermissions")).toArray().size(), 0);
    app.resize(1100, 800);
    app.navigate(QStringLiteral("stock-ledger"));
    // Looked up again because navigating builds a new view, which leaves the earlier pointer out
    // of date.
    frame = app.currentView()->findChild<WorkspaceShell*>();
    QTRY_VERIFY(frame->isCompact());
    frame->setMenuOpen(true);
    QVERIFY(frame->expandedGroups().contains(QStringLiteral("Inventory")));
    QStringList highlighted;
    for (shell::NavButton* b : frame->compactMenu()->buttons())
        if (b->isActive())
            highlighted << b->label();
    // The group's heading is marked together with the screen itself, so a user can see where they
    // are even with the group folded.
    QCOMPARE(highlighted, QStringList({QStringLiteral("Inventory"), QStringLiteral("Stock Ledger")}));
    grabToPng(&app, QStringLiteral("root-frame-compact-menu"));
}

// Widgets need a full QApplication, which this main creates; initTestCase() relies on it when it
// casts the application instance.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
