#pragma once
#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// The sales register's rules without widgets: the texts of a document type, a register row derived
// from a stored document record, the status filter and search, the counts and the sums.
namespace qv::registers {

// The texts of one document type; any unknown type takes the invoice texts.
struct DocumentTexts {
    QString type;         // "invoice", "quotation", "receipt", "kacha", "barcode"
    QString label;        // "Invoice"
    QString title;        // "Sales"
    QString plural;       // "invoices"
    QString numberColumn; // "Bill #"

    QString createButton() const { return QStringLiteral("+ Create ") + label; }
    QString drawerKicker() const { return QStringLiteral("Create ") + label; }
    QString drawerTitle() const;
    QString previewTitle() const { return label + QStringLiteral(" Preview"); }
    QString loadingText() const { return QStringLiteral("Loading ") + plural + QStringLiteral("..."); }
    QString emptyText() const { return QStringLiteral("No ") + plural + QStringLiteral(" found yet."); }
    QString searchPlaceholder() const;
    QString notFoundText() const { return label + QStringLiteral(" not found"); }
    QString cancelQuestion(const QString& billNumber) const;
    QString cancelEntry() const { return QStringLiteral("Cancel ") + label; }
    // Whether the row menu offers "Create E-way Bill".
    bool offersEwayBill() const;
};

DocumentTexts textsFor(const QString& documentType);

// The name rows show as the issuing business: companyName, tradeBrandName, fullName, a fallback.
QString businessName(const QJsonObject& user);

// "pending" (also for "sent" and "overdue"), "paid", "cancelled", "draft" or any other stored status,
// lower-cased: the record's status, else its document's invoice status, else "draft".
QString rowStatus(const QJsonObject& record);

// A register row: id, billNumber, payload, amount, status, age, mode, business, customer, email,
// phone, date, time, and `search` (the lower-cased text the search looks in).
QJsonObject registerRow(const QJsonObject& record, const QString& business);
QJsonArray registerRows(const QJsonArray& records, const QString& business);

// Status filters, in tab order.
inline constexpr const char* kFilters[] = {"all", "pending", "paid", "cancelled", "draft"};

bool rowMatches(const QJsonObject& row, const QString& filter, const QString& search);
QJsonArray filterRows(const QJsonArray& rows, const QString& filter, const QString& search);
// Rows whose status is `filter` ("all": every row), the search ignored.
int countRows(const QJsonArray& rows, const QString& filter);
// "1 / N" with N = countRows(), or "0 / 0".
QString pageText(const QJsonArray& rows, const QString& filter);

struct Sums {
    double total = 0;
    double paid = 0;
    double pending() const { return total - paid; }
};
Sums sumRows(const QJsonArray& shownRows);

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

// A row by bill number among all rows; an empty object when missing.
QJsonObject findRow(const QJsonArray& rows, const QString& billNumber);

} // namespace qv::registers
