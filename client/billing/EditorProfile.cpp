/*
 * Fills a document's seller details, bank account and signature from the saved records and lets
 * the user choose another account or signature. load sends three requests at once; when the last
 * one settles, finishLoad either shows an error or passes the lists to applyLists, which writes to
 * the store what the document lacks. Choices by the user go through the same applyBank and
 * applySignature as the defaults. The store's changed signal runs refresh, so the selects, the
 * summary and the preview show what the document holds.
 */
#include "billing/EditorProfile.h"

#include "rules/Notes.h"

#include "billing/EditorRules.h"
#include "billing/EditorWidgets.h"
#include "billing/InvoiceStore.h"
#include "common/FormLayout.h"
#include "common/ImageChooser.h"
#include "format/Format.h"
#include "service/ApiError.h"
#include "service/BankAccountsApi.h"
#include "service/CompanyProfileApi.h"
#include "service/SignaturesApi.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <memory>

namespace qv {

// What one call of load has collected so far, indexed by request: 0 is the company profile, 1 the
// bank accounts, 2 the signatures. `left` counts the requests that have neither answered nor
// failed. The handlers share it, so it lives until the last of them is gone.
struct ProfileSection::Round {
    QJsonObject answers[3];
    QString errors[3];
    int left = 3;
};

namespace {

QString text(const QJsonObject& record, const char* key) { return toText(record.value(QLatin1String(key))); }

// The entry whose identifier equals `id` as a number; 0 (the "Select …" entry) when none does.
int entryFor(const QComboBox* select, const std::optional<qint64>& id)
{
    if (!id)
        return 0;
    // Starts at 1 because entry 0 is the "Select …" text and has no identifier.
    for (int i = 1; i < select->count(); ++i) {
        if (toNumber(QJsonValue::fromVariant(select->itemData(i))) == double(*id))
            return i;
    }
    return 0;
}

} // namespace

ProfileSection::ProfileSection(InvoiceStore* store, QWidget* parent) : QWidget(parent), m_store(store)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->addWidget(editor::roleLabel(QStringLiteral("Profile Bank and Signature"), "subheading", this), 1);
    m_busy = editor::roleLabel(QStringLiteral("Loading profile details..."), "muted", this);
    m_busy->setWordWrap(false);
    m_busy->hide();
    head->addWidget(m_busy);
    column->addLayout(head);
    m_error = new MessageLine(this);
    m_error->setObjectName(QStringLiteral("profileError"));
    m_error->hide();
    column->addWidget(m_error);

    m_bankSelect = new QComboBox(this);
    m_bankSelect->setObjectName(QStringLiteral("bankSelect"));
    column->addWidget(stackedField(fieldLabel(QStringLiteral("Select Bank")), m_bankSelect, QString(), this));
    m_summary = editor::roleLabel(QString(), "muted", this);
    m_summary->setObjectName(QStringLiteral("bankSummary"));
    column->addWidget(m_summary);
    m_signatureSelect = new QComboBox(this);
    m_signatureSelect->setObjectName(QStringLiteral("signatureSelect"));
    column->addWidget(stackedField(fieldLabel(QStringLiteral("Select Signature")), m_signatureSelect, QString(), this));
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("signaturePreview"));
    m_preview->setFixedHeight(64);
    m_preview->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    column->addWidget(m_preview);
    // The lists are still empty here, so this only adds the "Select …" entries. Records arrive
    // when load is called, which the constructor does not do.
    fillSelects();

    connect(m_bankSelect, &QComboBox::activated, this, [this](int index) {
        // An entry that leads to no record leaves the document's payment as it is.
        const QJsonObject account = editor::recordWithId(m_banks, m_bankSelect->itemData(index).toJsonValue());
        if (!account.isEmpty())
            applyBank(account);
    });
    connect(m_signatureSelect, &QComboBox::activated, this, [this](int index) {
        const QJsonObject signature = editor::recordWithId(m_signatures, m_signatureSelect->itemData(index).toJsonValue());
        if (!signature.isEmpty())
            applySignature(signature);
    });
    connect(store, &InvoiceStore::changed, this, &ProfileSection::refresh);
    refresh();
}

