#pragma once
#include "billing/WhatsAppShare.h"

#include <QDate>
#include <QJsonObject>
#include <QObject>

#include <functional>
#include <optional>

class QDateEdit;
class QPushButton;
class QWidget;

namespace qv {

class AuthStore;
class ModalDialog;

// What a party's row offers about its dues: "Statement" (the ledger of a period as a PDF, saved
// where the user chooses) and "Remind on WhatsApp" (its open bills, the total and a UPI link in the
// click-to-chat link, as the register's share opens it).
class PartyDues : public QObject {
    Q_OBJECT
public:
    using SaveChooser = std::function<QString(QWidget* parent, const QString& proposedPath)>;

    PartyDues(QWidget* overlayHost, AuthStore* auth, QObject* parent = nullptr);

    void setSaveChooser(SaveChooser chooser) { m_chooseSave = std::move(chooser); }
    void setShareEnvironment(whatsapp::ShareEnvironment environment) { m_share = std::move(environment); }

    // Asks for the period (the financial year so far unless changed), then saves the statement.
    void askStatement(const QJsonObject& party);
    void saveStatement(const QJsonObject& party, const QDate& from, const QDate& to);
    // `party`: a record (id, fullName, phone, phoneCountryCode) or just a fullName.
    void remind(const QJsonObject& party);

    ModalDialog* periodDialog() const { return m_period; }
    QDateEdit* fromField() const { return m_from; }
    QDateEdit* toField() const { return m_to; }
    QPushButton* downloadButton() const { return m_download; }
    // The link the last reminder opened.
    QString lastLink() const { return m_lastLink; }
    bool isBusy() const { return m_busy; }

    // 1 April of the financial year `day` falls in.
    static QDate financialYearStart(const QDate& day);

Q_SIGNALS:
    // The outcome to show: what was done, or why not.
    void finished(const QString& message, bool failed);

private:
    void buildPeriodDialog(QWidget* host);
    void fail(const QString& message);
    QString business() const;

    AuthStore* m_auth;
    QWidget* m_host;
    SaveChooser m_chooseSave;
    whatsapp::ShareEnvironment m_share;
    QJsonObject m_party;
    QString m_lastLink;
    bool m_busy = false;
    ModalDialog* m_period = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QPushButton* m_download = nullptr;
};

} // namespace qv
