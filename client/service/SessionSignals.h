#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

namespace qv {

// What the request layer learns about the signed-in account from the service's answers, for the
// session store. Emitted on the GUI thread, only for answers to requests that carried the token
// still stored.
class SessionSignals : public QObject {
    Q_OBJECT
public:
    static SessionSignals* instance();

Q_SIGNALS:
    // The service refused the token (401) with this message; the token has been cleared.
    void tokenRefused(const QString& message);
    // The menu keys the service holds for the account (every answer of a signed-in request names them).
    void menusAnnounced(const QStringList& keys);
    // A request was refused (403) by a service that did not name the account's menu keys.
    void accessRefused();
};

} // namespace qv