void ProfileSection::setLoading(bool loading)
{
    m_loading = loading;
    m_busy->setVisible(loading);
    Q_EMIT loadingChanged(loading);
}

void ProfileSection::load()
{
    setLoading(true);
    m_error->clear();
    m_error->hide();
    // Marks this round as the current one. If load runs again while the first round is waiting,
    // the first still counts down to 0, but its number no longer matches and its answers are
    // ignored. The loading state then lasts until the newer round ends.
    const quint64 generation = ++m_generation;
    auto round = std::make_shared<Round>();
    const QFuture<QJsonObject> requests[3] = {companyProfile::getCompanyProfile(), bankAccounts::listBankAccounts(),
                                              signatures::listSignatures()};
    for (int i = 0; i < 3; ++i) {
        // Called once per request, on success and on failure alike, so `left` goes from 3 to 0 in
        // whatever order they end. The handlers run in this object's thread, so a plain int is
        // enough.
        auto settle = [this, round, generation] {
            if (--round->left == 0 && generation == m_generation)
                finishLoad(*round);
        };
        // then is not a const function, so it is called on a copy, which shares the result with
        // the future in the array.
        QFuture<QJsonObject>(requests[i])
            .then(this, [round, i, settle](const QJsonObject& answer) {
                round->answers[i] = answer;
                settle();
            })
            .onFailed(this, [round, i, settle](const ApiError& error) {
                round->errors[i] = error.message();
                settle();
            });
    }
}

void ProfileSection::finishLoad(const Round& round)
{
    // All or nothing: one failed request leaves the document and the lists as they were, even if
    // the other two succeeded. With several errors the first in request order is shown, not the
    // first to arrive.
    for (const QString& error : round.errors) {
        if (!error.isEmpty()) {
            m_error->showError(error);
            m_error->setVisible(true);
            setLoading(false);
            return;
        }
    }
    m_banks = round.answers[1].value(QLatin1String("banks")).toArray();
    m_signatures = round.answers[2].value(QLatin1String("signatures")).toArray();
    applyLists(round.answers[0].value(QLatin1String("profile")).toObject());
    setLoading(false);
}

QString ProfileSection::loadError() const { return m_error->errorText(); }

// Brings the document up to date with the loaded records. The company is written on every load,
// while bank and signature are filled in only where something is missing, so a complete choice in
// the document survives.
void ProfileSection::applyLists(const QJsonObject& profile)
{
    invoices::Company company = editor::companyFromProfile(profile);
    // A note keeps the seller's registration the invoice it adjusts was issued under.
    if (!m_store->invoice().originalNumber.trimmed().isEmpty()) {
        // Only these three values are kept from the document; the rest of the company still
        // follows the profile.
        const invoices::Company issued = m_store->company();
        company.gstin = issued.gstin;
        company.stateCode = issued.stateCode;
        company.registrationType = issued.registrationType;
    }
    m_store->edit([&](invoices::Document& d) { d.company = company; });
    m_store->persist();
    fillSelects();

    if (!m_banks.isEmpty()) {
        const invoices::Payment payment = m_store->payment();
        const std::optional<qint64> chosen = payment.bankAccountId;
        const QJsonObject named = editor::recordWithId(m_banks, chosen ? QJsonValue(*chosen) : QJsonValue());
        bool incomplete = false;
        for (const QString* part : {&payment.bankName, &payment.accountNumber, &payment.ifscCode, &payment.branchName})
            incomplete = incomplete || part->trimmed().isEmpty();
        // A chosen account that is still listed is applied again if one of the four parts is
        // blank, for example account 4 without an IFSC code. Without a choice the default account
        // is taken. A chosen account that is no longer listed changes nothing, so the document
        // keeps its details.
        if (!named.isEmpty() && incomplete)
            applyBank(named);
        else if (!chosen)
            applyBank(editor::defaultRecord(m_banks));
    }
    const invoices::Signature signature = m_store->signature();
    // An identifier without an image, or an image without an identifier, counts as no signature
    // and is replaced by the default.
    if ((!signature.id || signature.imageData.isEmpty()) && !m_signatures.isEmpty())
        applySignature(editor::defaultRecord(m_signatures));

    // Sent after the store has been filled, so listeners read the finished document.
    Q_EMIT filledIn();
    const bool ready = editor::businessDetailsReady(company);
    // readyChanged is sent only when the state changes, not after each load.
    if (ready != m_ready) {
        m_ready = ready;
        Q_EMIT readyChanged(ready);
    }
    // fillSelects has left both selects on their first entry, and the edits above need not have
    // happened. This call selects what the document holds in any case.
    refresh();
}

