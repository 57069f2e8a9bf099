/*
 * Turns a screen key into a view widget and wires it up. routeFor() maps the key to a class name
 * and a document type, createView() builds that class, and applyInputs() then hands over the key,
 * type and invoice number as Qt properties. Because inputs and the navigate signal are found by
 * name at run time, the views need no common base beyond QWidget. createView() sets no inputs
 * itself, so applyInputs() has to follow.
 */
#include "shell/ViewFactory.h"

#include "shell/PendingViews.h"
#include "settings/BanksPage.h"
#include "settings/CompanyDetailsPage.h"
#include "settings/SignaturesPage.h"

#include <QHash>
#include <QMetaMethod>

namespace qv::views {

// Several keys may share a class: "quotations" and "receipts" both give SalesDashboard and differ
// in document type, while "products" and "inventory" have equal routes and differ just in the key
// passed as activeScreen. The table is built on the first call and reused.
ScreenRoute routeFor(const QString& key)
{
    static const QHash<QString, ScreenRoute> table{
        {QStringLiteral("sales"), {QStringLiteral("SalesDashboard"), QString()}},
        {QStringLiteral("quotations"), {QStringLiteral("SalesDashboard"), QStringLiteral("quotation")}},
        {QStringLiteral("receipts"), {QStringLiteral("SalesDashboard"), QStringLiteral("receipt")}},
        {QStringLiteral("kacha"), {QStringLiteral("SalesDashboard"), QStringLiteral("kacha")}},
        {QStringLiteral("barcode"), {QStringLiteral("SalesDashboard"), QStringLiteral("barcode")}},
        {QStringLiteral("eway-bills"), {QStringLiteral("EWayBillsDashboard"), QString()}},
        {QStringLiteral("expenses"), {QStringLiteral("ExpensesDashboard"), QString()}},
        {QStringLiteral("products"), {QStringLiteral("ProductsDashboard"), QString()}},
        {QStringLiteral("inventory"), {QStringLiteral("ProductsDashboard"), QString()}},
        {QStringLiteral("customers"), {QStringLiteral("CustomerDashboard"), QString()}},
        {QStringLiteral("vendors"), {QStringLiteral("CustomerDashboard"), QString()}},
        {QStringLiteral("reports"), {QStringLiteral("ReportsDashboard"), QString()}},
        {QStringLiteral("analytics"), {QStringLiteral("BarcodeAnalytics"), QString()}},
        {QStringLiteral("inventory-dashboard"), {QStringLiteral("InventoryDashboard"), QString()}},
        {QStringLiteral("stock-ledger"), {QStringLiteral("StockLedger"), QString()}},
        {QStringLiteral("inventory-reports"), {QStringLiteral("InventoryReports"), QString()}},
        {QStringLiteral("purchases"), {QStringLiteral("PurchasesDashboard"), QString()}},
        {QStringLiteral("company"), {QStringLiteral("CompanyDetailsPage"), QString()}},
        {QStringLiteral("banks"), {QStringLiteral("BanksPage"), QString()}},
        {QStringLiteral("signatures"), {QStringLiteral("SignaturesPage"), QString()}},
    };
    // Any other key shows the invoice register.
    return table.value(key, ScreenRoute{QStringLiteral("SalesDashboard"), QString()});
}

// Compares the route's class name with each branch in turn. The names must be spelled as in the
// table, so a new class needs both a table row and a branch here.
QWidget* createView(const QString& key, const ViewContext& context, QWidget* parent)
{
    AuthStore* auth = context.auth;
    const QString cls = routeFor(key).viewClass;
    // One line per view class; a real view replaces its placeholder here.
    if (cls == QLatin1String("EWayBillsDashboard"))
        return new EWayBillsDashboard(auth, parent);
    if (cls == QLatin1String("ExpensesDashboard"))
        return new ExpensesDashboard(auth, parent);
    if (cls == QLatin1String("ProductsDashboard"))
        return new ProductsDashboard(auth, parent);
    if (cls == QLatin1String("CustomerDashboard"))
        return new CustomerDashboard(auth, parent);
    if (cls == QLatin1String("ReportsDashboard"))
        return new ReportsDashboard(auth, parent);
    if (cls == QLatin1String("BarcodeAnalytics"))
        return new BarcodeAnalytics(auth, parent);
    if (cls == QLatin1String("InventoryDashboard"))
        return new InventoryDashboard(auth, parent);
    if (cls == QLatin1String("StockLedger"))
        return new StockLedger(auth, parent);
    if (cls == QLatin1String("InventoryReports"))
        return new InventoryReports(auth, parent);
    if (cls == QLatin1String("PurchasesDashboard"))
        return new PurchasesDashboard(auth, parent);
    if (cls == QLatin1String("CompanyDetailsPage"))
        return new CompanyDetailsPage(auth, parent);
    if (cls == QLatin1String("BanksPage"))
        return new BanksPage(auth, parent);
    if (cls == QLatin1String("SignaturesPage"))
        return new SignaturesPage(auth, parent);
    // Reached for SalesDashboard, for unknown keys, and for a table name that has no branch, which
    // therefore shows the sales view without any error.
    return new SalesDashboard(auth, parent);
}

QWidget* createAdminConsole(const ViewContext& context, QWidget* parent)
{
    Q_UNUSED(context);
    return new AdminDashboard(parent);
}

// The view must not be null. setProperty() calls the setter of a declared property and otherwise
// stores a dynamic one. A ScreenView emits inputsChanged() per changed value: going from "sales"
// to "quotations" with the same invoice number emits twice, the first time with the new key but
// still the old type.
void applyInputs(QWidget* view, const QString& key, const QString& targetInvoiceNumber)
{
    view->setProperty("activeScreen", key);
    view->setProperty("documentType", routeFor(key).documentType);
    view->setProperty("targetInvoiceNumber", targetInvoiceNumber);
}

// The slot signature must be normalized like the signal's, for example
// "open(QString,QJsonObject)", without the SLOT() macro, and name a method declared as a slot.
// Call it once per view and receiver: a second call adds a second connection, and the slot would
// run twice per signal.
void connectNavigate(QWidget* view, QObject* receiver, const char* slotSignature)
{
    const QMetaObject* mo = view->metaObject();
    const int signal = mo->indexOfSignal("navigate(QString,QJsonObject)");
    const int slot = receiver->metaObject()->indexOfSlot(slotSignature);
    // A missing signal or slot gives -1 and leaves the view unconnected, with no warning.
    if (signal < 0 || slot < 0)
        return;
    QObject::connect(view, mo->method(signal), receiver, receiver->metaObject()->method(slot));
}

} // namespace qv::views
