// The financial report PDF read back with pdftotext -bbox: the heading, cards and table positions of
// one page, the texts of an empty period, and a long report that runs over three pages with a
// customer name that wraps.
#include "support/PdfReadBack.h"
#include "pdf/FinancialReportPdf.h"
#include "pdf/TextMetrics.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace qv;

namespace {

constexpr double kTolerance = 0.35; // mm
const QDate kToday(2026, 4, 15);

using test::kMmPerPt;
using Word = test::PdfWord;
using ReadBack = test::PdfReadBack;

ReadBack readBack(const QByteArray& pdf, const QString& pngName = {}) { return test::readPdf(pdf, pngName, 70); }

QJsonObject invoice(const QString& number, const QString& clientName, double total, const QString& status = "Paid")
{
    return {{"invoiceNumber", number}, {"clientName", clientName}, {"status", status}, {"total", total},
            {"createdAt", "2026-04-03T09:30:00Z"}, {"payload", QJsonObject{{"invoice", QJsonObject{{"issueDate", "2026-04-02"}}}}}};
}

QJsonObject expense(const QString& category, const QString& vendor, double amount, const QString& mode = "upi")
{
    return {{"id", 1}, {"category", category}, {"vendorName", vendor}, {"notes", ""}, {"amount", amount},
            {"expenseDate", "2026-04-05"}, {"paymentMode", mode}};
}

QJsonObject report(const QJsonArray& invoices, const QJsonArray& expenses, const QJsonObject& company)
{
    return {{"summary", QJsonObject{{"salesTotal", 118000}, {"expenseTotal", 2500.5}, {"netAmount", 115499.5},
                                    {"invoiceCount", invoices.size()}, {"expenseCount", expenses.size()}}},
            {"invoices", invoices}, {"expenses", expenses}, {"company", company},
            {"range", QJsonObject{{"startDate", "2026-04-01"}, {"endDate", "2026-04-30"}}}};
}

#define NEAR(actual, expected) QVERIFY2(qAbs((actual) - (expected)) < kTolerance, \
    qPrintable(QStringLiteral("%1 is %2, expected %3").arg(#actual).arg(actual).arg(expected)))

#define WORD(var, ...) const Word* var = back.find(__VA_ARGS__); QVERIFY2(var, "word not found: " #__VA_ARGS__)

} // namespace

class TestFinancialPdf : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onePage();
    void emptyPeriod();
    void longReport();
};

void TestFinancialPdf::onePage()
{
    QJsonObject walkIn = invoice("INV-0002", "", 500, "");
    walkIn.remove("payload"); // no issue date: the creation day
    QJsonObject fromNotes = expense("Rent", "", 2000.5, "");
    fromNotes["notes"] = "April shop rent";
    const ReadBack back = readBack(renderFinancialReportPdf(
        report({invoice("INV-0001", "Asha Traders", 117500), walkIn}, {expense("Fuel", "Indian Oil", 500), fromNotes},
               {{"name", "Shree Stores"}, {"email", "shop@example.in"}, {"phone", "+91 98765 43210"}}),
        "Monthly Report", kToday), "pdf-financial-report");
    QCOMPARE(back.pages, 1);
    QVERIFY2(back.fonts.contains("LiberationSans-Bold"), qPrintable(back.fonts));

    // Heading: title, report title, range on the left; today, company and contact right-aligned at 196.
    WORD(title, "Financial");
    NEAR(title->left, 14.0);
    NEAR(title->baseline(18), 18.0);
    WORD(monthly, "Monthly");
    NEAR(monthly->baseline(10), 25.0);
    QCOMPARE(back.lineOf(monthly), QStringLiteral("Monthly Report Shree Stores"));
    WORD(range, "1/4/2026");
    NEAR(range->left, 14.0);
    NEAR(range->baseline(10), 31.0);
    QCOMPARE(back.lineOf(range), QStringLiteral("1/4/2026 to 30/4/2026 shop@example.in / +91 98765 43210"));
    WORD(today, "15/4/2026");
    NEAR(today->right, 196.0);
    NEAR(today->baseline(10), 18.0);
    WORD(company, "Stores");
    NEAR(company->right, 196.0);
    WORD(phone, "43210");
    NEAR(phone->right, 196.0);

    // Cards: label at y 49 and value at y 57, 4 mm inside each card. Words with the rupee sign take
    // the fallback font's descent, so they are held to the line of the plain "2".
    WORD(count, "2");
    NEAR(count->baseline(11), 57.0);
    const struct { const char* label; double x; const char* value; } cards[] = {
        {"Sales", 18, "₹1,18,000.00"}, {"Expenses", 65, "₹2,500.50"}, {"Net", 112, "₹1,15,499.50"}, {"Entries", 159, "2"}};
    for (const auto& card : cards) {
        WORD(label, card.label);
        NEAR(label->left, card.x);
        NEAR(label->baseline(8), 49.0);
        const Word* value = nullptr;
        for (const Word& w : back.words)
            if (w.text == card.value && qAbs(w.left - card.x) < kTolerance)
                value = &w;
        QVERIFY2(value, card.value);
        QVERIFY2(qAbs(value->bottom - count->bottom) < 2, qPrintable(QString::number(value->bottom)));
    }
    QVERIFY(back.lineOf(back.find("sales")).endsWith("2 sales / 2 expenses"));

    // Invoices: section title at 74, header labels at 84.5, rows from 87 on a 10 mm pitch.
    const Word* sales = nullptr;
    for (const Word& w : back.words)
        if (w.text == "Sales" && w.top > 65 && w.top < 75)
            sales = &w;
    QVERIFY(sales);
    NEAR(sales->baseline(12), 74.0);
    const struct { const char* text; double x; } headers[] = {{"Invoice", 45}, {"Customer", 82}, {"Status", 145}};
    for (const auto& h : headers) {
        WORD(w, h.text);
        NEAR(w->left, h.x);
        NEAR(w->baseline(8.5), 84.5);
    }
    WORD(first, "INV-0001");
    NEAR(first->left, 45.0);
    NEAR(first->baseline(8.5), 93.0);
    QCOMPARE(back.lineOf(first), QStringLiteral("2/4/2026 INV-0001 Asha Traders Paid ₹1,17,500.00"));
    WORD(second, "INV-0002");
    NEAR(second->baseline(8.5), 103.0);
    QCOMPARE(back.lineOf(second), QStringLiteral("3/4/2026 INV-0002 Walk-in customer draft ₹500.00"));
    WORD(amount, "₹500.00");
    NEAR(amount->right, 194.0);

    // Expenses: after two rows y is 107; the title at 115, header at 120 (labels 125.5), rows from 128.
    const Word* expensesTitle = nullptr;
    for (const Word& w : back.words)
        if (w.text == "Expenses" && w.top > 100)
            expensesTitle = &w;
    QVERIFY(expensesTitle);
    NEAR(expensesTitle->left, 14.0);
    NEAR(expensesTitle->baseline(12), 115.0);
    WORD(vendor, "Vendor");
    NEAR(vendor->left, 86.0);
    NEAR(vendor->baseline(8.5), 125.5);
    WORD(mode, "Mode");
    NEAR(mode->left, 145.0);
    WORD(fuel, "Fuel");
    NEAR(fuel->baseline(8.5), 134.0);
    QCOMPARE(back.lineOf(fuel), QStringLiteral("5/4/2026 Fuel Indian Oil upi ₹500.00"));
    WORD(rent, "Rent");
    QCOMPARE(back.lineOf(rent), QStringLiteral("5/4/2026 Rent April shop rent cash ₹2,000.50"));
    NEAR(rent->baseline(8.5), 144.0);
}

void TestFinancialPdf::emptyPeriod()
{
    QJsonObject empty = report({}, {}, {});
    empty["summary"] = QJsonObject{};
    const ReadBack back = readBack(renderFinancialReportPdf(empty, "Custom Date Report", kToday));
    QCOMPARE(back.pages, 1);
    WORD(business, "Business");
    NEAR(business->right, 196.0);
    NEAR(business->baseline(10), 25.0);
    QCOMPARE(back.lineOf(back.find("Custom")), QStringLiteral("Custom Date Report Business"));
    QCOMPARE(back.count("₹0.00"), 3);
    QCOMPARE(back.lineOf(back.find("0")), QStringLiteral("₹0.00 ₹0.00 ₹0.00 0 sales / 0 expenses"));
    // "No invoices" at 87 + 7; y moves on by 14, the expenses title 8 lower at 109, rows from 122.
    WORD(noInvoices, "invoices");
    QCOMPARE(back.lineOf(noInvoices), QStringLiteral("No invoices in this period."));
    NEAR(back.find("No")->left, 16.0);
    NEAR(noInvoices->baseline(8.5), 94.0);
    const Word* line = nullptr;
    for (const Word& w : back.words)
        if (w.text == "expenses" && w.top > 110)
            line = &w;
    QVERIFY(line);
    QCOMPARE(back.lineOf(line), QStringLiteral("No expenses in this period."));
    NEAR(line->baseline(8.5), 129.0);
}

// 45 invoices, the fourth with a name that wraps to two lines: page 1 holds 19 rows (the wrapped one
// 10 mm plus one line pitch high), page 2 the other 26 from y 18 without a header, and the expenses
// no longer fit after them and start page 3 at y 18.
void TestFinancialPdf::longReport()
{
    const QString longName = QStringLiteral("Shree Ganesh Hardware and Sanitary Suppliers Private Limited");
    const qsizetype wrapped = pdf::wrapText(longName, {false, 8.5}, 56).size();
    QCOMPARE(wrapped, 2);
    const double tall = pdf::reportRowHeight(2);
    NEAR(tall, 10 + 1.15 * 8.5 * kMmPerPt);

    QJsonArray invoices;
    for (int i = 1; i <= 45; ++i)
        invoices.append(invoice(QStringLiteral("INV-%1").arg(i, 4, 10, QLatin1Char('0')), i == 4 ? longName : QStringLiteral("Party %1").arg(i), 100 * i));
    const ReadBack back = readBack(renderFinancialReportPdf(report(invoices, {expense("Fuel", "Indian Oil", 500)}, {}), "Yearly Report", kToday),
                                   "pdf-financial-long");
    QCOMPARE(back.pages, 3);
    QCOMPARE(back.count("Customer"), 1); // the header is not repeated
    // The longer entries text is set smaller to stay inside its card (x 155, width 41).
    WORD(entries, "expenses", 1);
    QVERIFY2(entries->right <= 192, qPrintable(QString::number(entries->right)));

    WORD(shree, "Shree");
    NEAR(shree->left, 82.0);
    NEAR(shree->baseline(8.5), 123.0);
    WORD(limited, "Suppliers");
    NEAR(limited->left, 82.0);
    NEAR(limited->baseline(8.5), 123.0 + 1.15 * 8.5 * kMmPerPt);
    WORD(fifth, "INV-0005");
    NEAR(fifth->baseline(8.5), 117.0 + tall + 6);
    QVERIFY(limited->bottom < fifth->top);
    WORD(lastOnFirst, "INV-0019", 1);
    NEAR(lastOnFirst->baseline(8.5), 117.0 + tall + 14 * 10 + 6);
    WORD(firstOnSecond, "INV-0020", 2);
    NEAR(firstOnSecond->baseline(8.5), 24.0);
    WORD(lastOnSecond, "INV-0045", 2);
    NEAR(lastOnSecond->baseline(8.5), 18.0 + 25 * 10 + 6);

    WORD(expensesTitle, "Expenses", 3);
    NEAR(expensesTitle->baseline(12), 18.0);
    WORD(fuel, "Fuel", 3);
    NEAR(fuel->baseline(8.5), 18.0 + 5 + 8 + 6);
}

QTEST_MAIN(TestFinancialPdf)
#include "tst_financial_pdf.moc"
