// The register's actions on one document: each reads the whole document from the service first.
#include "sales/SalesDashboard.h"

#include "billing/DocumentPrintSettings.h"
#include "billing/DocumentPrint.h"
#include "billing/InvoiceEditor.h"
#include "billing/InvoiceStore.h"
#include "common/FormLayout.h"
#include "common/ModalDialog.h"
#include "pdf/DocumentPdf.h"
#include "sales/RegisterOverlays.h"
#include "service/BankAccountsApi.h"
#include "service/CompanyProfileApi.h"
#include "service/InvoicesApi.h"
#include "session/AuthStore.h"

#include <QDir>
#include <QSaveFile>

namespace qv {

namespace {

// Returns an empty string when the key is missing or holds something other than a string: a value
// stored as the number 12 reads as "".
QString field(const QJsonObject& row, const char* key) { return row.value(QLatin1String(key)).toString(); }

// The stored document a register row carries.
invoices::Document documentOf(const QJsonObject& row)
{
    return invoices::Document::fromJson(row.value(QLatin1String("payload")).toObject());
}

// API errors carry their own text; other exceptions are decoded from what() as UTF-8, which
// matches the toStdString() writeFile uses for its message.
QString messageOf(const std::exception& error)
{
    if (const auto* api = dynamic_cast<const ApiError*>(&error))
        return api->message();
    return QString::fromUtf8(error.what());
}

// QSaveFile writes to a temporary file and puts it in place on commit, so a failed open, a short
// write or a failed commit leaves an existing file at path as it was. In downloadPreview the
// exception skips the success message and ends in onFailed.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw whatsapp::ShareError(QStringLiteral("Could not save %1: %2").arg(path, file.errorString()).toStdString());
}

} // namespace

QString SalesDashboard::business() const { return registers::businessName(auth()->user()); }

void SalesDashboard::showFailure(const std::exception& error) { setErrorText(messageOf(error)); }

// Sends an outcome to where the user is looking: to the preview when it is open on this very bill,
// otherwise to the register's line. If an e-mail for bill A ends after the preview was closed or
// moved on to B, its message appears in the register.
void SalesDashboard::report(const QString& bill, bool failed, const QString& text)
{
    if (m_preview->isOpen() && !bill.isEmpty() && m_preview->billNumber() == bill) {
        m_preview->showMessage(failed, text);
        return;
    }
    if (failed)
        setErrorText(text);
    else
        setSuccessText(text);
}

void SalesDashboard::reportFailure(const QString& bill, const std::exception& error) { report(bill, true, messageOf(error)); }

// Reads the stored record afresh and hands it on as a register row. Either then gets the row, or
// the error goes to the register's line and failed, if given, runs; a caller holding a busy marker
// has to clear it on both paths. The continuations are bound to this, so they do not run once the
// dashboard is destroyed.
void SalesDashboard::fetchDocument(const QString& billNumber, std::function<void(const QJsonObject& row)> then,
                                   std::function<void()> failed)
{
    invoices::fetchInvoice(billNumber)
        .then(this, [this, then, failed](const QJsonObject& answer) {
            const QJsonObject record = answer.value(QLatin1String("invoice")).toObject();
            // An answer without an invoice object counts as not found although the request itself
            // succeeded.
            if (record.isEmpty()) {
                setErrorText(m_texts.notFoundText());
                if (failed)
                    failed();
                return;
            }
            then(registers::registerRow(record, business()));
        })
        .onFailed(this, [this, failed](const ApiError& error) {
            setErrorText(error.message());
            if (failed)
                failed();
        });
}

namespace {

const BankAccountsFetch kBankAccounts = [] {
    return bankAccounts::listBankAccounts().then([](const QJsonObject& answer) { return answer.value(QLatin1String("banks")).toArray(); });
};

// The row with the business's document setting: whether its PDFs print a UPI QR code.
QFuture<QJsonObject> withDocumentSettings(QJsonObject row)
{
    // row is captured by value and changed inside, hence the mutable lambda. A profile without
    // upiQrOnPdf sets upiQr to false.
    return companyProfile::getCompanyProfile().then([row](const QJsonObject& answer) mutable {
        const QJsonObject profile = answer.value(QLatin1String("profile")).toObject();
        row.insert(QStringLiteral("upiQr"), profile.value(QLatin1String("upiQrOnPdf")).toBool());
        return row;
    });
}

} // namespace

// renderDocumentPdf returns a future itself, so then() yields a future within a future and
// unwrap() flattens it. A failure in the settings request or in the rendering reaches the onFailed
// handler that the caller attaches.
QFuture<QByteArray> SalesDashboard::buildPdf(const QJsonObject& row) const
{
    return withDocumentSettings(row)
        .then([](const QJsonObject& printable) { return renderDocumentPdf(printable, field(printable, "business"), kBankAccounts); })
        .unwrap();
}