// Unlike applyLists, looks only at the image and not at the identifier. Before a load has brought
// signatures it does nothing.
void ProfileSection::fillMissingSignature()
{
    if (!m_signatures.isEmpty() && m_store->signature().imageData.isEmpty()) {
        applySignature(editor::defaultRecord(m_signatures));
        Q_EMIT filledIn();
    }
}

// Builds on the payment the document already has, whereas applySignature replaces the whole
// signature.
void ProfileSection::applyBank(const QJsonObject& account)
{
    m_store->edit([&](invoices::Document& d) { d.payment = editor::paymentWithAccount(d.payment, account); });
    m_store->persist();
}

void ProfileSection::applySignature(const QJsonObject& signature)
{
    m_store->edit([&](invoices::Document& d) { d.signature = editor::signatureGroup(signature); });
    m_store->persist();
}

void ProfileSection::fillSelects()
{
    // Clearing and refilling changes the current index, and the blockers keep those passing states
    // from reaching listeners. The caller must run refresh afterwards to restore the selection.
    const QSignalBlocker blockBanks(m_bankSelect);
    const QSignalBlocker blockSignatures(m_signatureSelect);
    m_bankSelect->clear();
    m_bankSelect->addItem(QStringLiteral("Select bank"));
    for (const QJsonValue& v : std::as_const(m_banks)) {
        const QJsonObject a = v.toObject();
        m_bankSelect->addItem(QStringLiteral("%1 (%2)").arg(text(a, "bankName"), text(a, "accountNumber")),
                              a.value(QLatin1String("id")).toVariant());
    }
    m_signatureSelect->clear();
    m_signatureSelect->addItem(QStringLiteral("Select signature"));
    for (const QJsonValue& v : std::as_const(m_signatures))
        m_signatureSelect->addItem(text(v.toObject(), "name"), v.toObject().value(QLatin1String("id")).toVariant());
}

void ProfileSection::refresh()
{
    const invoices::Payment payment = m_store->payment();
    m_bankSelect->setCurrentIndex(entryFor(m_bankSelect, payment.bankAccountId));
    // The summary is taken from the document and not from the loaded list, so it also shows an
    // account that is no longer among the saved ones.
    QStringList summary;
    if (!payment.bankName.isEmpty()) {
        summary << payment.bankName << payment.accountName + QStringLiteral(" - ") + payment.accountNumber;
        if (!payment.upiId.isEmpty())
            summary << QStringLiteral("UPI: ") + payment.upiId;
    }
    m_summary->setText(summary.join(QLatin1Char('\n')));
    m_summary->setVisible(!summary.isEmpty());

    const invoices::Signature signature = m_store->signature();
    m_signatureSelect->setCurrentIndex(entryFor(m_signatureSelect, signature.id));
    const QString image = signature.imageData;
    // refresh runs on every change of the document, so the image is decoded and scaled only when
    // its data differs from what is shown. The height of 64 matches the label's fixed height, and
    // data that cannot be decoded clears the old picture.
    if (image != m_shownImage) {
        m_shownImage = image;
        const QImage decoded = ImageChooser::imageFromDataUrl(image);
        m_preview->setPixmap(decoded.isNull() ? QPixmap() : QPixmap::fromImage(decoded.scaledToHeight(64, Qt::SmoothTransformation)));
    }
    m_preview->setAccessibleName(signature.name.isEmpty() ? QStringLiteral("Signature preview") : signature.name);
    m_preview->setVisible(!image.isEmpty());
}

} // namespace qv
