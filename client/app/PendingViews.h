#pragma once
#include "app/ScreenView.h"

// Views whose screens are still to be built: empty pages of the right class, so that routing is
// complete. Each is replaced by its real view in the view factory.
namespace qv {

// A muted title in the middle of an empty page.
class PendingView : public ScreenView {
    Q_OBJECT
public:
    PendingView(const QString& title, QWidget* parent);
};

class SalesDashboard : public PendingView {
    Q_OBJECT
public:
    explicit SalesDashboard(QWidget* parent = nullptr);
};

class EWayBillsDashboard : public PendingView {
    Q_OBJECT
public:
    explicit EWayBillsDashboard(QWidget* parent = nullptr);
};

class ExpensesDashboard : public PendingView {
    Q_OBJECT
public:
    explicit ExpensesDashboard(QWidget* parent = nullptr);
};

class ProductsDashboard : public PendingView {
    Q_OBJECT
public:
    explicit ProductsDashboard(QWidget* parent = nullptr);
};

class CustomerDashboard : public PendingView {
    Q_OBJECT
public:
    explicit CustomerDashboard(QWidget* parent = nullptr);
};

class ReportsDashboard : public PendingView {
    Q_OBJECT
public:
    explicit ReportsDashboard(QWidget* parent = nullptr);
};

class BarcodeAnalytics : public PendingView {
    Q_OBJECT
public:
    explicit BarcodeAnalytics(QWidget* parent = nullptr);
};

class InventoryDashboard : public PendingView {
    Q_OBJECT
public:
    explicit InventoryDashboard(QWidget* parent = nullptr);
};

class StockLedger : public PendingView {
    Q_OBJECT
public:
    explicit StockLedger(QWidget* parent = nullptr);
};

class InventoryReports : public PendingView {
    Q_OBJECT
public:
    explicit InventoryReports(QWidget* parent = nullptr);
};

class PurchasesDashboard : public PendingView {
    Q_OBJECT
public:
    explicit PurchasesDashboard(QWidget* parent = nullptr);
};

class CompanyDetailsPage : public PendingView {
    Q_OBJECT
public:
    explicit CompanyDetailsPage(QWidget* parent = nullptr);
};

class BanksPage : public PendingView {
    Q_OBJECT
public:
    explicit BanksPage(QWidget* parent = nullptr);
};

class SignaturesPage : public PendingView {
    Q_OBJECT
public:
    explicit SignaturesPage(QWidget* parent = nullptr);
};

class AdminDashboard : public PendingView {
    Q_OBJECT
public:
    explicit AdminDashboard(QWidget* parent = nullptr);
};

} // namespace qv
