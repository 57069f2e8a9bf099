#include "rules/MenuKeys.h"

namespace qv::menus {

namespace {

constexpr Use R = Use::Read;
constexpr Use A = Use::Add;
constexpr Use W = Use::Write;

Resource res(const char* prefix, Use use) { return Resource{QString::fromLatin1(prefix), use}; }

// What every billing document screen uses besides the documents: the editor's customer and
// product pickers, its barcode block, which creates a product for an unknown code, and the
// register's "Record payment" (a payment in, against the customer's open bills). The business
// profile, bank accounts and signatures are open resources.
QList<Resource> billing()
{
    return {res("/api/invoices", W), res("/api/customers", R), res("/api/items", A), res("/api/payments", A)};
}

QList<MenuKey> keyTable()
{
    auto k = [](const char* key, const char* label, bool byDefault) {
        return MenuKey{QString::fromLatin1(key), QString::fromUtf8(label), byDefault};
    };
    // key, console label, granted without a saved list
    return {
        k("sales", "Sales", true),
        k("credit-notes", "Credit Notes", true),
        k("debit-notes", "Debit Notes", true),
        k("quotations", "Quotations", true),
        k("eway-bills", "E-way Bills", true),
        k("expenses", "Expenses", true),
        k("products", "Products", true),
        k("inventory", "Inventory", true),
        k("customers", "Customers", true),
        k("vendors", "Vendors", true),
        k("purchases", "Purchases", true),
        k("payments", "Payments", true),
        k("reports", "Reports", true),
        k("kacha", "Kachaa Bill", false),
        k("barcode", "Barcode Invoice", false),
        k("analytics", "Analytics", false),
    };
}

QList<Screen> screenTable()
{
    auto s = [](const char* key, const char* label, const char* group, const char* permission, QList<Resource> resources) {
        return Screen{QString::fromLatin1(key), QString::fromUtf8(label), QString::fromUtf8(group),
                      QString::fromLatin1(permission), std::move(resources)};
    };
    const QList<Resource> catalogue{res("/api/items", W), res("/api/categories", W), res("/api/brands", W), res("/api/stock", W)};
    // A party's row also offers its statement (the ledger) and a reminder of its open bills.
    const QList<Resource> parties{res("/api/customers", W), res("/api/reports/ledger", R), res("/api/payments/open-bills", R)};
    // key, menu label, menu group, menu key, resources
    return {
        s("sales", "Invoices", "Sales", "sales", billing()),
        s("barcode", "Barcode Invoice", "Sales", "barcode", billing()),
        s("receipts", "Receipts", "Sales", "sales", billing()),
        s("kacha", "Kachaa Bill", "Sales", "kacha", billing()),
        s("credit-notes", "Credit Notes", "Sales", "credit-notes", billing()),
        s("debit-notes", "Debit Notes", "Sales", "debit-notes", billing()),
        s("eway-bills", "E-way Bills", "Sales", "eway-bills", {res("/api/eway-bills", W), res("/api/invoices", W)}),
        s("quotations", "Quotations", "", "quotations", billing()),
        s("expenses", "Expenses", "", "expenses", {res("/api/expenses", W)}),
        s("products", "Products & Services", "", "products", catalogue),
        s("inventory-dashboard", "Inventory Dashboard", "Inventory", "inventory", {res("/api/inventory", R), res("/api/reports/dues", R)}),
        s("inventory", "Stock", "Inventory", "inventory", catalogue),
        s("stock-ledger", "Stock Ledger", "Inventory", "inventory", {res("/api/stock", R)}),
        s("inventory-reports", "Inventory Reports", "Inventory", "inventory", {res("/api/inventory", R)}),
        s("purchases", "Purchases", "", "purchases", {res("/api/purchases", W), res("/api/customers", R), res("/api/items", R)}),
        s("payments", "Payments", "", "payments",
          {res("/api/payments", W), res("/api/reports/receivables", R), res("/api/reports/payables", R), res("/api/reports/dues", R),
           res("/api/receivables", W), res("/api/customers", R), res("/api/reports/ledger", R)}),
        s("customers", "Customers", "", "customers", parties),
        s("vendors", "Vendors", "", "vendors", parties),
        s("reports", "Financial Reports", "Reports", "reports", {res("/api/reports", R), res("/api/customers", R)}),
        s("gst-returns", "GST Returns", "Reports", "reports", {res("/api/returns", R)}),
        s("analytics", "Analytics", "", "analytics", {res("/api/analytics", R)}),
        s("company", "", "", "", {res("/api/company-profile", W)}),
        s("banks", "", "", "", {res("/api/bank-accounts", W)}),
        s("signatures", "", "", "", {res("/api/signatures", W)}),
        s("backup", "", "", "", {}),
        s("printing", "", "", "", {}),
    };
}

// Routes of the signed-in account itself (who am I, sign out), open whatever the keys.
const QList<Resource>& sessionResources()
{
    static const QList<Resource> list{res("/api/auth", W)};
    return list;
}

// "/api/items" covers "/api/items" and "/api/items/…", not "/api/itemsX".
bool covers(const QString& prefix, const QString& path)
{
    return path.startsWith(prefix) && (path.size() == prefix.size() || path.at(prefix.size()) == QLatin1Char('/'));
}

bool isRead(const QString& method)
{
    return method == QLatin1String("GET") || method == QLatin1String("HEAD");
}

} // namespace

const QList<MenuKey>& keys()
{
    static const QList<MenuKey> table = keyTable();
    return table;
}

bool isKey(const QString& key)
{
    for (const MenuKey& k : keys())
        if (k.key == key)
            return true;
    return false;
}

QStringList allKeys()
{
    QStringList out;
    for (const MenuKey& k : keys())
        out << k.key;
    return out;
}

QStringList defaultKeys()
{
    QStringList out;
    for (const MenuKey& k : keys())
        if (k.byDefault)
            out << k.key;
    return out;
}

const QList<Screen>& screens()
{
    static const QList<Screen> table = screenTable();
    return table;
}

const Screen* screen(const QString& key)
{
    for (const Screen& s : screens())
        if (s.key == key)
            return &s;
    return nullptr;
}

QStringList heldKeys(bool isAdmin, const QStringList& saved, bool everyKeyByDefault)
{
    if (isAdmin)
        return allKeys();
    if (!saved.isEmpty())
        return saved;
    return everyKeyByDefault ? allKeys() : defaultKeys();
}

Route routeKind(const QString& path)
{
    for (const Resource& r : sessionResources())
        if (covers(r.prefix, path))
            return Route::Open;
    Route kind = Route::Unlisted;
    for (const Screen& s : screens())
        for (const Resource& r : s.resources)
            if (covers(r.prefix, path)) {
                if (s.permission.isEmpty())
                    return Route::Open;
                kind = Route::Menu;
            }
    return kind;
}

bool allows(const QStringList& held, const QString& method, const QString& path)
{
    switch (routeKind(path)) {
    case Route::Open:
        return true;
    case Route::Unlisted:
        return false;
    case Route::Menu:
        break;
    }
    const bool read = isRead(method);
    const auto permits = [&](const Resource& r) {
        switch (r.use) {
        case Use::Read:
            return read;
        case Use::Add:
            return read || (method == QLatin1String("POST") && path == r.prefix);
        case Use::Write:
            return true;
        }
        return false;
    };
    for (const Screen& s : screens()) {
        if (!held.contains(s.permission))
            continue;
        for (const Resource& r : s.resources)
            if (covers(r.prefix, path) && permits(r))
                return true;
    }
    return false;
}

} // namespace qv::menus
