/*
 * Prepares a running service with known records and opens the invoice editor against it, so that
 * widget tests can compare what the editor shows with what the service stored. A test class calls
 * startAndSeed() once, then signIn() before and signOut() after each test, and open() in between
 * to get a Host with a ready editor. Records are seeded and read back through a separate API
 * client, while the editor works through the store and its gateway. Sign-in and seeding share one
 * account token.
 */
#pragma once
// What the document editor's widget tests share: a service with one signed-in shop (company profile,
// a bank account, a signature, two customers, two products), the program's billing store, and the
// editor inside a scroll area of the drawer's width.
#include "billing/EditorBarcode.h"
#include "billing/EditorLines.h"
#include "billing/EditorPickers.h"
#include "billing/EditorProfile.h"
#include "billing/EditorRules.h"
#include "billing/InvoiceEditor.h"
#include "billing/InvoiceGateway.h"
#include "billing/InvoiceStore.h"
#include "common/Branding.h"
#include "common/Card.h"
#include "common/FormLayout.h"
#include "common/SideDrawer.h"
#include "common/TextArea.h"
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/Screens.h"
#include "support/SignedInSession.h"
#include "support/TestService.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QJsonDocument>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace qv::test {

// Draws a small signature-like stroke in code, so the tests need no image file on disk.
inline QString pngDataUrl()
{
    QImage image(160, 48, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so without this the background would be random.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QPen(QColor("#1E3A8A"), 3));
    painter.drawLine(8, 36, 60, 10);
    painter.drawLine(60, 10, 90, 40);
    painter.drawLine(90, 40, 150, 14);
    // Painting has to be finished before the image is encoded below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// Goes through the line's JSON form, so tests check its fields by their JSON names.
inline QJsonObject lineAt(const InvoiceStore& store, int index) { return store.items().at(index).toJson(); }

// Searches all descendants and compares the whole text, so part of a label does not match.
// Visibility is not checked: a hidden label counts too.
inline bool showsLabel(const QWidget* root, const QString& text)
{
    const QList<QLabel*> labels = root->findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(), [&](const QLabel* l) { return l->text() == text; });
}

// The editor inside a scroll area of the drawer's width and margins, as the register shows it.
struct Host {
    QScrollArea area;
    // Not owned through this pointer: the layout makes it a child of body, and the scroll area
    // owns body, so destroying the Host deletes the editor.
    InvoiceEditor* editor;
    Host(InvoiceStore* store, const QString& kind, QSize size)
        : editor(new InvoiceEditor(store, kind))
    {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        // The side margins take 48 of the width: at the default 640 the editor gets 592, less the
        // area's frame and any scroll bar.
        column->setContentsMargins(24, 20, 24, 20);
        column->addWidget(editor);
        // Lets body follow the viewport's width; otherwise it would keep its own size and the
        // editor would not be laid out for the given one.
        area.setWidgetResizable(true);
        area.setWidget(body);
        area.resize(size);
        area.show();
    }
};

