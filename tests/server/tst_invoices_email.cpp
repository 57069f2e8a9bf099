// E-mailing a stored document as a PDF through a fake SMTP server: the message and its attachment,
// the refusals, a mail server that does not take it, and other accounts' documents.
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/SmtpSink.h"
#include "support/TestService.h"

#include "db/Database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace qv::test;

namespace {

// The number must stay a single path segment, so its slashes are encoded too: "KB/26/7" becomes
// "/api/invoices/KB%2F26%2F7". Characters beyond ASCII travel as their percent-encoded UTF-8
// bytes.
QString path(const QString& number) { return QStringLiteral("/api/invoices/") + QString::fromLatin1(QUrl::toPercentEncoding(number)); }

// The address goes in exactly as given, so a test can store a blank or malformed one. The amounts
// (2 × 500, plus 18 % tax) only make the document complete; no test here checks them.
QJsonObject document(const QString& number, const QString& kind, const QString& email, const QString& business = QStringLiteral("Northwind Creative"))
{
    return QJsonObject{
        {QStringLiteral("company"), QJsonObject{{QStringLiteral("name"), business}}},
        {QStringLiteral("documentType"), kind},
        {QStringLiteral("client"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Acme Ventures")}, {QStringLiteral("email"), email}}},
        {QStringLiteral("invoice"), QJsonObject{{QStringLiteral("number"), number}, {QStringLiteral("issueDate"), QStringLiteral("2026-04-20")},
                                                {QStringLiteral("status"), QStringLiteral("Sent")}}},
        {QStringLiteral("payment"), QJsonObject{{QStringLiteral("taxRate"), 18}, {QStringLiteral("discount"), 0},
                                                {QStringLiteral("upiId"), QStringLiteral("northwind@okaxis")}}},
        {QStringLiteral("items"), QJsonArray{QJsonObject{{QStringLiteral("productName"), QStringLiteral("Design work")},
                                                         {QStringLiteral("quantity"), 2}, {QStringLiteral("rate"), 500}}}},
    };
}

Reply save(ApiClient& api, const QString& token, const QString& number, const QString& kind, const QString& email)
{
    return api.put(path(number), QJsonObject{{QStringLiteral("payload"), document(number, kind, email)}}, token);
}

// The request body is empty, so the recipient can only come from the stored document; a document
// has to be saved before it can be sent.
Reply email(ApiClient& api, const QString& token, const QString& number)
{
    return api.post(path(number) + QStringLiteral("/email"), QJsonObject{}, token);
}

// The attachment named `fileName` in a multipart body, decoded; empty when there is none.
QByteArray attachment(const QString& body, const QString& fileName)
{
    // Only the quoted ASCII form of the name is searched for, with a slash left as it is:
    // filename="KB/26/7.pdf". A name beyond ASCII is sent in another form, which
    // headersBeyondAscii looks for itself.
    const qsizetype header = body.indexOf(QStringLiteral("filename=\"%1\"").arg(fileName));
    if (header < 0)
        return {};
    // A blank line ends the part's own headers, so the base64 text starts there.
    const qsizetype start = body.indexOf(QStringLiteral("\n\n"), header);
    // The data runs up to the next boundary line. Base64 text contains no "-", so the search
    // cannot stop inside the data.
    const qsizetype end = body.indexOf(QStringLiteral("\n--"), start);
    // The slice still holds the blank line and the line breaks of the wrapped base64; they are
    // removed before decoding.
    return QByteArray::fromBase64(body.mid(start, end - start).remove(QLatin1Char('\n')).toLatin1());
}

QString pdfText(const QByteArray& pdf)
{
    // The directory and the PDF in it are deleted when the function returns, after the output has
    // been read.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("doc.pdf")));
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return {};
    // Closing flushes QFile's buffer; otherwise pdftotext could read a file that is still
    // incomplete.
    file.close();
    QProcess p;
    // The "-" sends the text to standard output. If pdftotext is not installed, the result is an
    // empty string and the caller's check for the document number fails.
    p.start(QStringLiteral("pdftotext"), {file.fileName(), QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The messages other than the accounts' verification mails (sent to "@example.test").
std::vector<SmtpSink::Message> documentMails(const std::vector<SmtpSink::Message>& all)
{
    std::vector<SmtpSink::Message> out;
    for (const SmtpSink::Message& m : all) {
        // The test looks at the end of the joined list, so the last recipient decides. Customer
        // addresses in these tests must therefore not end in "@example.test", or their mails would
        // be dropped here.
        if (!m.to.join(QLatin1Char(',')).endsWith(QLatin1String("@example.test")))
            out.push_back(m);
    }
    return out;
}

} // namespace

// This is a macro because QVERIFY2 returns from the function it stands in: in a helper it would
// leave only the helper, and the test would go on with an unusable account. It also declares `var`
// in the caller's scope.
#define QV_VERIFIED_ACCOUNT(var, svc, api, tag)                                                     \
    const Account var = verifiedAccount((svc), (api), QStringLiteral(tag));                          \
    QVERIFY2(var.ok(), qPrintable(var.error))

// Each test starts its own service, with its own sink where mail is expected, so no documents or
// messages carry over from one test to the next.
class InvoiceEmailTest : public QObject {
    Q_OBJECT

private slots:
    void sendsThePdf_data();
    void sendsThePdf();
    void headersBeyondAscii();
    void refusals();
    void mailServerFailureIsReported();
    void otherAccountsDocuments();
};

// The two rows cover the QR setting both ways, and the second also takes a slash through the URL,
// the subject and the attachment's name. The label is the wording the answer must use for that
// kind of document.
void InvoiceEmailTest::sendsThePdf_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("upiQr"); // the business's setting: a UPI QR code beside the bank details
    QTest::newRow("invoice with UPI QR") << QStringLiteral("INV-2026-001") << QStringLiteral("invoice") << QStringLiteral("Invoice") << true;
    QTest::newRow("kacha, number with a slash") << QStringLiteral("KB/26/7") << QStringLiteral("kacha") << QStringLiteral("Kachaa Bill") << false;
}

// The client's address gets one message naming the business, with "<number>.pdf" whose text holds
// the number (and the UPI QR code's caption only when the business asks for it); the answer says
// where it went.
void InvoiceEmailTest::sendsThePdf()
{
    QFETCH(QString, number);
    QFETCH(QString, kind);
    QFETCH(QString, label);
    QFETCH(bool, upiQr);
    // The sink comes first because its address goes into the service's settings, which are filled
    // in before the service starts. Being declared first, it is also destroyed last.
    SmtpSink sink;
    QVERIFY(sink.isListening());
    TestService svc;
    svc.config().smtpUrl = sink.url();
    svc.config().mailFrom = QStringLiteral("Quorvix <billing@quorvix.test>");
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_VERIFIED_ACCOUNT(me, svc, api, "owner");
    QCOMPARE(save(api, me.token, number, kind, QStringLiteral("accounts@acme.example")).status, 200);
    // The other row leaves the company profile untouched, so it also checks that the QR code is
    // off unless it is asked for.
    if (upiQr) {
        QCOMPARE(api.put(QStringLiteral("/api/company-profile"),
                         {{QStringLiteral("companyName"), QStringLiteral("Northwind Creative")}, {QStringLiteral("upiQrOnPdf"), true}}, me.token)
                     .status, 200);
    }

    const Reply sent = email(api, me.token, number);
    QCOMPARE(sent.status, 200);
    QCOMPARE(sent.message(), QStringLiteral("%1 %2 emailed to accounts@acme.example.").arg(label, number));
    svc.flushMail();
    // Two messages are awaited because the account's verification mail reaches the same sink;
    // filtering it out must leave exactly the document's mail.
    const auto messages = documentMails(sink.waitForMessages(2));
    QCOMPARE(messages.size(), size_t(1));
    const SmtpSink::Message& m = messages.front();
    // The whole recipient list is compared, so an additional recipient would fail as well.
    QCOMPARE(m.to, QStringList{QStringLiteral("accounts@acme.example")});
    QVERIFY2(m.subject.contains(number) && m.subject.contains(QStringLiteral("Northwind Creative")), qPrintable(m.subject));
    QVERIFY2(m.body.contains(QStringLiteral("Northwind Creative")), qPrintable(m.body.left(600)));
    // A missing attachment comes back empty and fails the "%PDF" check below, which then prints
    // the start of the body.
    const QByteArray pdf = attachment(m.body, number + QStringLiteral(".pdf"));
    QVERIFY2(pdf.startsWith("%PDF"), qPrintable(m.body.left(600)));
    QVERIFY2(pdfText(pdf).contains(number), qPrintable(pdfText(pdf).left(400)));
    // Comparing with the flag checks both directions: the caption must be there when the setting
    // is on and absent when it is off.
    QCOMPARE(pdfText(pdf).contains(QStringLiteral("Scan to pay (UPI)")), upiQr);
}

// A business name, a sender and a document number beyond ASCII: the headers go out as 7-bit text
// (RFC 2047 encoded words, lines of at most 78 characters) that reads back as written, and the PDF's
// name as UTF-8 (RFC 2231).
void InvoiceEmailTest::headersBeyondAscii()
{
    SmtpSink sink;
    TestService svc;
    svc.config().smtpUrl = sink.url();
    svc.config().mailFrom = QStringLiteral("ರಾವ್ ಬಿಲ್ಲುಗಳು <billing@quorvix.test>");
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_VERIFIED_ACCOUNT(me, svc, api, "owner");
    const QString number = QStringLiteral("बिल-7");
    // The name mixes Kannada, a dash, ASCII punctuation and the rupee sign, and is long enough
    // that the subject cannot fit on one header line once encoded.
    const QString business = QStringLiteral("ರಾವ್ ಸ್ಟೋರ್ಸ್ — Rao Stores & Sons, Gandhi Bazaar, Bengaluru ₹");
    // A kacha bill: a tax invoice's number is ASCII.
    QCOMPARE(api.put(path(number),
                     {{QStringLiteral("payload"), document(number, QStringLiteral("kacha"), QStringLiteral("a@acme.example"), business)}}, me.token)
                 .status,
             200);
    QCOMPARE(email(api, me.token, number).status, 200);
    svc.flushMail();
    const auto messages = documentMails(sink.waitForMessages(2));
    QCOMPARE(messages.size(), size_t(1));
    const SmtpSink::Message& m = messages.front();
    // The subject is compared in its decoded form; the loop below checks the header text as it was
    // transmitted.
    QCOMPARE(m.subject, QStringLiteral("Kachaa Bill %1 from %2").arg(number, business));
    // Splitting at line breaks checks each continuation line of a folded header separately, as the
    // length limit applies to lines and not to whole headers.
    for (const QString& line : m.headers.split(QLatin1Char('\n'))) {
        QVERIFY2(line.size() <= 78, qPrintable(line));
        QVERIFY2(std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x80; }), qPrintable(line));
    }
    // A folded header continues on lines that begin with a space or tab, so the pattern takes
    // those in and stops at the next header. MultilineOption lets ^ and $ match at every line
    // rather than only at the ends of the text.
    static const QRegularExpression fromHeader(QStringLiteral("^From: (.*(?:\n[ \t].*)*)$"), QRegularExpression::MultilineOption);
    const QString from = fromHeader.match(m.headers).captured(1);
    QCOMPARE(SmtpSink::decodeHeader(from), QStringLiteral("ರಾವ್ ಬಿಲ್ಲುಗಳು <billing@quorvix.test>"));
    // Between the two quotes stands the language, left empty. Letters beyond ASCII become their
    // UTF-8 bytes, the first one %E0%A4%AC, while "-7.pdf" stays readable.
    const QString fileName = QStringLiteral("filename*=UTF-8''") + QString::fromLatin1((number + QStringLiteral(".pdf")).toUtf8().toPercentEncoding());
    QVERIFY2(m.body.contains(fileName), qPrintable(m.body.left(1200)));
}

void InvoiceEmailTest::refusals()
{
    SmtpSink sink;
    TestService svc;
    svc.config().smtpUrl = sink.url();
    svc.config().mailFrom = QStringLiteral("billing@quorvix.test");
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_VERIFIED_ACCOUNT(me, svc, api, "owner");
    // Saving accepts a blank address, as a document need not be e-mailed; it is the send that
    // refuses it. Spaces alone count as no address.
    QCOMPARE(save(api, me.token, QStringLiteral("INV-1"), QStringLiteral("invoice"), QStringLiteral("  ")).status, 200);
    // The line break would start a second SMTP command naming another recipient if the address
    // were passed on as stored.
    QCOMPARE(save(api, me.token, QStringLiteral("INV-2"), QStringLiteral("invoice"), QStringLiteral("a@b.example>\r\nRCPT TO:<c@d.example")).status, 200);

    const Reply unknown = email(api, me.token, QStringLiteral("INV-404"));
    QCOMPARE(unknown.status, 404);
    QCOMPARE(unknown.message(), QStringLiteral("Invoice not found"));
    const Reply noAddress = email(api, me.token, QStringLiteral("INV-1"));
    QCOMPARE(noAddress.status, 422);
    QCOMPARE(noAddress.message(), QStringLiteral("Add the customer's e-mail address to send this document."));
    QCOMPARE(email(api, me.token, QStringLiteral("INV-2")).status, 422); // never reaches the SMTP envelope
    // INV-1 has no usable address either, so getting 401 instead of 422 shows that the sign-in is
    // checked before the document.
    QCOMPARE(email(api, {}, QStringLiteral("INV-1")).status, 401);

    // Without mail settings the answer names what is missing.
    TestService bare;
    // This second service keeps its default settings, with neither smtpUrl nor mailFrom set. Its
    // account comes from QV_ACCOUNT, since there is no mail server through which a verification
    // mail could go out.
    QV_START_SERVICE(bare);
    ApiClient bareApi(bare.baseUrl());
    QV_ACCOUNT(owner, bareApi, "owner");
    QCOMPARE(save(bareApi, owner.token, QStringLiteral("INV-3"), QStringLiteral("invoice"), QStringLiteral("a@b.example")).status, 200);
    const Reply off = email(bareApi, owner.token, QStringLiteral("INV-3"));
    QCOMPARE(off.status, 503);
    QVERIFY2(off.message().contains(QStringLiteral("QUORVIX_SMTP_URL")) && off.message().contains(QStringLiteral("QUORVIX_MAIL_FROM")), qPrintable(off.message()));

    svc.flushMail();
    // Nothing is expected, so there is no number of messages to wait for; flushing first keeps a
    // late message from being missed. Verification mails may be present and are filtered out.
    QVERIFY(documentMails(sink.messages()).empty());
}

// A mail server that refuses the connection is a failure, never "emailed".
void InvoiceEmailTest::mailServerFailureIsReported()
{
    TestService svc;
    // Port 1 on the local machine normally has no listener, so the connection is refused at once
    // instead of timing out.
    svc.config().smtpUrl = QStringLiteral("smtp://127.0.0.1:1");
    svc.config().mailFrom = QStringLiteral("billing@quorvix.test");
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_VERIFIED_ACCOUNT(me, svc, api, "owner");
    QCOMPARE(save(api, me.token, QStringLiteral("INV-1"), QStringLiteral("invoice"), QStringLiteral("a@b.example")).status, 200);
    const Reply r = email(api, me.token, QStringLiteral("INV-1"));
    // 502 means the mail server failed, unlike the 503 for mail settings that are missing.
    QCOMPARE(r.status, 502);
    QVERIFY(!r.message().contains(QStringLiteral("emailed")));
}

// Another account can neither send nor learn of a document; its own list and summary stay empty.
void InvoiceEmailTest::otherAccountsDocuments()
{
    SmtpSink sink;
    TestService svc;
    svc.config().smtpUrl = sink.url();
    svc.config().mailFrom = QStringLiteral("billing@quorvix.test");
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    // Both accounts are verified, so the stranger's refusal below cannot come from an unverified
    // address. Braced initialisers are evaluated in order, which makes `a` the owner and `b` the
    // stranger.
    const TwoAccounts two{verifiedAccount(svc, api, QStringLiteral("owner")), verifiedAccount(svc, api, QStringLiteral("stranger"))};
    QVERIFY2(two.ok(), qPrintable(two.error()));
    QCOMPARE(save(api, two.a.token, QStringLiteral("INV-1"), QStringLiteral("invoice"), QStringLiteral("a@b.example")).status, 200);

    const Reply theirs = email(api, two.b.token, QStringLiteral("INV-1"));
    // The status and text are the same as for a number that does not exist, so the answer does not
    // reveal that the document is there.
    QCOMPARE(theirs.status, 404);
    QCOMPARE(theirs.message(), QStringLiteral("Invoice not found"));
    const Reply summary = api.get(QStringLiteral("/api/invoices?type=invoice&view=summary"), two.b.token);
    QCOMPARE(summary.status, 200);
    QCOMPARE(summary.object().value(QStringLiteral("invoices")).toArray().size(), 0);
    svc.flushMail();
    QVERIFY(documentMails(sink.messages()).empty());
    // The owner's send succeeds, which shows that the 404 was about the account and not the
    // document or the mail setup. It has to come after the check for an empty sink, because it
    // delivers a message there.
    QCOMPARE(email(api, two.a.token, QStringLiteral("INV-1")).status, 200);
}

QTEST_MAIN(InvoiceEmailTest)
#include "tst_invoices_email.moc"
