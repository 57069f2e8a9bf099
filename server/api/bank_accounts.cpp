// The business's bank accounts, printed on its documents; one of them may be the default.
#include "api/ListResource.h"
#include "api/Registry.h"
#include "http/Http.h"

#include <QRegularExpression>

#include <array>

namespace qv::server::api {

namespace {

// Each entry ties a JSON name to its column and limits. The account number, IFSC code, bank name
// and branch name are required; the rest may be left out. The opening balance is the one Money
// field and brings its own message for a bad value.
constexpr std::array<Field, 10> kFields{{
    {.json = "accountHolderName", .column = "account_holder_name", .label = "Account holder name", .maxChars = kNameChars},
    {.json = "accountNumber", .column = "account_number", .label = "Account number", .required = true},
    {.json = "ifscCode", .column = "ifsc_code", .label = "IFSC code", .required = true},
    {.json = "bankName", .column = "bank_name", .label = "Bank name", .required = true, .maxChars = kNameChars},
    {.json = "branchName", .column = "branch_name", .label = "Branch name", .required = true, .maxChars = kNameChars},
    {.json = "upiId", .column = "upi_id", .label = "UPI ID"},
    {.json = "upiNumber", .column = "upi_number", .label = "UPI number"},
    {.json = "openingBalance", .column = "opening_balance_paise", .type = FieldType::Money, .label = "Opening balance",
     .invalidMessage = "The opening balance is too large."},
    {.json = "notes", .column = "notes", .label = "Notes", .maxChars = kLongTextChars},
    {.json = "isDefault", .column = "is_default", .type = FieldType::Bool},
}};

// An IFSC is four letters (the bank), a zero, and six letters or digits (the branch).
void checkBank(Record& bank)
{
    // The anchors make the whole text count, so extra characters fail. SBIN0001234 splits into
    // SBIN, 0 and 001234. Lower-case letters pass too, and trimming affects only the copy tested
    // here, not the record.
    static const QRegularExpression ifsc(QStringLiteral("^[A-Za-z]{4}0[A-Za-z0-9]{6}$"));
    if (!ifsc.match(bank.text("ifscCode").trimmed()).hasMatch())
        throw http::HttpError(422, QStringLiteral("Enter a valid IFSC code: 4 letters, then 0, then 6 letters or digits (e.g. SBIN0001234)."));
}

} // namespace

void registerBankAccounts(http::Router& r)
{
    // The list resource does the request handling from this description; checkBank adds the one
    // rule the field table cannot express.
    registerListResource(r, {.path = "/api/bank-accounts", .table = "bank_accounts", .fields = kFields, .listKey = "banks",
                             .itemKey = "bank", .notFound = "Bank account not found",
                             .deletedMessage = "Bank account deleted.", .check = checkBank});
}

} // namespace qv::server::api
