/*
 * Joins the shared menu list with a local table of glyphs, document types and view factories, and
 * creates views from the result. The joined list is built once, on the first call of all(), and
 * each lookup scans it from the start. createView() finds the row with route(), calls its factory
 * and then hands the key, document type and target number to the view through applyInputs().
 */
#include "shell/ScreenRegistry.h"

#include "admin/AdminDashboard.h"
#include "catalogue/ProductsDashboard.h"
#include "eway/EWayBillsDashboard.h"
#include "expenses/ExpensesDashboard.h"
#include "inventory/BarcodeAnalytics.h"
#include "inventory/InventoryDashboard.h"
#include "inventory/InventoryReports.h"
#include "inventory/StockLedger.h"
#include "parties/CustomerDashboard.h"
#include "payments/PaymentsDashboard.h"
#include "purchases/PurchasesDashboard.h"
#include "reports/ReportsDashboard.h"
#include "returns/GstReturnsDashboard.h"
#include "rules/MenuKeys.h"
#include "sales/SalesDashboard.h"
#include "settings/BackupPage.h"
#include "settings/PrintingPage.h"
#include "settings/BanksPage.h"
#include "settings/CompanyDetailsPage.h"
#include "settings/SignaturesPage.h"

#include <algorithm>
#include <iterator>

namespace qv::screens {

namespace {

// Each View gives a function of its own, so the function's address also tells which view class a
// row uses; takesTargetDocument() relies on that. View must derive from ScreenView and have a
// (context, parent) constructor.
template <typename View>
ScreenView* make(const ViewContext& context, QWidget* parent)
{
    return new View(context, parent);
}

// What the client adds to each row of the shared screen list.
struct ClientRow {
    // Has to equal a key of the shared list; that is the only link between the two tables.
    const char* key;
    const char* icon;
    const char* documentType;
    Factory factory;
};

QList<Screen> table()
{
    // key, icon, document type, view
    static const ClientRow rows[] = {
        {"sales", "sale", "", &make<SalesDashboard>},
        {"barcode", "", "barcode", &make<SalesDashboard>},
        {"receipts", "", "receipt", &make<SalesDashboard>},
        {"kacha", "", "kacha", &make<SalesDashboard>},
        {"credit-notes", "", "credit-note", &make<SalesDashboard>},
        {"debit-notes", "", "debit-note", &make<SalesDashboard>},
        {"eway-bills", "", "", &make<EWayBillsDashboard>},
        {"quotations", "quote", "quotation", &make<SalesDashboard>},
        {"expenses", "expense", "", &make<ExpensesDashboard>},
        {"products", "product", "", &make<ProductsDashboard>},
        {"inventory-dashboard", "", "", &make<InventoryDashboard>},
        {"inventory", "inventory", "", &make<ProductsDashboard>},
        {"stock-ledger", "", "", &make<StockLedger>},
        {"inventory-reports", "", "", &make<InventoryReports>},
        {"purchases", "expense", "", &make<PurchasesDashboard>},
        {"payments", "payment", "", &make<PaymentsDashboard>},
        {"customers", "user", "", &make<CustomerDashboard>},
        {"vendors", "user", "", &make<CustomerDashboard>},
        {"reports", "report", "", &make<ReportsDashboard>},
        {"gst-returns", "", "", &make<GstReturnsDashboard>},
        {"analytics", "report", "", &make<BarcodeAnalytics>},
        {"company", "", "", &make<CompanyDetailsPage>},
        {"banks", "", "", &make<BanksPage>},
        {"signatures", "", "", &make<SignaturesPage>},
        {"backup", "", "", &make<BackupPage>},
        {"printing", "", "", &make<PrintingPage>},
    };
    QList<Screen> out;
    // The shared list sets the order of the result, so the order of the rows above has no effect,
    // and a row whose key is not in the shared list is never used.
    for (const menus::Screen& shared : menus::screens()) {
        const auto row = std::find_if(std::begin(rows), std::end(rows),
                                      [&shared](const ClientRow& r) { return shared.key == QLatin1String(r.key); });
        // Every screen of the shared list has a view here; a screen without one is a build mistake.
        Q_ASSERT_X(row != std::end(rows), "screens::table", qPrintable(shared.key));
        // The assertion is gone in release builds; there the screen is left out, isKnown() denies
        // it and `row` is not read past the end.
        if (row == std::end(rows))
            continue;
        out << Screen{shared.key, shared.label, shared.group, QString::fromLatin1(row->icon), shared.permission,
                      QString::fromLatin1(row->documentType), row->factory};
    }
    return out;
}

} // namespace

const QList<Screen>& all()
{
    // Never changed after it is built, so the references route() returns stay valid while the
    // program runs.
    static const QList<Screen> rows = table();
    return rows;
}

bool isKnown(const QString& key)
{
    for (const Screen& s : all())
        if (s.key == key)
            return true;
    return false;
}

bool takesTargetDocument(const QString& key)
{
    if (key == QLatin1String("eway-bills"))
        return true;
    // isKnown() has to come first: route() answers an unknown key with the first row, whose
    // factory would then decide. "kacha" gives true, "customers" false.
    return isKnown(key) && route(key).factory == &make<SalesDashboard>;
}

const Screen& route(const QString& key)
{
    for (const Screen& s : all())
        if (s.key == key)
            return s;
    return all().first(); // the invoice register
}

ScreenView* createView(const QString& key, const QString& targetInvoiceNumber, const ViewContext& context,
                       QWidget* parent)
{
    ScreenView* view = route(key).factory(context, parent);
    // Runs before the caller has the pointer, so the inputsChanged() signals raised here reach
    // only the view's own connections.
    applyInputs(view, key, targetInvoiceNumber);
    return view;
}

ScreenView* createAdminConsole(const ViewContext& context, QWidget* parent)
{
    return new AdminDashboard(context, parent);
}

void applyInputs(ScreenView* view, const QString& key, const QString& targetInvoiceNumber)
{
    // Each setter that changes a value raises inputsChanged() by itself. Going from "sales" to
    // "kacha", the first signal comes with the new key and the old document type, the second with
    // both new.
    view->setActiveScreen(key);
    // An unknown key gets no document type, although route() lends it the first row's view.
    view->setDocumentType(isKnown(key) ? route(key).documentType : QString());
    view->setTargetInvoiceNumber(targetInvoiceNumber);
}

} // namespace qv::screens
