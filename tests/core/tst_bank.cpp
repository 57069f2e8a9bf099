/*
 * Checks three steps for the bank details on a payment: spotting sample data, bringing differently
 * named keys into one form, and filling gaps from a list of saved accounts. A slot ending in _data
 * builds the rows, and QTest runs the slot of the same name once per row. The normalise and
 * resolve tests turn the outcome into a BankDetails and compare six texts by position, so each
 * expected list must keep the order name, bank, number, IFSC, branch, UPI. The account list
 * arrives through a callable returning a future, which lets the tests count requests and stage
 * failures.
 */
#include "pdf/BankDetails.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPromise>
#include <QTest>

#include <stdexcept>

using namespace qv;

namespace {

// The holder and bank pair is what marks this object as sample data. Its number, 1234, and its UPI
// ID are not the values that the detection rows recognise on their own.
QJsonObject sample()
{
    return {{"accountName", "Northwind Creative"}, {"bankName", "State Bank"}, {"accountNumber", "1234"},
        {"ifscCode", "SBIN0000001"}, {"branchName", "Kolkata"}, {"upiId", "x@upi"}};
}

// The default account is second, not first, so a test can tell "took the default" from "took the
// first". The third has no upiId key while the second has an empty one; both are expected to read
// as empty text.
QJsonArray accounts()
{
    return {
        QJsonObject{{"id", 1}, {"accountHolderName", "First Holder"}, {"bankName", "First Bank"}, {"accountNumber", "111"},
            {"ifscCode", "FRST0000001"}, {"branchName", "Pune"}, {"upiId", "first@upi"}, {"isDefault", false}},
        QJsonObject{{"id", 2}, {"accountHolderName", "Default Holder"}, {"bankName", "Default Bank"}, {"accountNumber", "222"},
            {"ifscCode", "DFLT0000002"}, {"branchName", "Delhi"}, {"upiId", ""}, {"isDefault", true}},
        QJsonObject{{"id", 3}, {"accountHolderName", "Third Holder"}, {"bankName", "Third Bank"}, {"accountNumber", "333"},
            {"ifscCode", "THRD0000003"}, {"branchName", "Chennai"}, {"isDefault", false}},
    };
}

// The future is already finished, so no thread or timer is needed to deliver the list.
QFuture<QJsonArray> ready(const QJsonArray& list)
{
    return QtFuture::makeReadyFuture(list);
}

} // namespace

class TestBank : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sampleDetection_data();
    void sampleDetection();
    void normalise_data();
    void normalise();
    void normaliseKeepsOtherFields();
    void resolveChoosesAccount_data();
    void resolveChoosesAccount();
    void resolveFailures();
};

void TestBank::sampleDetection_data()
{
    QTest::addColumn<QJsonObject>("payment");
    QTest::addColumn<bool>("isSample");
    // Case and surrounding blanks must not matter in the comparison.
    QTest::newRow("holder and bank") << QJsonObject{{"accountName", " NORTHWIND creative "}, {"bankName", "state bank "}} << true;
    QTest::newRow("holder under other key") << QJsonObject{{"accountHolderName", "Northwind Creative"}, {"bankName", "State Bank"}} << true;
    // The holder name alone is not enough. The "real" row below shows the same for the bank name
    // alone.
    QTest::newRow("holder without bank") << QJsonObject{{"accountName", "Northwind Creative"}, {"bankName", "HDFC"}} << false;
    QTest::newRow("account number") << QJsonObject{{"accountNumber", " 9876543210 "}} << true;
    QTest::newRow("upi") << QJsonObject{{"upiId", "NorthWind@UPI"}} << true;
    QTest::newRow("real") << QJsonObject{{"accountName", "Asha Traders"}, {"bankName", "State Bank"}, {"accountNumber", "98765"}} << false;
}

void TestBank::sampleDetection()
{
    QFETCH(QJsonObject, payment);
    QFETCH(bool, isSample);
    QCOMPARE(isSampleBankDetails(payment), isSample);
}

