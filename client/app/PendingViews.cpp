/*
 * Gives each screen class its page: the constructors below only hand a title to PendingView, which
 * builds the one label shown.
 */
#include "app/PendingViews.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qv {

// The layout belongs to the page itself, so the lone label fills it and the centred text stays in
// the middle at any size.
PendingView::PendingView(const QString& title, QWidget* parent)
    : ScreenView(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(title, this);
    // A dynamic property that style sheet selectors can match; changing it after the label has
    // been styled would need a re-polish.
    label->setProperty("role", "muted");
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

// The title is display text that ends up in the label; what sets this page apart from the others
// is its class.
SalesDashboard::SalesDashboard(QWidget* parent)
    : PendingView(QStringLiteral("Sales register"), parent)
{
}

EWayBillsDashboard::EWayBillsDashboard(QWidget* parent)
    : PendingView(QStringLiteral("E-way bills"), parent)
{
}

ExpensesDashboard::ExpensesDashboard(QWidget* parent)
    : PendingView(QStringLiteral("Expenses"), parent)
{
}

ProductsDashboard::ProductsDashboard(QWidget* parent)
    : PendingView(QStringLiteral("Products & Services"), parent)
{
}

CustomerDashboard::CustomerDashboard(QWidget* parent)
    : PendingView(QStringLiteral("Customers"), parent)
{
}

ReportsDashboard::ReportsDashboard(QWidget* parent)
    : PendingView(QStringLiteral("Reports"), parent)
{
}

BarcodeAnalytics::BarcodeAnalytics(QWidget* parent)
    : PendingView(QStringLiteral("Barcode analytics"), parent)
{
}

InventoryDashboard::InventoryDashboard(QWidget* parent)
    : PendingView(QStringLiteral("Inventory dashboard"), parent)
{
}

StockLedger::StockLedger(QWidget* parent)
    : PendingView(QStringLiteral("Stock ledger"), parent)
{
}

InventoryReports::InventoryReports(QWidget* parent)
    : PendingView(QStringLiteral("Inventory reports"), parent)
{
}

PurchasesDashboard::PurchasesDashboard(QWidget* parent)
    : PendingView(QStringLiteral("Purchases"), parent)
{
}

CompanyDetailsPage::CompanyDetailsPage(QWidget* parent)
    : PendingView(QStringLiteral("Company profile"), parent)
{
}

BanksPage::BanksPage(QWidget* parent)
    : PendingView(QStringLiteral("Bank accounts"), parent)
{
}

SignaturesPage::SignaturesPage(QWidget* parent)
    : PendingView(QStringLiteral("Signatures"), parent)
{
}

// With the default null parent, the page has no owner until it is placed in a container that
// adopts it.
AdminDashboard::AdminDashboard(QWidget* parent)
    : PendingView(QStringLiteral("Administrator console"), parent)
{
}

} // namespace qv
