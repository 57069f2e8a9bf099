#pragma once
#include "billing/EditorRules.h"

#include <QJsonObject>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class BarcodeBlock;
class Card;
class InvoiceStore;
class LinesSection;
class TaxSummary;
class MessageLine;
class NoteSection;
class ProfileSection;
class SearchPicker;
class TextArea;

// The form in which the user fills in the document held by the billing store, shown inside the sales
// register's drawer. The register prepares, duplicates or loads the document before showing it.
// Every field writes straight to the store; the store's changes show at once in the fields.
class InvoiceEditor : public QWidget {
    Q_OBJECT
public:
    // `store` is the program-wide billing store (not owned). `documentType`: "invoice", "quotation",
    // "receipt", "kacha" or "barcode".
    InvoiceEditor(InvoiceStore* store, const QString& documentType, QWidget* parent = nullptr);

    // Called by the register once, after it has prepared the document: `created` is true for a new
    // or duplicated document (saving it must not replace a stored one of the same number), false for
    // a loaded one. The register makes a new editor for each opening of its drawer.
    void begin(bool created);
    // The field that takes the keyboard first: the barcode field of a barcode bill (for the scanner),
    // the customer's name on a kacha bill, the original invoice's number on a note, else the customer search.
    QWidget* firstField() const;
    // Whether anything the user can change differs from the document as begin() left it; the company
    // group and the bank account and signature the profile section fills in by itself do not count.
    bool hasUnsavedChanges() const;

    // Saves the document (both save buttons); a refusal shows in the editor's message lines.
    void save();
    // Asks first, then goes back to the sample document.
    void reset();
    // Barcode bills: "Save & Print" saves, then asks the register to print the saved bill; "Print"
    // asks it to print the bill as saved (a bill not saved yet is refused in the message line).
    // Enter in the empty barcode field is "Save & Print": scan, scan, Enter.
    void saveAndPrint();
    void printSaved();

    QString documentType() const { return m_kind; }
    bool businessDetailsReady() const;
    // The profile, bank accounts and signatures have loaded (or failed to).
    bool isProfileLoading() const;

    QLabel* sectionTitle() const { return m_title; }
    QPushButton* topSaveButton() const { return m_topSave; }
    QPushButton* bottomSaveButton() const { return m_bottomSave; }
    QPushButton* resetButton() const { return m_reset; }
    // Barcode bills only; null for the other kinds.
    QPushButton* printButton() const { return m_print; }
    QPushButton* savePrintButton() const { return m_savePrint; }
    QPushButton* topSavePrintButton() const { return m_topSavePrint; }
    Card* businessCard() const { return m_businessCard; }
    QPushButton* createProfileButton() const { return m_createProfile; }
    // "Try Again" on the card shown when the profile could not be loaded.
    QPushButton* retryProfileButton() const { return m_retryProfile; }
    QLabel* businessText() const { return m_businessText; }
    QPushButton* addCustomerButton() const { return m_addCustomer; }
    SearchPicker* customerPicker() const { return m_customers; }
    SearchPicker* productPicker() const { return m_products; }
    QLabel* selectedCustomer() const { return m_selected; }
    // Kacha bills: the client's own fields.
    QLineEdit* clientName() const { return m_clientName; }
    QLineEdit* clientPhone() const { return m_clientPhone; }
    TextArea* clientAddress() const { return m_clientAddress; }
    QLineEdit* numberField() const { return m_number; }
    QComboBox* statusSelect() const { return m_status; }
    QDateEdit* issueDate() const { return m_issue; }
    QDateEdit* dueDate() const { return m_due; }
    BarcodeBlock* barcode() const { return m_barcode; }
    // Credit and debit notes: the invoice adjusted and the reason; null for other kinds.
    NoteSection* note() const { return m_note; }
    LinesSection* lines() const { return m_lines; }
    TaxSummary* taxSummary() const { return m_taxSummary; }
    TextArea* notes() const { return m_notes; }
    ProfileSection* profile() const { return m_profile; }
    MessageLine* saveMessage() const { return m_bottomMessage; }
    QLabel* bottomBank() const { return m_bottomBank; }
    QLabel* bottomSignature() const { return m_bottomSignature; }

Q_SIGNALS:
    // After a successful save; the register closes the drawer and reloads its list.
    void saved();
    // "company" (Create Profile) or "customers" (add customer); the register closes the drawer.
    void navigate(const QString& screenKey);
    // Print the stored document of this number (after saved() when it follows a save).
    void printRequested(const QString& number);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHead();
    QWidget* buildBusinessCard();
    QWidget* buildCustomer();
    QWidget* buildKachaCustomer();
    QWidget* buildMeta();
    QWidget* buildLines();
    QWidget* buildNotes();
    QWidget* buildBottomBar();
    // A barcode bill's print buttons: "Save & Print" in the head, "Print" and "Save & Print" in the
    // bottom bar.
    void addHeadPrintButton(QHBoxLayout* row, QWidget* head);
    void addPrintButtons(QHBoxLayout* row, QWidget* bar);
    void connectFields();
    void clearTaxes();
    void refresh();
    void updateButtons();
    void showSaveError(const QString& text);
    void updateBusinessCard();
    // The document without the groups the user does not edit here.
    invoices::Document editableDocument() const;

    InvoiceStore* m_store;
    QString m_kind;
    editor::KindTexts m_texts;
    bool m_created = false;
    bool m_showing = false;
    invoices::Document m_baseline;
    QLabel* m_title = nullptr;
    QPushButton* m_topSave = nullptr;
    QPushButton* m_reset = nullptr;
    MessageLine* m_topMessage = nullptr;
    Card* m_businessCard = nullptr;
    QLabel* m_businessText = nullptr;
    QPushButton* m_createProfile = nullptr;
    QPushButton* m_retryProfile = nullptr;
    QPushButton* m_addCustomer = nullptr;
    SearchPicker* m_customers = nullptr;
    QLabel* m_selected = nullptr;
    QLineEdit* m_clientName = nullptr;
    QLineEdit* m_clientPhone = nullptr;
    TextArea* m_clientAddress = nullptr;
    QLineEdit* m_number = nullptr;
    QComboBox* m_status = nullptr;
    QDateEdit* m_issue = nullptr;
    QDateEdit* m_due = nullptr;
    BarcodeBlock* m_barcode = nullptr;
    NoteSection* m_note = nullptr;
    SearchPicker* m_products = nullptr;
    LinesSection* m_lines = nullptr;
    TaxSummary* m_taxSummary = nullptr;
    TextArea* m_notes = nullptr;
    ProfileSection* m_profile = nullptr;
    QLabel* m_bottomBank = nullptr;
    QLabel* m_bottomSignature = nullptr;
    MessageLine* m_bottomMessage = nullptr;
    QPushButton* m_bottomSave = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_savePrint = nullptr;
    QPushButton* m_topSavePrint = nullptr;
    bool m_printAfterSave = false;
};

} // namespace qv