void TestBank::normalise_data()
{
    QTest::addColumn<QJsonObject>("payment");
    QTest::addColumn<QStringList>("expected"); // accountName, bankName, accountNumber, ifscCode, branchName, upiId

    QTest::newRow("snake case") << QJsonObject{{"bank_name", "HDFC"}, {"account_holder_name", "Asha"}, {"account_number", "42"},
        {"ifsc", "HDFC0001"}, {"branch_name", "Fort"}, {"upi_id", "asha@hdfc"}}
                                << QStringList{"Asha", "HDFC", "42", "HDFC0001", "Fort", "asha@hdfc"};
    // Values on the payment win field by field, and a blank one counts as missing: "Own Bank"
    // beats "Nested Bank", but the IFSC of one space gives way to NEST0001.
    QTest::newRow("payment before nested") << QJsonObject{{"bankName", "Own Bank"}, {"ifscCode", " "},
        {"bankAccount", QJsonObject{{"name", "Nested Bank"}, {"ifsc_code", "NEST0001"}, {"accountHolderName", "Nested"}}}}
                                           << QStringList{"Nested", "Own Bank", "", "NEST0001", "", ""};
    QTest::newRow("bank object when no bankAccount") << QJsonObject{{"bank", QJsonObject{{"bank_name", "B"}, {"account_number", "7"}}}}
                                                     << QStringList{"", "B", "7", "", "", ""};
    QTest::newRow("bankAccount wins over bank") << QJsonObject{{"bankAccount", QJsonObject{{"bankName", "A"}}},
        {"bank", QJsonObject{{"bankName", "B"}}}}
                                                << QStringList{"", "A", "", "", "", ""};
    QTest::newRow("sample emptied") << sample() << QStringList{"", "", "", "", "", ""};
    QJsonObject sampleWithAccount = sample();
    // The sample values must be dropped before the nested account fills in. Otherwise the branch
    // Kolkata and x@upi would survive beside Real Bank, where the row expects both to be empty.
    sampleWithAccount.insert("bankAccount", QJsonObject{{"id", 5}, {"bankName", "Real Bank"}, {"accountNumber", "55"}});
    QTest::newRow("sample replaced by nested account") << sampleWithAccount << QStringList{"", "Real Bank", "55", "", "", ""};
    // A sample account number inside the nested object empties the whole result, including the
    // bank name X.
    QJsonObject sampleNestedNoId{{"bankAccount", QJsonObject{{"accountNumber", "9876543210"}, {"bankName", "X"}}}};
    QTest::newRow("sample in nested without id") << sampleNestedNoId << QStringList{"", "", "", "", "", ""};
}

void TestBank::normalise()
{
    QFETCH(QJsonObject, payment);
    QFETCH(QStringList, expected);
    const BankDetails d = BankDetails::fromPayment(normaliseBankDetails(payment));
    // The extra parentheses keep the commas of the braced list from being read as separate macro
    // arguments.
    QCOMPARE((QStringList{d.accountName, d.bankName, d.accountNumber, d.ifscCode, d.branchName, d.upiId}), expected);
}

void TestBank::normaliseKeepsOtherFields()
{
    // Normalising adds the common key and leaves the rest alone: bankName appears while bank_name
    // stays, and fields unrelated to the bank pass through.
    const QJsonObject out = normaliseBankDetails({{"taxRate", 18}, {"discount", 5}, {"bankAccountId", 2}, {"bank_name", "HDFC"}});
    QCOMPARE(out.value("taxRate").toDouble(), 18.0);
    QCOMPARE(out.value("discount").toDouble(), 5.0);
    QCOMPARE(out.value("bankAccountId").toInt(), 2);
    QCOMPARE(out.value("bankName").toString(), QStringLiteral("HDFC"));
    QCOMPARE(out.value("bank_name").toString(), QStringLiteral("HDFC"));
}

