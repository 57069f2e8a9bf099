#include "app/ExternalLinks.h"

#include <QDesktopServices>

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

bool openExternalLink(const QUrl& url)
{
    // The system handler is not called for a refused link; true also requires that the handler
    // accepted it.
    return isExternalLink(url) && QDesktopServices::openUrl(url);
}

} // namespace qv
