// The business's parties, customers and vendors in one list told apart by partyType; served a page at
// a time with a search over name, phone, e-mail and GSTIN.
#include "api/ListResource.h"
#include "api/Registry.h"
#include "http/Http.h"

#include <array>

namespace qv::server::api {

namespace {

// The table that ties each JSON name of a party to its column. The size must equal the number of
// entries: one too many fails to compile, while one too few leaves an empty Field at the end.
constexpr std::array<Field, 18> kFields{{
    // Required, with the party's own word: see checkParty.
    {.json = "fullName", .column = "full_name", .label = "Name", .maxChars = kNameChars},
    {.json = "partyType", .column = "party_type", .label = "Party type", .fallback = "customer"},
    {.json = "phoneCountryCode", .column = "phone_country_code", .label = "Country code", .fallback = "+91"},
    {.json = "phone", .column = "phone", .label = "Phone"},
    {.json = "email", .column = "email", .label = "Email"},
    {.json = "gstin", .column = "gstin", .type = FieldType::Gstin, .label = "GSTIN"},
    {.json = "stateCode", .column = "state_code", .type = FieldType::StateCode, .label = "State"},
    {.json = "billingAddress", .column = "billing_address", .label = "Billing address", .maxChars = kLongTextChars},
    {.json = "shippingAddress", .column = "shipping_address", .label = "Shipping address", .maxChars = kLongTextChars},
    {.json = "openingBalanceType", .column = "opening_balance_type", .label = "Opening balance type", .fallback = "debit"},
    {.json = "openingBalanceAmount", .column = "opening_balance_paise", .type = FieldType::Money, .label = "Opening balance",
     .fallback = "0", .numericText = true},
    {.json = "tdsEnabled", .column = "tds_enabled", .type = FieldType::Bool},
    {.json = "notes", .column = "notes", .label = "Notes", .maxChars = kLongTextChars},
    {.json = "tags", .column = "tags", .label = "Tags", .maxChars = kLongTextChars},
    {.json = "discount", .column = "discount", .label = "Discount"},
    {.json = "ccEmails", .column = "cc_emails", .label = "CC emails", .maxChars = kLongTextChars},
    {.json = "pricelist", .column = "pricelist", .label = "Pricelist"},
    {.json = "creditLimit", .column = "credit_limit", .label = "Credit limit"},
}};

// These are JSON names from kFields, not column names: fullName, not full_name.
constexpr std::array<const char*, 4> kSearched{"fullName", "phone", "email", "gstin"};

// Unlike the searched names, filterColumn is a database column. filterDefault is the same word as
// the fallback of partyType, so the two defaults agree on "customer".
constexpr Paging kPaging{.defaultPageSize = 4, .searched = kSearched, .filterQuery = "type", .filterColumn = "party_type",
                         .filterDefault = "customer", .versioned = true};

// The name is tested before the type, so a blank name is reported even when the type is wrong too.
// With no name, "vendor" gives the vendor message, and "supplier" gives the customer message.
void checkParty(Record& party)
{
    // Taken as sent, without trimming or change of case: "Vendor" does not match "vendor" and ends
    // in the second 422.
    const QString type = party.text("partyType");
    // Trimming is for the test only, so a name of nothing but spaces counts as missing; the record
    // itself is not changed here.
    if (party.text("fullName").trimmed().isEmpty())
        throw http::HttpError(422, type == QLatin1String("vendor") ? QStringLiteral("Vendor name is required.")
                                                                   : QStringLiteral("Customer name is required."));
    if (type != QLatin1String("customer") && type != QLatin1String("vendor"))
        throw http::HttpError(422, QStringLiteral("partyType must be \"customer\" or \"vendor\"."));
}

} // namespace

void registerCustomers(http::Router& r)
{
    // kPaging is passed by address, which its static storage allows.
    registerListResource(r, {.path = "/api/customers", .table = "customers", .fields = kFields, .listKey = "customers",
                             .itemKey = "customer", .notFound = "Customer not found", .deletedMessage = "Customer deleted.",
                             .check = checkParty, .paging = &kPaging});
}

} // namespace qv::server::api