// Collects the stored row, the copies to print, the document settings and the bank details first,
// since printStored takes them ready-made. A failure after the fetch goes through reportFailure
// and so lands in the preview if that shows this bill; the outcome of the printing itself goes to
// the register's line.
void SalesDashboard::printDocument(const QString& billNumber, bool askUser)
{
    clearTexts();
    closeMenu();
    fetchDocument(billNumber, [this, billNumber, askUser](QJsonObject row) {
        row.insert(QStringLiteral("copies"), printing::PrintSettings::load().copyKeys());
        withDocumentSettings(row)
            .then([](const QJsonObject& printable) {
                // The row travels with the bank details as a pair, because the last step needs
                // both and then() passes on one value.
                return resolveBankDetails(documentOf(printable).payment.toJson(), kBankAccounts).then([printable](const BankDetails& bank) {
                    return std::pair{printable, bank};
                });
            })
            .unwrap()
            .then(this, [this, askUser](const std::pair<QJsonObject, BankDetails>& ready) {
                // When set, m_printPreview takes the place of printing: it gets the same finished
                // data and printStored is not called.
                if (m_printPreview) {
                    m_printPreview(this, ready.first, field(ready.first, "business"), ready.second);
                    return;
                }
                // The default paper of the kind, straight to the chosen printer or through the dialog.
                printing::printStored(this, ready.first, field(ready.first, "business"), ready.second,
                                      askUser ? printing::Ask::Always : printing::Ask::AsSet, [this](const printing::PrintOutcome& outcome) {
                                          if (outcome.printed)
                                              setSuccessText(outcome.message);
                                          else if (!outcome.message.isEmpty())
                                              setErrorText(outcome.message);
                                      });
            })
            .onFailed(this, [this, billNumber](const std::exception& error) { reportFailure(billNumber, error); });
    });
}

// Expects m_context.invoice to hold the document already: the callers here prepare, duplicate or
// load it first. created is true for new documents and duplicates, false for editDocument, which
// also passes the number in editing to serve as the drawer's title.
void SalesDashboard::openDrawer(bool created, const QString& editing)
{
    // Each opening starts afresh: no search text, results, barcode messages or scroll position of an
    // earlier document. The drawer deletes the previous editor.
    auto* editor = new InvoiceEditor(m_context.invoice, m_type);
    connect(editor, &InvoiceEditor::saved, this, [this, created] {
        // The next new document follows this one even before the register has loaded again.
        if (created)
            m_newest = m_context.invoice->invoice().number;
        m_drawer->requestClose();
        closeMenu();
        load();
    });
    connect(editor, &InvoiceEditor::printRequested, this, [this](const QString& number) { printDocument(number); });
    connect(editor, &InvoiceEditor::navigate, this, [this](const QString& key) {
        m_drawer->requestClose();
        Q_EMIT navigate(key);
    });
    m_drawer->setBody(editor);
    m_editor = editor;
    if (editing.isEmpty())
        m_drawer->setTexts(m_texts.drawerKicker(), m_texts.drawerTitle());
    else
        m_drawer->setTexts(m_texts.editKicker(), editing);
    editor->begin(created);
    // The drawer holds this check and may ask it after the editor is gone; the QPointer is then
    // null and the answer is that nothing is unsaved.
    m_drawer->setUnsavedCheck([editor = QPointer<InvoiceEditor>(editor)] { return editor && editor->hasUnsavedChanges(); });
    m_drawer->setPreferredFocus(editor->firstField());
    m_drawer->open();
    if (m_type == QLatin1String("barcode"))
        revealWidget(editor->firstField()); // the scanner's field, wherever the form puts it
}

void SalesDashboard::openCreate()
{
    clearTexts();
    closeMenu();
    m_context.invoice->prepareNewInvoice(newestNumber(), m_type);
    openDrawer(true);
}

// The drawer opens in the success handler, so a document that cannot be loaded leaves the drawer
// as it was and shows its error in the register.
void SalesDashboard::editDocument(const QString& billNumber)
{
    clearTexts();
    closeMenu();
    m_context.invoice->loadInvoice(billNumber)
        .then(this, [this, billNumber](const QJsonObject&) { openDrawer(false, billNumber); })
        .onFailed(this, [this](const ApiError& error) { setErrorText(error.message()); });
}