// The helpers that check with QVERIFY return only from themselves on failure: the test is marked
// as failed, but the calling function carries on with its next line.
class EditorFixture {
protected:
    // For initTestCase: the service and the shop's records.
    void startAndSeed(const QString& appName)
    {
        QVERIFY(m_dir.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("QuorvixTest"));
        QCoreApplication::setApplicationName(appName);
        // Must come before the first QSettings object is made, since existing ones keep their
        // path. Settings then land in the temporary directory instead of the user's own.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
        // The cast gives null unless the test runs under a QApplication, and the result is
        // dereferenced, so a plain QCoreApplication will not do.
        applyInterfaceResources(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        QV_START_SERVICE(m_svc);
        m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
        m_account = registerAccount(*m_api, QStringLiteral("editor"));
        QVERIFY2(m_account.ok(), qPrintable(m_account.error));

        QCOMPARE(m_api->put(QStringLiteral("/api/company-profile"),
                            {{"companyName", "Sharma Opticals"}, {"phoneCountryCode", "+91"}, {"phone", "98300 11111"},
                             {"email", "shop@sharma.in"}, {"billingAddress", "12 College Street, Kolkata"}},
                            m_account.token).status, 200);
        post(QStringLiteral("/api/bank-accounts"), {{"accountHolderName", "Sharma Opticals"}, {"accountNumber", "50100234567"},
                                                    {"ifscCode", "HDFC0001234"}, {"bankName", "HDFC Bank"},
                                                    {"branchName", "College Street"}, {"upiId", "sharma@hdfc"}, {"isDefault", true}});
        post(QStringLiteral("/api/signatures"), {{"name", "R. Sharma"}, {"imageData", pngDataUrl()}, {"isDefault", true}});
        post(QStringLiteral("/api/customers"), {{"fullName", "Gupta Stores"}, {"partyType", "customer"}, {"phoneCountryCode", "+91"},
                                                {"phone", "98450 12345"}, {"email", "accounts@gupta.in"}, {"billingAddress", "Howrah"}});
        // Shares its first word with the customer above but has no phone, e-mail or address, so
        // tests have both a full and a sparse record to pick.
        post(QStringLiteral("/api/customers"), {{"fullName", "Gupta Hardware"}, {"partyType", "customer"}});
        post(QStringLiteral("/api/items"), {{"productName", "Reading Glasses"}, {"sellingPrice", 250}, {"discount", 10},
                                            {"discountType", "percent"}, {"taxRate", 18}, {"hsnSac", "9004"},
                                            {"primaryUnit", "PCS"}, {"barcode", "8901234567890"}, {"openingQuantity", 40}});
        // Unlike the first product, this one has no discount, barcode or opening quantity, and a
        // different tax rate and unit.
        post(QStringLiteral("/api/items"), {{"productName", "Lens Cleaner"}, {"sellingPrice", 120}, {"taxRate", 5},
                                            {"category", "Accessories"}, {"primaryUnit", "BTL"}});
    }

    // For init and cleanup: a signed-in session and a fresh store without a local draft.
    void signIn()
    {
        // Removed before the store is created, so that a draft left by an earlier test cannot
        // reach the new one.
        QSettings().remove(InvoiceStore::kDraftKey);
        m_session = std::make_unique<SignedInSession>(m_svc.baseUrl(), m_account.token);
        QVERIFY(m_session->waitSignedIn());
        m_gateway = std::make_unique<ServiceInvoiceGateway>();
        // The store gets a plain pointer to the gateway, which must therefore live longer. Call
        // signOut() before signing in again, because replacing the gateway would otherwise leave
        // the old store pointing at a deleted one.
        m_store = std::make_unique<InvoiceStore>(m_gateway.get());
    }
    void signOut()
    {
        // The store goes first, while the session and gateway it was set up with still exist.
        // Hosts from open() should be gone by then, as their editors were built on this store.
        m_store.reset();
        m_session.reset();
    }

    // Opens an editor on the store as the register does and waits for the profile section.
    std::unique_ptr<Host> open(const QString& kind, bool created, QSize size = QSize(640, 800))
    {
        auto host = std::make_unique<Host>(m_store.get(), kind, size);
        // QVERIFY cannot be used in a function that returns a value, so a time-out gives nullptr
        // and the caller must check for it.
        if (!QTest::qWaitForWindowExposed(&host->area))
            return nullptr;
        host->editor->begin(created);
        // Runs the event loop while waiting, so the profile's reply can arrive; gives up after
        // Qt's default of five seconds.
        if (!QTest::qWaitFor([&] { return !host->editor->isProfileLoading(); }))
            return nullptr;
        return host;
    }

    // Accepts 200 as well as 201. On failure the message names the path and describes the reply,
    // which shows which record was refused.
    void post(const QString& path, const QJsonObject& body)
    {
        const Reply reply = m_api->post(path, body, m_account.token);
        QVERIFY2(reply.status == 200 || reply.status == 201, qPrintable(path + QLatin1Char(' ') + reply.describe()));
    }

    // The stored payload of a document.
    QJsonObject stored(const QString& number)
    {
        // Encoding keeps a number with a slash in one path segment: "INV/7" becomes "INV%2F7". A
        // missing level in the reply yields an empty object, so an unknown number shows up as
        // missing fields.
        return m_api->get(QStringLiteral("/api/invoices/") + QString::fromLatin1(QUrl::toPercentEncoding(number)), m_account.token)
            .object().value(QStringLiteral("invoice")).toObject().value(QStringLiteral("payload")).toObject();
    }

    // Members are destroyed in reverse order: the store before its gateway, the session before the
    // service, and this directory last.
    QTemporaryDir m_dir;
    TestService m_svc;
    std::unique_ptr<ApiClient> m_api;
    Account m_account;
    std::unique_ptr<SignedInSession> m_session;
    std::unique_ptr<ServiceInvoiceGateway> m_gateway;
    std::unique_ptr<InvoiceStore> m_store;
};

} // namespace qv::test
