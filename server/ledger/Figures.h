#pragma once
#include "db/Database.h"
#include "ledger/BusinessClock.h"

#include <QString>

#include <array>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

// The business figures of one account, read from the stored documents, items, purchases and stock
// movements. Money is whole paise; quantities are rounded to six decimals.
//
// A sale is a stored billing document that is not a quotation and not cancelled (drafts count),
// dated by its issue day, else by its creation day in the business time zone. Revenue is the sum of
// the sales' taxable values (the GST they collect is a figure of its own, not income), a credit note's
// taken off; cost of goods sold is, per line, quantity × the line's
// own cost, else × the matched item's current purchase price (unmatched lines without a cost cost
// nothing); profit is revenue less cost. Stock is the item's quantity; services hold no stock.
namespace qv::server::ledger {

struct StockItem {
    qint64 id = 0;
    QString name;
    QString barcode;
    double stock = 0;
    qint64 purchasePaise = 0; // per unit; 0 when not given
    qint64 sellingPaise = 0;
    std::optional<double> reorderLevel;

    qint64 costValuePaise() const; // max(stock, 0) × purchase price
    qint64 saleValuePaise() const; // max(stock, 0) × selling price
    bool lowStock() const; // 0 < stock ≤ reorder level, when one is set
    bool outOfStock() const; // stock ≤ 0
};

// Sales of one item (or, with itemId 0, of lines matching no item) in a period.
struct ItemSales {
    qint64 itemId = 0;
    double quantity = 0;
    qint64 revenuePaise = 0;
    qint64 costPaise = 0;
    qint64 bills = 0; // documents with a line of it
};

struct SalesTotals {
    qint64 bills = 0;
    qint64 revenuePaise = 0; // taxable value
    qint64 gstPaise = 0;     // GST collected with the bills: not income
    double itemsSold = 0; // Σ quantity over the counting lines, matched or not
    qint64 costPaise = 0;
    qint64 profitPaise() const; // saturating
};

struct SupplierTotal {
    QString name; // "Unknown" for a purchase without one
    qint64 totalPaise = 0;
};

struct PurchaseTotals {
    qint64 count = 0;
    qint64 totalPaise = 0;
    std::vector<SupplierTotal> bySupplier; // largest total first
};

// One sale as a ledger or report lists it.
struct Sale {
    qint64 id = 0;
    QString number;
    QString kind;
    QDate day;
    qint64 createdAt = 0;
    qint64 totalPaise = 0;   // what the buyer owes
    qint64 taxablePaise = 0; // the revenue of it
    bool paid = false;
    bool hasPayments = false; // payments are set against it: its status says nothing of what is paid
    int sign = 1;             // -1: a credit note, which takes its figures off the sales
};

struct LedgerEntry {
    QString id;
    QDate day;
    QString type; // "Sale", "Credit Note", "Payment", "TDS" or "Purchase"
    QString description;
    QString reference;
    qint64 debitPaise = 0;
    qint64 creditPaise = 0;
    qint64 balancePaise = 0;
};

struct PartyLedger {
    qint64 openingPaise = 0; // the record's opening balance and everything before the period
    qint64 debitPaise = 0;
    qint64 creditPaise = 0;
    qint64 closingPaise = 0;
    std::vector<LedgerEntry> entries;
};

// The party whose ledger is asked for: its name and opening balance (debit positive), and its
// record's id (0 for none), which its payments and purchases may name.
struct Party {
    QString fullName;
    qint64 openingPaise = 0;
    qint64 id = 0;
};

class Figures {
public:
    // Brings the account's stored sale figures up to date first (documents saved before they were kept).
    Figures(db::Sql& sql, qint64 accountId, const BusinessClock& clock);

    const BusinessClock& clock() const { return m_clock; }

    // The account's products (services left out), by name.
    const std::vector<StockItem>& stockItems();
    const StockItem* item(qint64 id);
    // Any item of the catalogue, services included (name and barcode); null when gone.
    struct Named {
        QString name;
        QString barcode;
    };
    const Named* named(qint64 id);

    SalesTotals sales(const Period& p);
    // The sales' own figures alone (bills, revenue, GST): no lines are read, cost and items sold stay 0.
    SalesTotals billTotals(const Period& p);
    // Per matched item still in the catalogue (products and services), most sold first (then by name).
    std::vector<ItemSales> itemSales(const Period& p);
    PurchaseTotals purchases(const Period& p);
    // Sales per hour of the day (business time zone) of their creation time.
    std::array<qint64, 24> billsByHour(const Period& p);
    // The day with the most sales (then the larger revenue, then the earlier day); none without sales.
    std::optional<QDate> busiestDay(const Period& p);
    // Products with stock and no "sale" movement in the period, most stock first.
    std::vector<StockItem> deadStock(const Period& p);
    // The period's sales in date order (day, creation time, id).
    std::vector<Sale> salesIn(const Period& p, const QString& partyKey = {});
    // The period's sales as the register lists them (their stored summary records, JSON text), in
    // the order of salesIn: `limit` of them from `offset`, and how many sales the period has.
    struct RecordPage {
        std::vector<QByteArray> records;
        qint64 total = 0;
    };
    RecordPage saleRecords(const Period& p, qint64 offset, qint64 limit);
    PartyLedger partyLedger(const Party& party, const Period& p);

private:
    struct LineGroup {
        qint64 itemId = 0;
        double quantity = 0;
        qint64 revenuePaise = 0;
        qint64 knownCostPaise = 0; // lines with their own cost
        double quantityWithoutCost = 0;
        qint64 bills = 0;
    };
    const std::vector<LineGroup>& lineGroups(const Period& p);
    qint64 groupCost(const LineGroup& g);

    db::Sql& m_sql;
    qint64 m_accountId;
    BusinessClock m_clock;
    std::optional<std::vector<StockItem>> m_items;
    std::unordered_map<qint64, size_t> m_itemIndex; // position in stockItems()
    std::map<qint64, qint64> m_pricesOfAll; // purchase price of every item, services included
    std::unordered_map<qint64, Named> m_named; // every item, services included
    std::map<std::pair<qint64, qint64>, std::vector<LineGroup>> m_lineGroups; // by the period's instants
};

// Σ sales per account over all time (the administrator's summary reads it); accounts without sales
// are left out.
std::map<qint64, qint64> revenueByAccount(db::Sql& sql);
// Σ GST collected over all accounts' sales (after revenueByAccount has filled in older documents).
qint64 gstCollected(db::Sql& sql);

// Quantities free of binary float noise (six decimals).
double roundQuantity(double q);

} // namespace qv::server::ledger