// The copy is made from the payload just fetched, not from the row in the list, which may be
// older. It opens as created, so saving it moves m_newest on.
void SalesDashboard::duplicateDocument(const QString& billNumber)
{
    clearTexts();
    closeMenu();
    fetchDocument(billNumber, [this](const QJsonObject& row) {
        m_context.invoice->duplicateInvoice(row.value(QLatin1String("payload")), newestNumber(), m_type);
        openDrawer(true);
    });
}

// m_cancelling is set on confirmation, not on asking, so declining leaves nothing to undo. It then
// turns away another cancel of the same bill until the fetch fails or saveCancelled gets its
// answer.
void SalesDashboard::cancelDocument(const QString& billNumber)
{
    if (billNumber.isEmpty() || m_cancelling == billNumber)
        return;
    ConfirmDialog* question = confirmAction(this, m_texts.cancelQuestion(billNumber), [this, billNumber] {
        m_cancelling = billNumber;
        clearTexts();
        refreshBusy();
        fetchDocument(billNumber, [this](const QJsonObject& row) { saveCancelled(row); }, [this] {
            m_cancelling.clear();
            refreshBusy();
        });
    });
    question->raise(); // over the row menu, which stays open behind it
}

// Sends the whole document back with just the status changed, which is why cancelDocument fetches
// it first. Success closes the menu and reloads the list; failure leaves the menu open, so
// refreshBusy has to update its entries.
void SalesDashboard::saveCancelled(const QJsonObject& row)
{
    invoices::Document document = documentOf(row);
    document.invoice.status = QStringLiteral("Cancelled");
    invoices::saveInvoice(field(row, "billNumber"), document.toJson())
        .then(this, [this](const QJsonObject&) {
            m_cancelling.clear();
            closeMenu();
            load();
        })
        .onFailed(this, [this](const ApiError& error) {
            m_cancelling.clear();
            setErrorText(error.message());
            refreshBusy();
        });
}

// A repeated call for the number in m_emailing returns at once, and the bill has to be among the
// rows loaded so far. The row is fetched before sending because its address serves the fallback
// message. finish is wired to the three ends: fetch failed, e-mail sent, e-mail refused.
void SalesDashboard::emailDocument(const QString& billNumber)
{
    if (billNumber.isEmpty() || m_emailing == billNumber)
        return;
    if (m_list.indexOf(billNumber) < 0) {
        setErrorText(m_texts.notFoundText());
        return;
    }
    m_emailing = billNumber;
    clearTexts();
    closeMenu();
    refreshBusy();
    const auto finish = [this] {
        m_emailing.clear();
        refreshBusy();
    };
    if (m_preview->billNumber() == billNumber)
        m_preview->messageLine()->clear();
    fetchDocument(billNumber, [this, billNumber, finish](const QJsonObject& row) {
        invoices::emailInvoice(billNumber)
            .then(this, [this, row, billNumber, finish](const QJsonObject& answer) {
                QString message = answer.value(QLatin1String("message")).toString();
                if (message.isEmpty()) {
                    const QString email = field(row, "email");
                    message = QStringLiteral("%1 emailed to %2.").arg(m_texts.label, email.isEmpty() ? QStringLiteral("customer") : email);
                }
                report(billNumber, false, message);
                finish();
            })
            .onFailed(this, [this, billNumber, finish](const ApiError& error) {
                report(billNumber, true, error.message());
                finish();
            });
    }, finish);
}

// The steps up to open() depend on their order: release drops the previous PDF and number,
// setDocument puts in the new number, and refreshBusy then compares it with m_emailing and
// m_sharing, so that a send still under way shows on the buttons.
void SalesDashboard::viewDocument(const QString& billNumber)
{
    clearTexts();
    closeMenu();
    m_preview->release();
    m_preview->setDocument(m_texts.previewTitle(), billNumber);
    m_preview->setPreparing(true);
    refreshBusy();
    m_preview->open();
    const auto failed = [this] {
        m_preview->setPreparing(false);
        m_preview->requestClose();
    };
    fetchDocument(billNumber, [this, billNumber, failed](const QJsonObject& row) {
        buildPdf(row)
            .then(this, [this, billNumber](const QByteArray& pdf) {
                // Rendering takes time. If the user has closed the preview or opened another bill
                // meanwhile, this test fails and the PDF is dropped.
                if (m_preview->billNumber() == billNumber && m_preview->isOpen())
                    m_preview->showPdf(pdf);
            })
            .onFailed(this, [this, failed](const std::exception& error) {
                showFailure(error);
                failed();
            });
    }, failed);
}

