/*
 * Produces a party's statement PDF and its WhatsApp payment reminder. A statement runs from the
 * period dialog through the ledger request and the PDF renderer to a file the user picks; a
 * reminder may first fetch the party's record, then reads its open bills and the bank accounts
 * before it opens the link. Both chains are asynchronous and set m_busy, which remind() checks
 * before it starts. Outcomes are reported through finished(), failures by way of fail(), which
 * also releases m_busy; a cancelled save dialog ends without a signal.
 */
#include "payments/PartyDues.h"

#include "billing/RegisterRows.h"
#include "common/FormLayout.h"
#include "common/ModalDialog.h"
#include "format/WhatsAppNumber.h"
#include "payments/PaymentRules.h"
#include "pdf/DocumentPdf.h"
#include "pdf/StatementPdf.h"
#include "service/ApiError.h"
#include "service/BankAccountsApi.h"
#include "service/CustomersApi.h"
#include "service/PaymentsApi.h"
#include "service/ReportsApi.h"
#include "session/AuthStore.h"

#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace qv {

namespace {

// A missing key or a value that is not a string reads as empty, so callers need only test
// isEmpty().
QString text(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toString().trimmed(); }

std::optional<qint64> idOf(const QJsonObject& party)
{
    // toInteger() gives 0 for a missing or non-numeric id, so 0 and below mean that the party has
    // no saved record.
    const qint64 id = party.value(QLatin1String("id")).toInteger();
    return id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

} // namespace

PartyDues::PartyDues(QWidget* overlayHost, AuthStore* auth, QObject* parent)
    : QObject(parent)
    , m_auth(auth)
    , m_host(overlayHost)
    , m_share(whatsapp::ShareEnvironment::system())
{
    m_chooseSave = [](QWidget* p, const QString& proposed) {
        return QFileDialog::getSaveFileName(p, QStringLiteral("Save statement"), proposed, QStringLiteral("PDF files (*.pdf)"));
    };
    buildPeriodDialog(overlayHost);
}

// January to March belong to the year that began the April before: 31 March 2025 gives 1 April
// 2024, while 1 April 2025 gives itself.
QDate PartyDues::financialYearStart(const QDate& day) { return QDate(day.month() >= 4 ? day.year() : day.year() - 1, 4, 1); }

void PartyDues::buildPeriodDialog(QWidget* host)
{
    m_period = new ModalDialog(host, 460);
    m_period->setObjectName(QStringLiteral("statementPeriod"));
    m_period->setTitle(QStringLiteral("Statement"));
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    for (QDateEdit** field : {&m_from, &m_to}) {
        *field = new QDateEdit(m_period->panel());
        (*field)->setCalendarPopup(true);
        (*field)->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    row->addWidget(stackedField(fieldLabel(QStringLiteral("From")), m_from, {}, m_period->panel()), 1);
    row->addWidget(stackedField(fieldLabel(QStringLiteral("To")), m_to, {}, m_period->panel()), 1);
    m_period->bodyLayout()->addLayout(row);
    m_download = new QPushButton(QStringLiteral("Download PDF"), m_period->panel());
    m_download->setProperty("variant", "primary");
    m_period->bodyLayout()->addWidget(m_download, 0, Qt::AlignRight);
    // Uses the party that askStatement() stored in m_party, since the click itself carries none.
    connect(m_download, &QPushButton::clicked, this, [this] {
        m_period->requestClose();
        saveStatement(m_party, m_from->date(), m_to->date());
    });
}

QString PartyDues::business() const { return m_auth ? registers::businessName(m_auth->user()) : QString(); }

void PartyDues::fail(const QString& message)
{
    // Released before the signal, so a listener can start another reminder from its finished()
    // handler.
    m_busy = false;
    Q_EMIT finished(message, true);
}

void PartyDues::askStatement(const QJsonObject& party)
{
    m_party = party;
    const QDate today = QDate::currentDate();
    m_from->setDate(financialYearStart(today));
    m_to->setDate(today);
    m_period->setTitle(QStringLiteral("Statement: ") + text(party, "fullName"));
    m_period->open();
}

void PartyDues::saveStatement(const QJsonObject& party, const QDate& from, const QDate& to)
{
    const std::optional<qint64> id = idOf(party);
    if (!id)
        return fail(QStringLiteral("Save the party first: a statement needs its record."));
    if (from > to)
        return fail(QStringLiteral("The start date must not be after the end date."));
    m_busy = true;
    reports::ledgerReport(QString::number(*id), from.toString(Qt::ISODate), to.toString(Qt::ISODate))
        .then(this,
              [this, party, from, to](const QJsonObject& ledger) {
                  const QJsonObject user = m_auth ? m_auth->user() : QJsonObject();
                  QStringList contact;
                  for (const char* key : {"phone", "email"})
                      if (!text(user, key).isEmpty())
                          contact << text(user, key);
                  QByteArray pdf;
                  // onFailed below takes only ApiError, so a renderer exception of another type is
                  // turned into a message here; otherwise m_busy would stay set and finished()
                  // would not be emitted.
                  try {
                      pdf = renderStatementPdf(ledger, {business(), contact.join(QStringLiteral(" / ")), text(party, "fullName"), from, to, QDate::currentDate()});
                  } catch (const std::exception& e) {
                      return fail(QString::fromUtf8(e.what()));
                  }
                  // One arg() call fills all three places at once, so a party name containing %2
                  // is not taken for a placeholder.
                  const QString name = whatsapp::safeFileName(QStringLiteral("statement-%1-%2-to-%3").arg(text(party, "fullName"), from.toString(Qt::ISODate),
                                                                                                           to.toString(Qt::ISODate)));
                  const QString proposed = QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)).filePath(name);
                  const QString path = m_chooseSave ? m_chooseSave(m_host, proposed) : QString();
                  // Released only after the chooser returns, so remind() stays blocked while the
                  // dialog is open.
                  m_busy = false;
                  if (path.isEmpty())
                      return;
                  // QSaveFile writes to a temporary file and replaces the target on commit(), so a
                  // failed write leaves an existing statement at that path as it was.
                  QSaveFile file(path);
                  if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
                      return fail(QStringLiteral("Could not save %1: %2").arg(path, file.errorString()));
                  Q_EMIT finished(QStringLiteral("Statement saved: %1").arg(path), false);
              })
        .onFailed(this, [this](const ApiError& error) { fail(error.message()); });
}

