/*
 * Runs the built program as a child process and judges it by exit code, error output and the file
 * it leaves behind. run() starts the command and collects the first two, while write() puts input
 * into a temporary directory owned by the calling test. The expected codes are 0 for a written
 * PDF, 1 for input or output that fails, and 2 for wrong arguments.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// `quorvix render-pdf`: runs the built program without a display.
class TestPdfCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rendersRecord();
    void refusesBadInput_data();
    void refusesBadInput();
    void usageAndUnwritableOutput();
};

namespace {

// A code of -1 means that the program timed out or crashed, which keeps both apart from the exit
// codes expected in the tests.
struct Result {
    int code;
    QString err;
};

Result run(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these two variables the child gets neither a platform choice nor a display from the
    // test environment and has to manage by itself.
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QUORVIX_CLIENT_BINARY), QStringList{"render-pdf"} + args);
    // On a timeout p is destroyed while the child still runs, and QProcess then kills it.
    if (!p.waitForFinished(60000))
        return {-1, "timed out"};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardError())};
}

// The file closes when f goes out of scope, so the content is flushed before the child reads it.
// The path is valid only as long as dir lives.
QString write(const QTemporaryDir& dir, const char* name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

} // namespace

void TestPdfCommand::rendersRecord()
{
    QTemporaryDir dir;
    const QString out = dir.filePath("INV-0042.pdf");
    const Result r = run({QStringLiteral(QUORVIX_FIXTURES_DIR) + "/pdf/tax-invoice.json", out, "--company-name", "Ignored Co"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Success must also be silent: a warning on standard error fails the test.
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().startsWith("%PDF-"));
}

void TestPdfCommand::refusesBadInput_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: the input file does not exist
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << QByteArray() << 1 << "cannot read";
    QTest::newRow("not json") << QByteArray("{\"payload\": ") << 1 << "not valid JSON";
    // Well-formed JSON is not enough, since the top level has to be an object.
    QTest::newRow("array") << QByteArray("[1, 2]") << 1 << "does not hold a document record";
    QTest::newRow("payload not object") << QByteArray("{\"payload\": 5}") << 1 << "\"payload\" is not an object";
}

void TestPdfCommand::refusesBadInput()
{
    QFETCH(QByteArray, content);
    QFETCH(int, code);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString input = content.isEmpty() ? dir.filePath("absent.json") : write(dir, "record.json", content);
    const QString out = dir.filePath("out.pdf");
    const Result r = run({input, out});
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // A refused input must not leave an empty or partial PDF behind.
    QVERIFY(!QFileInfo::exists(out));
}

void TestPdfCommand::usageAndUnwritableOutput()
{
    QCOMPARE(run({}).code, 2);
    // Nothing here creates a.json, so code 2 instead of 1 shows that the arguments are judged
    // before the input is read.
    QCOMPARE(run({"a.json", "b.pdf", "--bogus"}).code, 2);
    QCOMPARE(run({"a.json", "b.pdf", "--company-name"}).code, 2);
    QTemporaryDir dir;
    // The folder is never created, so the record is fine and only the writing fails.
    const QString out = dir.filePath("missing-folder/out.pdf");
    const Result r = run({QStringLiteral(QUORVIX_FIXTURES_DIR) + "/pdf/tax-invoice.json", out});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains("Could not write"), qPrintable(r.err));
    QVERIFY(!QFileInfo::exists(out));
}

QTEST_GUILESS_MAIN(TestPdfCommand)
#include "tst_pdf_command.moc"
