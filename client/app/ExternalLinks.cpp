/*
 * Decides which addresses may leave the program and passes those to the desktop. openExternalLink
 * filters by scheme through isExternalLink, asks webBrowserAvailable for web addresses alone, and
 * only then calls QDesktopServices. No result is kept, so the browser search runs again for each
 * web link.
 */
#include "app/ExternalLinks.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace qv {

bool isExternalLink(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    return scheme == QLatin1String("mailto") || scheme == QLatin1String("tel");
}

bool webBrowserAvailable()
{
#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
    if (!qEnvironmentVariable("BROWSER").trimmed().isEmpty())
        return true;
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) {
        const QString mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
        if (!mime.isEmpty()) {
            QProcess query;
            query.start(mime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/https")});
            // Blank output means https has no default handler; like a timeout, it falls through to
            // the search by name. The wait can block the caller for three seconds.
            if (query.waitForFinished(3000) && !query.readAllStandardOutput().trimmed().isEmpty())
                return true;
        }
    }
    // The browsers xdg-open and Qt try when no handler is set.
    for (const char* name : {"x-www-browser", "www-browser", "firefox", "firefox-esr", "chromium", "chromium-browser", "google-chrome",
                             "epiphany", "konqueror", "opera", "brave-browser", "microsoft-edge", "falkon"}) {
        if (!QStandardPaths::findExecutable(QLatin1String(name)).isEmpty())
            return true;
    }
    return false;
#else
    return true;
#endif
}

bool openExternalLink(const QUrl& url)
{
    if (!isExternalLink(url))
        return false;
    const QString scheme = url.scheme().toLower();
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !webBrowserAvailable())
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace qv