void PartyDues::remind(const QJsonObject& party)
{
    if (m_busy)
        return;
    // A party named by its record alone: its number comes from the record.
    if (idOf(party) && text(party, "phone").isEmpty() && !party.value(QLatin1String("phoneRead")).toBool()) {
        m_busy = true;
        customers::getCustomer(*idOf(party))
            .then(this,
                  [this](const QJsonObject& answer) {
                      // Must be cleared before remind() is called again, or its busy check would
                      // return at once.
                      m_busy = false;
                      QJsonObject record = answer.value(QLatin1String("customer")).toObject();
                      // Marks the record as fetched. Without the mark, a saved party that has no
                      // phone would be fetched again without end.
                      record.insert(QStringLiteral("phoneRead"), true);
                      remind(record);
                  })
            .onFailed(this, [this](const ApiError& error) { fail(error.message()); });
        return;
    }
    m_busy = true;
    const QString name = text(party, "fullName");
    // The country code is passed on without its plus sign: "+91" becomes "91", and a blank code
    // falls back to "91".
    QString code = text(party, "phoneCountryCode");
    code.remove(QLatin1Char('+'));
    const QString phone = whatsapp::normaliseWhatsAppNumber(text(party, "phone"), code.isEmpty() ? QStringLiteral("91") : code);
    payments::openBills(QStringLiteral("in"), idOf(party), name)
        .then(this,
              [this, name, phone](const QJsonObject& bills) {
                  // reminderDues() needs both the bills and the bank accounts, so this request is
                  // nested in the first one's answer. It has its own onFailed because the outer
                  // continuation returns nothing and cannot pass the failure on.
                  bankAccounts::listBankAccounts()
                      .then(this,
                            [this, bills, name, phone](const QJsonObject& banks) {
                                const reminders::Dues dues = payments::reminderDues(bills, name, business(), payments::defaultUpiId(banks));
                                if (reminders::totalDuePaise(dues) <= 0)
                                    return fail(QStringLiteral("%1 owes nothing: no reminder to send.").arg(name));
                                const QUrl link(whatsapp::buildWhatsAppLink(phone, reminders::message(dues)), QUrl::StrictMode);
                                m_lastLink = link.toString(QUrl::FullyEncoded);
                                // openLink can be unset, so it is tested before it is called;
                                // either way the user gets the same message.
                                if (!m_share.openLink || !m_share.openLink(link))
                                    return fail(QStringLiteral("WhatsApp could not be opened: no program on this computer opens web links."));
                                m_busy = false;
                                Q_EMIT finished(QStringLiteral("WhatsApp opened with the reminder for %1.").arg(name), false);
                            })
                      .onFailed(this, [this](const ApiError& error) { fail(error.message()); });
              })
        .onFailed(this, [this](const ApiError& error) { fail(error.message()); });
}

} // namespace qv
