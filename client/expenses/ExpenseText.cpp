/*
 * Turns expense entries into the text shown in the table and the delete question, and holds the
 * fixed lists of categories and payment modes. The cell functions each choose two strings and pass
 * them to one helper, which does the escaping and markup. No state is kept beyond the constant
 * lists, so the functions can be called in any order.
 */
#include "expenses/ExpenseText.h"

#include "format/Format.h"

namespace qv::expenses {

namespace {

// Both texts are escaped here, so callers pass plain text. An empty second text drops the line
// break too, leaving a one-line cell.
QString twoLines(const QString& first, const QString& second)
{
    QString html = QStringLiteral("<b>%1</b>").arg(first.toHtmlEscaped());
    if (!second.isEmpty())
        html += QStringLiteral("<br><span style=\"color:#64748b;\">%1</span>").arg(second.toHtmlEscaped());
    return html;
}

} // namespace

const QStringList& categories()
{
    static const QStringList list{QStringLiteral("Fuel"),   QStringLiteral("Office Supplies"), QStringLiteral("Rent"),
                                  QStringLiteral("Salary"), QStringLiteral("Travel"),          QStringLiteral("Meals"),
                                  QStringLiteral("Repairs"), QStringLiteral("Utilities"),      QStringLiteral("Marketing"),
                                  QStringLiteral("Other")};
    return list;
}

const QList<QPair<QString, QString>>& paymentModes()
{
    static const QList<QPair<QString, QString>> modes{{QStringLiteral("Cash"), QStringLiteral("cash")},
                                                      {QStringLiteral("UPI"), QStringLiteral("upi")},
                                                      {QStringLiteral("Card"), QStringLiteral("card")},
                                                      {QStringLiteral("Bank Transfer"), QStringLiteral("bank_transfer")},
                                                      {QStringLiteral("Cheque"), QStringLiteral("cheque")}};
    return modes;
}

QString modeLabel(const QString& value)
{
    if (value.isEmpty())
        return QStringLiteral("Cash");
    // The match is exact and case-sensitive: "bank_transfer" gives "Bank Transfer", while "wallet"
    // falls through and is shown as stored.
    for (const auto& [label, v] : paymentModes())
        if (v == value)
            return label;
    return value;
}

double todayAmount(const QList<Expense>& rows, const QString& today)
{
    double sum = 0;
    // A missing amount counts as 0, so rows of today with 200, none and 50.5 sum to 250.5.
    for (const Expense& e : rows)
        if (e.expenseDate.left(10) == today)
            sum += e.amount.value_or(0);
    return sum;
}

QString dateCell(const Expense& e)
{
    return twoLines(formatDateIN(QJsonValue(e.expenseDate)), e.referenceNo.isEmpty() ? QStringLiteral("No reference") : e.referenceNo);
}

QString categoryCell(const Expense& e) { return twoLines(e.category, e.notes.isEmpty() ? QStringLiteral("No notes") : e.notes); }

QString vendorCell(const Expense& e)
{
    return twoLines(e.vendorName.isEmpty() ? QStringLiteral("General expense") : e.vendorName, e.receiptUrl);
}

QString amountCell(const Expense& e)
{
    const double tax = e.taxAmount.value_or(0);
    // Without tax the second text is empty, so twoLines shows the amount alone.
    return twoLines(formatRupees(e.amount.value_or(0)), tax != 0 ? QStringLiteral("Tax ") + formatRupees(tax) : QString());
}

QString deleteQuestion(const Expense& e)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside a category stays as
    // typed.
    return QStringLiteral("Delete expense \"%1\" for %2?").arg(e.category, formatRupees(e.amount.value_or(0)));
}

} // namespace qv::expenses
