/*
 * Turns command-line arguments and a JSON record on disk into a PDF file. The arguments are read
 * to the end before Qt starts, so a usage error costs no application start and touches no file.
 * After that the message handler goes in, the application is created, the record is read and
 * checked, and the parsed object is handed to the document renderer. Failures go through one
 * helper that prints a message and yields the exit code: 2 for the command line, 1 for the input
 * or the rendering.
 */
#include "pdf/RenderPdfCommand.h"

#include "pdf/DocumentPaper.h"
#include "pdf/DocumentPdf.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>

#include <cstdio>

namespace qv {

namespace {

constexpr auto kUsage = "Usage: quorvix render-pdf RECORD.json OUT.pdf [--paper a4|a5|80mm|58mm] [--company-name NAME]\n"
                        "Renders a stored billing document record (payload, billNumber, date, customer, phone) as a PDF:\n"
                        "A4 (the default), A5, or an 80 mm or 58 mm receipt roll. \"reprint\": true in the record\n"
                        "prints \"DUPLICATE\" under the title.\n";

// Qt reports each fallback to a font of another script as "OpenType support missing"; the text is
// still shaped by the fallback font, so these notices are only noise on a command line.
void quietFontNotices(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Only warnings are dropped by their wording; a critical message with the same words is still
    // printed.
    if (type == QtWarningMsg && (message.contains(QLatin1String("OpenType support missing")) || message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR"))))
        return;
    // Leaves warnings, critical and fatal messages for stderr.
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// Returns the code it is given, so a caller can report and leave in one statement. The default 1
// is for input and rendering failures; usage errors pass 2.
int fail(const QString& message, int code = 1)
{
    std::fprintf(stderr, "quorvix render-pdf: %s\n", qPrintable(message));
    return code;
}

} // namespace

int runRenderPdfCommand(int argc, char** argv)
{
    QStringList positional;
    QString companyName;
    Paper paper = Paper::A4;
    // Leaves the paper as it was when the key is unknown; the caller turns a false result into a
    // usage error.
    const auto takePaper = [&paper](const QString& value) {
        const std::optional<Paper> chosen = paperFromKey(value);
        if (chosen)
            paper = *chosen;
        return chosen.has_value();
    };
    // Starts at 2 because argv[1] is the subcommand. Arguments are handled left to right, so help
    // wins only over mistakes that come after it.
    for (int i = 2; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == QLatin1String("--company-name")) {
            // The next argument is taken as the value whatever it looks like, even when it starts
            // with two dashes.
            if (++i >= argc)
                return fail(QStringLiteral("--company-name needs a value."), 2);
            companyName = QString::fromLocal8Bit(argv[i]);
        } else if (arg.startsWith(QLatin1String("--company-name="))) {
            companyName = arg.mid(int(qstrlen("--company-name=")));
        } else if (arg == QLatin1String("--paper") || arg.startsWith(QLatin1String("--paper="))) {
            QString value;
            if (arg == QLatin1String("--paper")) {
                if (++i >= argc)
                    return fail(QStringLiteral("--paper needs a value: a4, a5, 80mm or 58mm."), 2);
                value = QString::fromLocal8Bit(argv[i]);
            } else {
                value = arg.mid(int(qstrlen("--paper=")));
            }
            if (!takePaper(value))
                return fail(QStringLiteral("unknown paper \"%1\": use a4, a5, 80mm or 58mm.").arg(value), 2);
        } else if (arg.startsWith(QLatin1String("--"))) {
            // Only a double dash marks an option here. A single-dash argument other than -h falls
            // through and counts as a path.
            std::fputs(kUsage, stderr);
            return fail(QStringLiteral("unknown option %1").arg(arg), 2);
        } else {
            positional << arg;
        }
    }
    if (positional.size() != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    // Fonts need a GUI application; no display is needed or used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installed before the application is created, so that messages from its start are filtered
    // too.
    qInstallMessageHandler(quietFontNotices);
    // A count of 1 shows Qt only the program name, so it does not try to read this command's
    // options as its own. QGuiApplication keeps a reference to the count, which therefore has to
    // outlive it.
    int appArgc = 1;
    QGuiApplication app(appArgc, argv);

    QFile input(positional[0]);
    if (!input.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(positional[0], input.errorString()));
    QJsonParseError parseError{};
    const QJsonDocument json = QJsonDocument::fromJson(input.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(QStringLiteral("%1 is not valid JSON: %2 (at offset %3)")
                        .arg(positional[0], parseError.errorString())
                        .arg(parseError.offset));
    if (!json.isObject())
        return fail(QStringLiteral("%1 does not hold a document record (a JSON object).").arg(positional[0]));
    const QJsonObject record = json.object();
    const QJsonValue payload = record.value(QLatin1String("payload"));
    // A missing or null payload is let through to the renderer; a string, number or array is
    // refused here.
    if (!payload.isUndefined() && !payload.isNull() && !payload.isObject())
        return fail(QStringLiteral("%1: \"payload\" is not an object.").arg(positional[0]));

    try {
        // The output path is used here for the first time, so a failure in any earlier step leaves
        // an existing file at that path as it was.
        writeDocumentPdf(positional[1], record, companyName, documentBankDetails(record), paper);
    } catch (const PdfRenderError& e) {
        return fail(QString::fromStdString(e.what()));
    }
    return 0;
}

} // namespace qv
