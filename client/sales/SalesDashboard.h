#pragma once
#include "billing/RegisterRows.h"
#include "pdf/BankDetails.h"
#include "billing/WhatsAppShare.h"
#include "service/Request.h"
#include "shell/ScreenRegistry.h"
#include "shell/WorkspaceView.h"

#include <QJsonArray>
#include <QList>
#include <QFrame>
#include <QPointer>

#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace qv {

class EditorDrawer;
class PaymentDrawer;
class InvoiceEditor;
class InvoiceStore;
class MessageLine;
class PreviewModal;
class RecordTable;

// The register of saved billing documents of one type ("sales", "quotations", "receipts", "kacha",
// "barcode"): tabs by status, search, the table, its sums, and the actions on a document — edit,
// duplicate, cancel, e-mail, preview, download, WhatsApp, e-way bill. Every action that needs the
// whole document reads it from the service first; the list holds summaries.
class SalesDashboard : public WorkspaceView {
    Q_OBJECT
public:
    // Table columns, in order.
    enum Column { Amount, Status, Mode, Number, Customer, Date, Actions };
    // The proposed path in, the chosen one out (empty: none).
    using SaveChooser = std::function<QString(QWidget* parent, const QString& proposedPath)>;

    SalesDashboard(const ViewContext& context, QWidget* parent = nullptr);
    ~SalesDashboard() override;

    void setSaveChooser(SaveChooser chooser) { m_chooseSave = std::move(chooser); }
    // What "Print" hands a whole document to (by default the printing settings: its kind's paper, the
    // dialog or the chosen printer); tests put their own.
    using PrintPreview = std::function<void(QWidget*, const QJsonObject& row, const QString& companyName, const BankDetails& bank)>;
    void setPrintPreview(PrintPreview preview) { m_printPreview = std::move(preview); }
    void setShareEnvironment(whatsapp::ShareEnvironment environment) { m_share = std::move(environment); }

    const registers::DocumentTexts& texts() const { return m_texts; }
    // The rows loaded so far (the service applies the tab and the search): the first page, then one
    // more page each time the table scrolls to its end.
    const registers::RegisterList& list() const { return m_list; }
    QString shownBill(int shownRow) const;
    // Documents the tab and search select, loaded or not.
    qint64 matchingCount() const { return m_matching; }
    bool canFetchMore() const;
    QString filter() const { return m_filter; }
    bool isLoading() const { return m_loading; }
    QString errorText() const;
    QString successText() const;
    MessageLine* messageLine() const { return m_message; }
    QString menuBill() const { return m_menuBill; }
    QString newestNumber() const;

