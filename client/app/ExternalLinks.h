#pragma once
#include <QUrl>

namespace qv {

// Hands a web (http, https), e-mail (mailto:) or telephone (tel:) address to the system's default
// handler. Any other scheme is refused and false is returned, and so is a web address where no web
// browser is set up (see webBrowserAvailable).
bool isExternalLink(const QUrl& url);
bool openExternalLink(const QUrl& url);

// Whether this computer has a program to open web pages. On Linux the system handler starts
// xdg-open and reports success even when xdg-open then finds no browser, so this looks for one
// the way xdg-open does: $BROWSER, a default handler for https, or a browser it tries on its own.
// Elsewhere the system handler's own answer is trusted (true).
bool webBrowserAvailable();

} // namespace qv
