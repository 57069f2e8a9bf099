// The business's day-to-day spending, a page at a time with a search over category, vendor, payment
// mode (its value and its label), reference and notes, and the sum of the amounts of every matching
// entry.
#include "api/expenses.h"
#include "api/ListResource.h"
#include "api/Registry.h"
#include "http/Http.h"

#include <QDate>

#include <array>

namespace qv::server::api {

namespace {

constexpr std::array<Field, 9> kFields{{
    {.json = "expenseDate", .column = "expense_date", .label = "Expense date", .required = true, .requiredMessage = "Expense date is required."},
    {.json = "category", .column = "category", .label = "Category", .maxChars = kNameChars},
    {.json = "vendorName", .column = "vendor_name", .label = "Vendor", .maxChars = kNameChars},
    {.json = "paymentMode", .column = "payment_mode", .label = "Payment mode"},
    {.json = "amount", .column = "amount_paise", .type = FieldType::Money, .label = "Amount", .fallback = "0", .numericText = true, .nonNegative = true},
    {.json = "taxAmount", .column = "tax_amount_paise", .type = FieldType::Money, .label = "Tax amount", .fallback = "0", .numericText = true, .nonNegative = true},
    {.json = "referenceNo", .column = "reference_no", .label = "Reference number"},
    {.json = "notes", .column = "notes", .label = "Notes", .maxChars = kLongTextChars},
    {.json = "receiptUrl", .column = "receipt_url", .label = "Receipt URL", .maxChars = kLongTextChars},
}};

constexpr std::array<const char*, 5> kSearched{"category", "vendorName", "paymentMode", "referenceNo", "notes"};

// The screens show the mode "bank_transfer" as "Bank Transfer": a search for what is shown finds it.
// (The other modes' labels are their values in other letter case.) Entries stored before carry it
// from the migration 20270102T0957_expense_mode_labels.
void modeLabel(const Record& expense, QStringList& texts)
{
    if (expense.text("paymentMode") == QLatin1String("bank_transfer"))
        texts << QStringLiteral("Bank Transfer");
}

constexpr Paging kPaging{.defaultPageSize = 8, .searched = kSearched, .order = "t.expense_date DESC, t.id DESC",
                         .sumColumn = "amount_paise", .sumKey = "totalAmount", .alsoSearched = modeLabel};

// The day as stored: a date or date-time text read by its first ten characters.
void checkExpense(Record& expense)
{
    const QString day = expense.text("expenseDate").trimmed().left(10);
    if (!QDate::fromString(day, Qt::ISODate).isValid())
        throw http::HttpError(422, QStringLiteral("Expense date must be a date such as 2025-01-05."));
    expense.set("expenseDate", day);
}

} // namespace

Fields expenseFields() { return kFields; }

void registerExpenses(http::Router& r)
{
    registerListResource(r, {.path = "/api/expenses", .table = "expenses", .fields = kFields, .listKey = "expenses",
                             .itemKey = "expense", .notFound = "Expense not found", .deletedMessage = "Expense deleted.",
                             .check = checkExpense, .paging = &kPaging});
}

} // namespace qv::server::api
