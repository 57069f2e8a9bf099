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
#include "purchases/PurchasesDashboard.h"
#include "reports/ReportsDashboard.h"
#include "sales/SalesDashboard.h"
#include "settings/BackupPage.h"
#include "settings/BanksPage.h"
#include "settings/CompanyDetailsPage.h"
#include "settings/SignaturesPage.h"

namespace qv::screens {

namespace {

template <typename View>
ScreenView* make(const ViewContext& context, QWidget* parent)
{
    return new View(context, parent);
}

QList<Screen> table()
{
    auto s = [](const char* key, const char* label, const char* group, const char* icon, const char* permission,
                int defaultOrder, const char* documentType, Factory factory) {
        return Screen{QString::fromUtf8(key),        QString::fromUtf8(label),  QString::fromUtf8(group),
                      QString::fromUtf8(icon),       QString::fromUtf8(permission), defaultOrder,
                      QString::fromUtf8(documentType), factory};
    };
    // key, label, group, icon, permission, default order, document type, view
    return {
        s("sales", "Invoices", "Sales", "sale", "sales", 1, "", &make<SalesDashboard>),
        s("barcode", "Barcode Invoice", "Sales", "", "barcode", 0, "barcode", &make<SalesDashboard>),
        s("receipts", "Receipts", "Sales", "", "", 0, "receipt", &make<SalesDashboard>),
        s("kacha", "Kachaa Bill", "Sales", "", "kacha", 0, "kacha", &make<SalesDashboard>),
        s("eway-bills", "E-way Bills", "Sales", "", "eway-bills", 3, "", &make<EWayBillsDashboard>),
        s("quotations", "Quotations", "", "quote", "quotations", 2, "quotation", &make<SalesDashboard>),
        s("expenses", "Expenses", "", "expense", "expenses", 4, "", &make<ExpensesDashboard>),
        s("products", "Products & Services", "", "product", "products", 5, "", &make<ProductsDashboard>),
        s("inventory-dashboard", "Inventory Dashboard", "Inventory", "", "inventory", 0, "", &make<InventoryDashboard>),
        s("inventory", "Stock", "Inventory", "inventory", "inventory", 6, "", &make<ProductsDashboard>),
        s("stock-ledger", "Stock Ledger", "Inventory", "", "inventory", 0, "", &make<StockLedger>),
        s("inventory-reports", "Inventory Reports", "Inventory", "", "inventory", 0, "", &make<InventoryReports>),
        s("purchases", "Purchases", "", "expense", "", 0, "", &make<PurchasesDashboard>),
        s("customers", "Customers", "", "user", "customers", 7, "", &make<CustomerDashboard>),
        s("reports", "Reports", "", "report", "reports", 9, "", &make<ReportsDashboard>),
        s("analytics", "Analytics", "", "report", "analytics", 0, "", &make<BarcodeAnalytics>),
        s("vendors", "", "", "", "vendors", 8, "", &make<CustomerDashboard>),
        s("company", "", "", "", "", 0, "", &make<CompanyDetailsPage>),
        s("banks", "", "", "", "", 0, "", &make<BanksPage>),
        s("signatures", "", "", "", "", 0, "", &make<SignaturesPage>),
        s("backup", "", "", "", "", 0, "", &make<BackupPage>),
    };
}

} // namespace

const QList<Screen>& all()
{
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
    applyInputs(view, key, targetInvoiceNumber);
    return view;
}

ScreenView* createAdminConsole(const ViewContext& context, QWidget* parent)
{
    return new AdminDashboard(context, parent);
}

void applyInputs(ScreenView* view, const QString& key, const QString& targetInvoiceNumber)
{
    view->setActiveScreen(key);
    view->setDocumentType(isKnown(key) ? route(key).documentType : QString());
    view->setTargetInvoiceNumber(targetInvoiceNumber);
}

} // namespace qv::screens