void SalesDashboard::downloadPreview()
{
    const QString billNumber = m_preview->billNumber();
    if (m_list.indexOf(billNumber) < 0) {
        setErrorText(m_texts.notFoundText());
        return;
    }
    const QString proposed = QDir(m_share.downloadsFolder).filePath(whatsapp::safeFileName(billNumber));
    // An empty path means the user cancelled or no chooser is set. It is tested before the
    // messages are cleared, so cancelling leaves the screen as it was.
    const QString path = m_chooseSave ? m_chooseSave(this, proposed) : QString();
    if (path.isEmpty())
        return;
    clearTexts();
    m_preview->messageLine()->clear();
    m_preview->setPreparing(true);
    // The previewed PDF stays loaded during the download and is merely covered by the loading
    // page, so turning the view back on is enough.
    const auto finish = [this] { m_preview->setPreparing(false); };
    fetchDocument(billNumber, [this, billNumber, path, finish](QJsonObject row) {
        // A download is for keeping or printing elsewhere: it carries the copies chosen for printing.
        row.insert(QStringLiteral("copies"), printing::PrintSettings::load().copyKeys());
        buildPdf(row)
            .then(this, [this, billNumber, path, finish](const QByteArray& pdf) {
                writeFile(path, pdf);
                report(billNumber, false, QStringLiteral("Saved %1").arg(QDir::toNativeSeparators(path)));
                finish();
            })
            .onFailed(this, [this, billNumber, finish](const std::exception& error) {
                reportFailure(billNumber, error);
                finish();
            });
    }, finish);
}

// Sets m_sharing, which turns away a repeated call for the same bill. The failure callback clears
// it if the fetch fails; otherwise shareRow takes over that duty.
void SalesDashboard::shareDocument(const QString& billNumber)
{
    if (billNumber.isEmpty() || m_sharing == billNumber)
        return;
    if (m_list.indexOf(billNumber) < 0) {
        setErrorText(m_texts.notFoundText());
        return;
    }
    m_sharing = billNumber;
    clearTexts();
    if (m_preview->billNumber() == billNumber)
        m_preview->messageLine()->clear();
    closeMenu();
    refreshBusy();
    fetchDocument(billNumber, [this](const QJsonObject& row) { shareRow(row); }, [this] {
        m_sharing.clear();
        refreshBusy();
    });
}

// Clears m_sharing on success and failure alike. The outcome string picks the message: "shared"
// and "link" report success, "unopened" leads to the fallback dialog, and another value reports
// nothing.
void SalesDashboard::shareRow(const QJsonObject& row)
{
    const auto finish = [this] {
        m_sharing.clear();
        refreshBusy();
    };
    buildPdf(row)
        .then(this, [this, row, finish](const QByteArray& pdf) {
            const QString bill = field(row, "billNumber");
            // Only the customer's own number: the row's placeholder number belongs to nobody we know.
            const QString phone = documentOf(row).client.phone;
            const whatsapp::ShareResult result = whatsapp::shareOnWhatsApp(
                phone, whatsapp::shareMessage(row, m_texts.label), {whatsapp::safeFileName(bill), pdf},
                m_texts.label + QLatin1Char(' ') + bill, m_share);
            if (result.outcome == QLatin1String("shared"))
                report(bill, false, QStringLiteral("%1 %2 shared on WhatsApp.").arg(m_texts.label, bill));
            else if (result.outcome == QLatin1String("link"))
                report(bill, false, QStringLiteral("WhatsApp opened for %1. The %2 PDF was downloaded — attach it in the chat.")
                                        .arg(field(row, "customer"), m_texts.label));
            else if (result.outcome == QLatin1String("unopened"))
                showShareFallback(row, result);
            finish();
        })
        .onFailed(this, [this, row, finish](const std::exception& error) {
            reportFailure(field(row, "billNumber"), error);
            finish();
        });
}

// Nothing opened the link: say so, say where the PDF is, and offer the link to copy.
void SalesDashboard::showShareFallback(const QJsonObject& row, const whatsapp::ShareResult& result)
{
    QString text = QStringLiteral("WhatsApp could not be opened: no web browser is set up on this computer.");
    if (!result.savedPath.isEmpty())
        text += QStringLiteral(" The %1 PDF was saved to %2.").arg(m_texts.label, QDir::toNativeSeparators(result.savedPath));
    report(field(row, "billNumber"), true, text);
    // The reported text stays on the message line after the dialog is closed; the dialog adds what
    // to do next. It needs no owner here beyond its host, as it deletes itself.
    auto* dialog = new ShareFallbackDialog(window(), text + QStringLiteral("\n\nCopy the WhatsApp link and open it on a phone or another computer, then attach the PDF in the chat."),
                                           result.link);
    dialog->open();
}

} // namespace qv