void TestBank::resolveChoosesAccount_data()
{
    QTest::addColumn<QJsonObject>("payment");
    QTest::addColumn<QJsonArray>("list");
    QTest::addColumn<bool>("fetches");
    QTest::addColumn<QStringList>("expected");

    // Holder name and UPI ID are absent here, yet no request is expected: bank, number, IFSC and
    // branch are enough to count as complete.
    const QJsonObject complete{{"bankName", "Own"}, {"accountNumber", "1"}, {"ifscCode", "OWN0001"}, {"branchName", "Here"}};
    QTest::newRow("complete: no request") << complete << accounts() << false << QStringList{"", "Own", "1", "OWN0001", "Here", ""};
    // The id is text here but a number in the list, so the match has to work across both types.
    QTest::newRow("by id (text)") << QJsonObject{{"bankAccountId", "3"}} << accounts() << true
                                  << QStringList{"Third Holder", "Third Bank", "333", "THRD0000003", "Chennai", ""};
    QTest::newRow("unknown id: default") << QJsonObject{{"bankAccountId", 99}} << accounts() << true
                                         << QStringList{"Default Holder", "Default Bank", "222", "DFLT0000002", "Delhi", ""};
    // Replaces the only account flagged as default, which leaves the first one as the fallback.
    QJsonArray noDefault = accounts();
    noDefault.replace(1, QJsonObject{{"id", 2}, {"bankName", "Other"}, {"isDefault", false}});
    QTest::newRow("no default: first") << QJsonObject{} << noDefault << true
                                       << QStringList{"First Holder", "First Bank", "111", "FRST0000001", "Pune", "first@upi"};
    // Only gaps are filled: the holder and branch come from the payment, the other four texts from
    // account 1.
    QTest::newRow("document fields kept") << QJsonObject{{"bankAccountId", 1}, {"accountName", "Mine"}, {"branchName", "Mine Branch"}}
                                          << accounts() << true
                                          << QStringList{"Mine", "First Bank", "111", "FRST0000001", "Mine Branch", "first@upi"};
    // Sample values do not count as the payment's own, so account 3 replaces them all. The UPI ID
    // ends up empty, not x@upi.
    QJsonObject demo = sample();
    demo.insert("bankAccountId", 3);
    QTest::newRow("demonstration replaced") << demo << accounts() << true
                                            << QStringList{"Third Holder", "Third Bank", "333", "THRD0000003", "Chennai", ""};
    // The request is made, but with nothing to choose from the result is the normalised payment.
    QTest::newRow("empty list") << QJsonObject{{"bank_name", "Own"}} << QJsonArray{} << true << QStringList{"", "Own", "", "", "", ""};
}

void TestBank::resolveChoosesAccount()
{
    QFETCH(QJsonObject, payment);
    QFETCH(QJsonArray, list);
    QFETCH(bool, fetches);
    QFETCH(QStringList, expected);
    int calls = 0;
    // The lambda captures the counter and the list by reference. Both outlive the future because
    // it is waited for in this function.
    auto future = resolveBankDetails(payment, [&] { ++calls; return ready(list); });
    future.waitForFinished();
    const BankDetails d = future.result();
    QCOMPARE(calls, fetches ? 1 : 0);
    QCOMPARE((QStringList{d.accountName, d.bankName, d.accountNumber, d.ifscCode, d.branchName, d.upiId}), expected);
}

// Covers three ways of getting no list: a future that carries an exception, a callable that
// throws, and no callable at all. Each must yield the payment's own details instead of an error.
void TestBank::resolveFailures()
{
    // Incomplete on purpose and with an account id, so the list is really needed and the failure
    // path is reached.
    const QJsonObject payment{{"bank_name", "Own"}, {"bankAccountId", 2}};
    const BankDetails own = BankDetails::fromPayment(normaliseBankDetails(payment));

    // The promise is finished before the call, so the future already holds its exception when it
    // is handed over.
    QPromise<QJsonArray> promise;
    auto failing = promise.future();
    promise.start();
    promise.setException(std::make_exception_ptr(std::runtime_error("401")));
    promise.finish();
    auto f1 = resolveBankDetails(payment, [&] { return failing; });
    f1.waitForFinished();
    QCOMPARE(f1.result(), own);

    // The return type must be spelled out: with only a throw in the body it would be deduced as
    // void.
    auto f2 = resolveBankDetails(payment, []() -> QFuture<QJsonArray> { throw std::runtime_error("no client"); });
    f2.waitForFinished();
    QCOMPARE(f2.result(), own);

    // An empty callable must be noticed before it is invoked. No separate wait is needed, as
    // result() blocks until the value is there.
    auto f3 = resolveBankDetails(payment, {});
    QCOMPARE(f3.result(), own);
}

QTEST_GUILESS_MAIN(TestBank)
#include "tst_bank.moc"
