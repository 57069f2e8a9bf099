/*
 * Covers document kinds and the numbers that follow one another within them. kinds() checks how a
 * kind text is normalized and which prefix, first number and tax status it leads to. next() checks
 * how a previous number and a kind give the following number: the trailing digits are counted up
 * as text, and the kind matters only when the previous number supplies no prefix of its own or
 * cannot be continued.
 */
#include "rules/Numbering.h"

#include <QTest>

using namespace qv::billing;

class TestNumbering : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kinds_data();
    void kinds();
    void next_data();
    void next();
};

void TestNumbering::kinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("normalized");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("untaxed");

    QTest::newRow("invoice") << "invoice" << "invoice" << "INV" << "INV-2026-001" << false;
    QTest::newRow("quotation") << "quotation" << "quotation" << "QT" << "QT-2026-001" << false;
    QTest::newRow("receipt") << "receipt" << "receipt" << "RCP" << "RCP-2026-001" << true;
    // Blanks around the kind are dropped before it is looked up. Without that, " kacha " would
    // fall back to a taxed invoice.
    QTest::newRow("kacha") << " kacha " << "kacha" << "KB" << "KB-2026-001" << true;
    QTest::newRow("barcode") << "barcode" << "barcode" << "BINV" << "BINV-2026-001" << false;
    // An unknown or absent kind is treated as an invoice, and therefore as taxed.
    QTest::newRow("unknown") << "estimate" << "invoice" << "INV" << "INV-2026-001" << false;
    QTest::newRow("none") << QString() << "invoice" << "INV" << "INV-2026-001" << false;
}

void TestNumbering::kinds()
{
    QFETCH(QString, kind);
    QFETCH(QString, normalized);
    QFETCH(QString, prefix);
    QFETCH(QString, first);
    QFETCH(bool, untaxed);
    QCOMPARE(normalizeKind(kind), normalized);
    QCOMPARE(numberingFor(kind).prefix, prefix);
    QCOMPARE(numberingFor(kind).firstNumber, first);
    QCOMPARE(isUntaxedKind(kind), untaxed);
}

void TestNumbering::next_data()
{
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");

    QTest::newRow("dashed") << "INV-2026-001" << "invoice" << "INV-2026-002";
    // The digit run keeps its width while it can: 099 becomes 100. It grows only when the carry
    // needs room, as 9 to 10 and 999 to 1000 do below.
    QTest::newRow("carry into the run") << "INV-2026-099" << "invoice" << "INV-2026-100";
    QTest::newRow("no separator") << "QT9" << "quotation" << "QT10";
    // A number made of digits alone gets the kind's prefix and a dash in front, with its zero
    // padding kept.
    QTest::newRow("zero padded") << "007" << "invoice" << "INV-008";
    QTest::newRow("widens") << "999" << "invoice" << "INV-1000";
    // A lone 2026 is counted up like other digits. It is not taken for a year that starts a new
    // series.
    QTest::newRow("bare year") << "2026" << "invoice" << "INV-2027";
    QTest::newRow("bare year, kacha") << "2026" << "kacha" << "KB-2027";
    // With no digits at the end there is nothing to count up, so the kind's first number is given.
    QTest::newRow("no trailing digits") << "DRAFT" << "invoice" << "INV-2026-001";
    QTest::newRow("no trailing digits, receipt") << "DRAFT" << "receipt" << "RCP-2026-001";
    QTest::newRow("digits not at the end") << "7-A" << "quotation" << "QT-2026-001";
    QTest::newRow("trimmed") << "  INV/7  " << "invoice" << "INV/8";
    // The text before the digits wins over the kind, so a kacha bill can continue an INV series.
    QTest::newRow("other kind's number kept") << "INV-2026-004" << "kacha" << "INV-2026-005";
    // An empty previous number stands for the first number already being used, so the result is
    // 002. This differs from "DRAFT", which leads to 001.
    QTest::newRow("empty starts from the first") << "" << "kacha" << "KB-2026-002";
    QTest::newRow("blank starts from the first") << "   " << "invoice" << "INV-2026-002";
    // Twenty-three nines overflow 64 bits, so the addition has to work on the characters.
    QTest::newRow("longer than any integer") << "N-99999999999999999999999" << "invoice"
                                             << "N-100000000000000000000000";
    QTest::newRow("non-ASCII digits are not a run") << QString::fromUtf8("INV-\u0967") << "invoice"
                                                    << "INV-2026-001";
}

void TestNumbering::next()
{
    QFETCH(QString, previous);
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    QCOMPARE(nextDocumentNumber(previous, kind), expected);
}

QTEST_APPLESS_MAIN(TestNumbering)
#include "tst_numbering.moc"