    QWidget* banner() const { return m_banner; }
    QLabel* titleLabel() const { return m_title; }
    QList<QPushButton*> tabs() const { return m_tabs; }
    QPushButton* createButton() const { return m_create; }
    QLineEdit* searchField() const { return m_search; }
    RecordTable* table() const { return m_table; }
    QLabel* totalLabel() const { return m_total; }
    QLabel* paidLabel() const { return m_paid; }
    QLabel* pendingLabel() const { return m_pending; }
    QLabel* pageLabel() const { return m_page; }
    QFrame* rowMenu() const { return m_menu; }
    // The row menu's entry of `key`: "edit", "email", "share", "print", "printDialog", "duplicate", "payment", "return",
    // "eway", "cancel".
    QPushButton* menuEntry(const QString& key) const;
    EditorDrawer* drawer() const { return m_drawer; }
    InvoiceEditor* editor() const { return m_editor; }
    PreviewModal* preview() const { return m_preview; }
    // The drawer of "Record payment", once opened.
    PaymentDrawer* paymentDrawer() const { return m_payment; }

public Q_SLOTS:
    // The first page of the tab and search; fetchMore adds the next one.
    void load();
    void fetchMore();
    void setFilter(const QString& filter);
    void openCreate();
    void toggleMenu(const QString& billNumber);
    void closeMenu();
    void editDocument(const QString& billNumber);
    void duplicateDocument(const QString& billNumber);
    void cancelDocument(const QString& billNumber);
    void emailDocument(const QString& billNumber);
    void viewDocument(const QString& billNumber);
    void shareDocument(const QString& billNumber);
    void downloadPreview();
    // "Print" (`askUser`: "Print with dialog...", the dialog even when printing without asking).
    void printDocument(const QString& billNumber, bool askUser = false);
    // "Record payment": the receive payment drawer for the bill's customer, the bill's balance filled in.
    void recordPayment(const QString& billNumber);
    // "Return / Credit note": the credit notes register, its editor opened on a sales return of the bill.
    void returnDocument(const QString& billNumber);
    // A note register: the editor opened on a new note adjusting the stored invoice `number`, or on the
    // stored note of that number.
    void startNote(const QString& originalNumber);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Layout (SalesDashboard.cpp)
    QWidget* buildPage();
    QWidget* buildBanner(QWidget* page);
    QWidget* buildHeader(QWidget* page);
    QWidget* buildTableCard(QWidget* page);
    QWidget* buildFooter(QWidget* page);
    void buildMenu();
    void buildOverlays();
    void setupColumns();
    void applyInputs();
    // State shown (SalesDashboard.cpp)
    void showPage(const invoices::RegisterPage& page);
    void showFigures();
    void setErrorText(const QString& text);
    void setSuccessText(const QString& text);
    void clearTexts();
    void placeMenu();
    void updateMenuEntries();
    void refreshBusy();
    // Actions (SalesActions.cpp)
    void fetchDocument(const QString& billNumber, std::function<void(const QJsonObject& row)> then,
                       std::function<void()> failed = {});
    QFuture<QByteArray> buildPdf(const QJsonObject& row) const;
    // A new editor for each opening; `editing` is the number of a stored document opened to edit.
    void openDrawer(bool created, const QString& editing = QString());
    void showFailure(const std::exception& error);
    // The outcome of an action on `bill`: in the preview when it shows that document (the modal
    // covers the register's line), else in the register's message line.
    void report(const QString& bill, bool failed, const QString& text);
    void reportFailure(const QString& bill, const std::exception& error);
    void showShareFallback(const QJsonObject& row, const whatsapp::ShareResult& result);
    void saveCancelled(const QJsonObject& row);
    void shareRow(const QJsonObject& row);
    QString business() const;

    ViewContext m_context;
    registers::DocumentTexts m_texts;
    QString m_type;
    QString m_openedTarget; // the document another screen asked to open, once
    registers::RegisterList m_list;
    QHash<QString, qint64> m_counts;
    invoices::RegisterSums m_sums;
    qint64 m_matching = 0;
    QString m_newest;
    int m_nextPage = 2;
    QString m_filter = QStringLiteral("all");
    bool m_loading = false;
    bool m_fetching = false;
    bool m_moreFailed = false; // a further page failed: no more until the next load
    QTimer* m_quiet = nullptr; // the search's quiet period
    QString m_menuBill;
    QString m_emailing;
    QString m_sharing;
    QString m_cancelling;
    QString m_pendingOriginal; // the document a note register was asked for, waiting for its list
    api::LatestAnswer m_latest;
    SaveChooser m_chooseSave;
    PrintPreview m_printPreview;
    whatsapp::ShareEnvironment m_share;

    QWidget* m_banner = nullptr;
    QLabel* m_title = nullptr;
    QList<QPushButton*> m_tabs;
    QPushButton* m_create = nullptr;
    QLineEdit* m_search = nullptr;
    MessageLine* m_message = nullptr;
    RecordTable* m_table = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_paid = nullptr;
    QLabel* m_pending = nullptr;
    QLabel* m_page = nullptr;
    QPointer<QFrame> m_menu;
    QHash<QString, QPushButton*> m_menuEntries;
    EditorDrawer* m_drawer = nullptr;
    InvoiceEditor* m_editor = nullptr; // owned by the drawer, replaced on each opening
    PreviewModal* m_preview = nullptr;
    PaymentDrawer* m_payment = nullptr;
};

} // namespace qv
