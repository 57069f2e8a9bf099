#pragma once
#include "format/WhatsAppNumber.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <stdexcept>

// Handing a billing document to WhatsApp from the desktop: the click-to-chat link opened with the
// system handler, and the PDF saved into the Downloads folder for the user to attach.
namespace qv::whatsapp {

// The setting holding the click-to-chat address, and its default.
inline constexpr auto kClickToChatSetting = "whatsapp/clickToChatUrl";
inline constexpr auto kDefaultClickToChat = "https://wa.me";

// The click-to-chat address from the settings (trailing slashes removed), else the default.
QString clickToChatBase();

// <base>/<number>?text=<text as a URI component>; without a number <base>/?text=….
QString buildWhatsAppLink(const QString& phone, const QString& text, const QString& base = clickToChatBase());

// A file name made from a document number: characters that would leave the folder or that file
// systems refuse become "-"; an empty result becomes "document".
QString safeFileName(const QString& number, const QString& suffix = QStringLiteral(".pdf"));
// `fileName` in `folder`, or "name (1).pdf", "name (2).pdf" … when taken.
QString uniqueFilePath(const QString& folder, const QString& fileName);

class ShareError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Saves `bytes` under a unique name in `folder` (created when missing); returns the path. Throws
// ShareError when the file cannot be written.
QString saveDownload(const QString& folder, const QString& fileName, const QByteArray& bytes);

// The message sent with a register row ("Hi …, Please find your …").
QString shareMessage(const QJsonObject& row, const QString& label);

// Where sharing goes: the handler for the link and the Downloads folder. Defaults: the system
// handler and the user's Downloads folder.
struct ShareEnvironment {
    std::function<bool(const QUrl&)> openLink;
    QString downloadsFolder;

    static ShareEnvironment system();
};

struct ShareFile {
    QString name; // "INV-1.pdf"
    QByteArray bytes;
};

// The desktop has no share sheet: opens the link for `phone` and `message`, saves `file` into the
// Downloads folder and returns "link" with the saved path. When nothing on this computer opens the
// link, the file is saved all the same and the outcome is "unopened", with the link to pass on by
// hand. Throws ShareError when the file cannot be written.
struct ShareResult {
    QString outcome; // "shared", "cancelled", "link" or "unopened"
    QString savedPath;
    QString link;
};
ShareResult shareOnWhatsApp(const QString& phone, const QString& message, const ShareFile& file, const QString& title,
                            const ShareEnvironment& environment);

} // namespace qv::whatsapp
