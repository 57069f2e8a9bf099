#pragma once
#include "service/InvoiceRegisterApi.h"

#include <QColor>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// The sales register's rules without widgets: the texts of a document type, a register row derived
// from a stored document record, and the rows loaded so far.
namespace qv::registers {

// The texts of one document type, from the table of kinds; any unknown type takes the invoice texts.
struct DocumentTexts {
    QString type;         // "invoice", "quotation", "receipt", "kacha", "barcode"
    QString label;        // "Invoice"
    QString title;        // "Sales"
    QString plural;       // "invoices"
    QString numberColumn; // "Bill #"
    bool ewayEligible = false;

    QString createButton() const { return QStringLiteral("+ Create ") + label; }
    QString drawerKicker() const { return QStringLiteral("Create ") + label; }
    QString drawerTitle() const;
    // The drawer's kicker when a stored document is opened for editing; its title is the number.
    QString editKicker() const { return QStringLiteral("Edit ") + label; }
    QString previewTitle() const { return label + QStringLiteral(" Preview"); }
    QString loadingText() const { return QStringLiteral("Loading ") + plural + QStringLiteral("..."); }
    QString emptyText() const { return QStringLiteral("No ") + plural + QStringLiteral(" found yet."); }
    QString searchPlaceholder() const;
    QString notFoundText() const { return label + QStringLiteral(" not found"); }
    QString cancelQuestion(const QString& billNumber) const;
    QString cancelEntry() const { return QStringLiteral("Cancel ") + label; }
    // Whether the row menu offers "Create E-way Bill".
    bool offersEwayBill() const { return ewayEligible; }
};

DocumentTexts textsFor(const QString& documentType);

// The name rows show as the issuing business: companyName, tradeBrandName, fullName, a fallback.
QString businessName(const QJsonObject& user);

// "pending" (also for "sent" and "overdue"), "paid", "cancelled", "draft" or any other stored status,
// lower-cased: the record's status, else its document's invoice status, else "draft".
QString rowStatus(const QJsonObject& record);
QString rowStatus(const invoices::RegisterRow& row);

// A register row: id, billNumber, payload, amount, status, mode, business, customer, email, phone,
// createdAt and updatedAt. The texts read from times are formatted when shown: rowDate(), rowAge(),
// rowTime(); they read a record the same way.
QJsonObject registerRow(const QJsonObject& record, const QString& business);
// The row's fields, read from a stored record.
QString rowCustomer(const QJsonObject& record);
QString rowPhone(const QJsonObject& record);
QString rowMode(const QJsonObject& record);
// What notes do to the row's document: "Adjusted by CN-2026-001" on an invoice that notes adjust,
// "Against INV-2026-001" on a note; empty otherwise.
QString rowAdjustment(const QJsonObject& record);
// The invoice's issue date as stored, else the creation day.
QString rowDate(const QJsonObject& row);
// "updated 20/4/2026", or "recently updated" without an update time.
QString rowAge(const QJsonObject& row);
// "20/4/2026, 3:45:12 pm", or "Just now" without an update time.
QString rowTime(const QJsonObject& row);

// Status filters, in tab order (the service's names for the register's tabs).
inline constexpr const char* kFilters[] = {"all", "pending", "paid", "cancelled", "draft"};

// The footer's page text for a tab of `count` documents: "1 / N", or "0 / 0".
QString pageText(qint64 count);

// The rows of a register loaded so far, in the service's order: its first page, then each further
// page as the table scrolls. Each record is read once into its typed row; the table shows the
// records as they came.
class RegisterList {
public:
    void setRecords(const QJsonArray& records, const QString& business);
    void setRows(const QList<invoices::RegisterRow>& rows, const QString& business);
    // A further page: rows already held are skipped (a document saved meanwhile moves the pages
    // on by one). Gives the records added.
    QJsonArray appendRows(const QList<invoices::RegisterRow>& rows);
    const QJsonArray& records() const { return m_records; }
    const QString& business() const { return m_business; }
    int size() const { return int(m_rows.size()); }
    const invoices::RegisterRow& at(int i) const { return m_rows.at(i); }
    QJsonObject record(int i) const { return m_rows.at(i).asRead; }
    QJsonObject row(int i) const { return registerRow(record(i), m_business); }
    const QString& status(int i) const { return m_status.at(i); }
    // The index of a bill number, or -1.
    int indexOf(const QString& billNumber) const { return m_index.value(billNumber, -1); }

private:
    void add(const invoices::RegisterRow& row);

    QList<invoices::RegisterRow> m_rows;
    QJsonArray m_records;
    QStringList m_status;
    QHash<QString, int> m_index;
    QString m_business;
};

// Where the row menu opens, in window coordinates, under the "..." button (its rectangle in window
// coordinates); when a menu of `menuHeight` would run past the window's bottom it opens above.
inline constexpr int kMenuWidth = 244;
QPoint menuPosition(const QRect& button, const QSize& window, int menuHeight = 0);

// The status pill's colours (background, text).
struct PillColors {
    QColor background;
    QColor text;
};
PillColors statusColors(const QString& status);

} // namespace qv::registers
