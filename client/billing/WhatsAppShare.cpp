/*
 * Turns a phone number and a message into a click-to-chat link, hands it to the environment's
 * handler, and writes the document's bytes under a file name that is not taken yet.
 * shareOnWhatsApp runs the link step and then the save step; its caller prepares the message with
 * shareMessage. The handler and the folder come in through ShareEnvironment, so both can be
 * replaced without touching the flow.
 */
#include "billing/WhatsAppShare.h"

#include "app/ExternalLinks.h"
#include "billing/RegisterRows.h"
#include "format/Format.h"
#include "service/ServiceClient.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

namespace qv::whatsapp {

QString clickToChatBase()
{
    QString base = QSettings().value(QLatin1String(kClickToChatSetting)).toString().trimmed();
    // A setting made of slashes alone is chopped to nothing and so ends up with the default too.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base.isEmpty() ? QString::fromLatin1(kDefaultClickToChat) : base;
}

QString buildWhatsAppLink(const QString& phone, const QString& text, const QString& base)
{
    return base + QLatin1Char('/') + normaliseWhatsAppNumber(phone) + QStringLiteral("?text=") + encodeComponent(text);
}

QString safeFileName(const QString& number, const QString& suffix)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString name;
    // Separators are replaced before leading dots are stripped: "../7" becomes "..-7" and then
    // "-7", while "INV/26/1" becomes "INV-26-1".
    for (const QChar c : number.trimmed())
        name.append(refused.contains(c) || c.unicode() < 0x20 ? QLatin1Char('-') : c);
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1); // no hidden files, no ".."
    if (name.isEmpty())
        name = QStringLiteral("document");
    return name + suffix;
}

QString uniqueFilePath(const QString& folder, const QString& fileName)
{
    const QDir dir(folder);
    QString path = dir.filePath(fileName);
    const QFileInfo info(fileName);
    // completeBaseName() cuts at the last dot, so a taken "INV.1.pdf" is followed by "INV.1
    // (1).pdf".
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
    return path;
}

QString saveDownload(const QString& folder, const QString& fileName, const QByteArray& bytes)
{
    if (!QDir().mkpath(folder))
        throw ShareError(QStringLiteral("Could not create the folder %1.").arg(folder).toStdString());
    const QString path = uniqueFilePath(folder, fileName);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed or short
    // write leaves no partial document at the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ShareError(QStringLiteral("Could not save %1: %2").arg(path, file.errorString()).toStdString());
    return path;
}

QString shareMessage(const QJsonObject& row, const QString& label)
{
    const auto field = [&row](const char* key) { return toText(row.value(QLatin1String(key))); };
    // One arg() call fills all the places in a single pass, so a "%2" inside a customer's name
    // stays plain text.
    return QStringLiteral("Hi %1,\n\nPlease find your %2 %3 from %4 for %5 dated %6.\n\nThank you for your business!")
        .arg(field("customer"), label, field("billNumber"), field("business"),
             formatRupees(row.value(QLatin1String("amount"))), registers::rowDate(row));
}

ShareEnvironment ShareEnvironment::system()
{
    return {[](const QUrl& url) { return openExternalLink(url); },
            QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)};
}

ShareResult shareOnWhatsApp(const QString& phone, const QString& message, const ShareFile& file, const QString& title,
                            const ShareEnvironment& environment)
{
    Q_UNUSED(title); // the title names the file in a share sheet; the link path has none
    const QUrl link(buildWhatsAppLink(phone, message), QUrl::StrictMode);
    // The link goes first: if saving then throws, the chat may already be open. An environment
    // without a handler counts as unopened.
    const bool opened = environment.openLink && environment.openLink(link);
    ShareResult result{opened ? QStringLiteral("link") : QStringLiteral("unopened"), {}, link.toString(QUrl::FullyEncoded)};
    if (!file.name.isEmpty())
        result.savedPath = saveDownload(environment.downloadsFolder, file.name, file.bytes);
    return result;
}

} // namespace qv::whatsapp
