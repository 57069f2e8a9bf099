#pragma once
#include <QUrl>

namespace qv {

// Hands a web (http, https), e-mail (mailto:) or telephone (tel:) address to the system's default
// handler. Any other scheme is refused and false is returned.
bool isExternalLink(const QUrl& url);
bool openExternalLink(const QUrl& url);

} // namespace qv
