/*
 * Turns expense records into the text the list shows, and supplies the fixed choices that the form
 * offers. The cell functions share one two-line HTML layout that escapes whatever it is given, so
 * callers pass plain text. Nothing here keeps state apart from the two constant lists.
 */
#include "expenses/ExpenseText.h"

#include "format/Format.h"

namespace qv::expenses {

namespace {

QString text(const QJsonObject& e, const char* field) { return e.value(QLatin1String(field)).toString(); }

// Both lines are escaped here, so a vendor named "A & B <Co>" shows literally. An empty second
// line leaves out the line break too.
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
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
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
    // Searches by stored value and returns its label: "bank_transfer" gives "Bank Transfer".
    for (const auto& [label, v] : paymentModes())
        if (v == value)
            return label;
    return value;
}

double todayAmount(const QJsonArray& rows, const QString& today)
{
    double sum = 0;
    for (const QJsonValue& row : rows) {
        const QJsonObject e = row.toObject();
        // Compares text, so `today` must be in the yyyy-MM-dd form; a row without a date matches
        // no day.
        if (text(e, "expenseDate").left(10) == today)
            sum += qv::toNumber(e.value(QLatin1String("amount")));
    }
    return sum;
}

QString dateCell(const QJsonObject& e)
{
    const QString ref = text(e, "referenceNo");
    return twoLines(formatDateIN(e.value(QLatin1String("expenseDate"))), ref.isEmpty() ? QStringLiteral("No reference") : ref);
}

QString categoryCell(const QJsonObject& e)
{
    const QString notes = text(e, "notes");
    return twoLines(text(e, "category"), notes.isEmpty() ? QStringLiteral("No notes") : notes);
}

QString vendorCell(const QJsonObject& e)
{
    const QString vendor = text(e, "vendorName");
    return twoLines(vendor.isEmpty() ? QStringLiteral("General expense") : vendor, text(e, "receiptUrl"));
}

QString amountCell(const QJsonObject& e)
{
    // A zero tax leaves the second line empty, and twoLines() then drops it.
    const double tax = qv::toNumber(e.value(QLatin1String("taxAmount")));
    return twoLines(formatRupees(e.value(QLatin1String("amount"))), tax != 0 ? QStringLiteral("Tax ") + formatRupees(tax) : QString());
}

QString deleteQuestion(const QJsonObject& e)
{
    // The two-argument arg() fills both places in one pass, so a category that itself contains
    // "%2" is left as it is.
    return QStringLiteral("Delete expense \"%1\" for %2?").arg(text(e, "category"), formatRupees(e.value(QLatin1String("amount"))));
}

} // namespace qv::expenses
