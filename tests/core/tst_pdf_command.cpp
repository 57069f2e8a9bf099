/*
 * Runs the built client as a child process and judges its render-pdf command from outside, by exit
 * code, standard error and the file it leaves. The tests go through run(), which starts the
 * program and collects the first two, while write() prepares input files. Exit code 0 means a PDF
 * was written, 1 that reading or writing failed, and 2 that the arguments were wrong. The page
 * sizes are read back with the external tool pdfinfo, which has to be on the search path.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// `quorvix render-pdf`: runs the built program without a display.
class TestPdfCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rendersRecord();
    void rendersEachPaper_data();
    void rendersEachPaper();
    void refusesBadInput_data();
    void refusesBadInput();
    void usageAndUnwritableOutput();
};

namespace {

// A code of -1 means that the program did not end normally; no test expects it, so such a run
// fails the comparison.
struct Result {
    int code;
    QString err;
};

Result run(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these two variables the child gets neither a display nor a chosen platform plugin
    // from the caller, so it has to manage without a screen by its own means.
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QUORVIX_CLIENT_BINARY), QStringList{"render-pdf"} + args);
    // After a minute the wait is given up, and the destructor of QProcess kills a child that is
    // still running.
    if (!p.waitForFinished(60000))
        return {-1, "timed out"};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardError())};
}

QString write(const QTemporaryDir& dir, const char* name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    // The file is closed when f goes out of scope on return, so the content is flushed before the
    // caller hands the path to the child.
    return path;
}

} // namespace

void TestPdfCommand::rendersRecord()
{
    QTemporaryDir dir;
    const QString out = dir.filePath("INV-0042.pdf");
    const Result r = run({QStringLiteral(QUORVIX_FIXTURES_DIR) + "/pdf/tax-invoice.json", out, "--company-name", "Ignored Co"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Standard error has to stay empty as well, so the extra company name option must not cause
    // even a warning.
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().startsWith("%PDF-"));
}

void TestPdfCommand::rendersEachPaper_data()
{
    QTest::addColumn<QString>("paper");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height"); // 0: the roll's length follows its content
    QTest::newRow("default") << QString() << 210.0 << 297.0;
    QTest::newRow("a4") << "a4" << 210.0 << 297.0;
    QTest::newRow("a5") << "a5" << 148.0 << 210.0;
    QTest::newRow("80mm") << "80mm" << 80.0 << 0.0;
    // The joined form with an equals sign goes through as one argument, while the plain names
    // above are passed as two.
    QTest::newRow("58mm") << "--paper=58mm" << 58.0 << 0.0;
}

void TestPdfCommand::rendersEachPaper()
{
    QFETCH(QString, paper);
    QFETCH(double, width);
    QFETCH(double, height);
    QTemporaryDir dir;
    const QString out = dir.filePath("out.pdf");
    QStringList args{QStringLiteral(QUORVIX_FIXTURES_DIR) + "/pdf/tax-invoice.json", out};
    if (paper.startsWith(QLatin1String("--")))
        args << paper;
    else if (!paper.isEmpty())
        args << "--paper" << paper;
    const Result r = run(args);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {QStringLiteral("-box"), out});
    QVERIFY(info.waitForFinished(30000));
    // The box is printed as left, bottom, right and top in points. The last two are captured and
    // equal width and height when the origin is zero: 595.28 pt * 25.4 / 72 = 210 mm.
    const auto m = QRegularExpression(QStringLiteral(R"(MediaBox:\s+[\d.]+\s+[\d.]+\s+([\d.]+)\s+([\d.]+))"))
                       .match(QString::fromLatin1(info.readAllStandardOutput()));
    QVERIFY(m.hasMatch());
    const double mmPerPt = 25.4 / 72;
    QVERIFY2(qAbs(m.captured(1).toDouble() * mmPerPt - width) <= 0.5, qPrintable(m.captured(1)));
    if (height > 0)
        QVERIFY2(qAbs(m.captured(2).toDouble() * mmPerPt - height) <= 0.5, qPrintable(m.captured(2)));
    else
        QVERIFY(m.captured(2).toDouble() * mmPerPt > 100);
}

void TestPdfCommand::refusesBadInput_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: the input file does not exist
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << QByteArray() << 1 << "cannot read";
    QTest::newRow("not json") << QByteArray("{\"payload\": ") << 1 << "not valid JSON";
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
    // A refused record must not leave an output file behind, not even an empty one.
    QVERIFY(!QFileInfo::exists(out));
}

void TestPdfCommand::usageAndUnwritableOutput()
{
    // None of the input files named here is created, so code 2 rather than 1 also shows that the
    // arguments are checked before the record is read.
    QCOMPARE(run({}).code, 2);
    QCOMPARE(run({"a.json", "b.pdf", "--bogus"}).code, 2);
    QCOMPARE(run({"a.json", "b.pdf", "--company-name"}).code, 2);
    QCOMPARE(run({"a.json", "b.pdf", "--paper"}).code, 2);
    const Result paper = run({"a.json", "b.pdf", "--paper", "76mm"});
    QCOMPARE(paper.code, 2);
    QVERIFY2(paper.err.contains("unknown paper"), qPrintable(paper.err));
    QTemporaryDir dir;
    // The folder does not exist and the command is expected to report that, not to create it.
    const QString out = dir.filePath("missing-folder/out.pdf");
    const Result r = run({QStringLiteral(QUORVIX_FIXTURES_DIR) + "/pdf/tax-invoice.json", out});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains("Could not write"), qPrintable(r.err));
    QVERIFY(!QFileInfo::exists(out));
}

QTEST_GUILESS_MAIN(TestPdfCommand)
#include "tst_pdf_command.moc"
