/*
 * Turns typed amounts, payment records and open bills into the values and texts the payment
 * screens show, without touching a widget. Amounts are compared and shared out as whole paise, so
 * that adding and subtracting stays exact. Rupees are converted on the way in by paiseOfText and
 * paiseOf, and on the way out by amountText or formatRupees. Nothing is kept between calls but the
 * fixed list of modes.
 */
#include "payments/PaymentRules.h"

#include "format/Format.h"
#include "format/Money.h"

namespace qv::payments {

const QStringList& modes()
{
    static const QStringList list{QStringLiteral("Cash"), QStringLiteral("UPI"), QStringLiteral("Bank Transfer"),
                                  QStringLiteral("Cheque"), QStringLiteral("Card"), QStringLiteral("Other")};
    return list;
}

std::optional<qint64> paiseOfText(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QChar(0x20B9)); // ₹
    const std::optional<double> rupees = readNumber(t, kAmountDecimals, ExtraDecimals::Refuse);
    // Zero passes as 0 paise, so refusing an empty payment is left to the caller. The cap of 1e13
    // rupees is 1e15 paise, below the 2^53 up to which a double holds every whole number.
    if (!rupees || *rupees < 0 || *rupees >= 1e13)
        return std::nullopt;
    return qv::paiseFromRupees(*rupees);
}

QString amountText(qint64 paise) { return QString::number(double(paise) / 100.0, 'f', 2); }

// An amount that cannot be turned into paise counts as 0.
qint64 paiseOf(const QJsonValue& rupees) { return qv::paiseFromRupees(toNumber(rupees)).value_or(0); }

QList<qint64> fillOldestFirst(const QList<qint64>& duePaise, qint64 amountPaise)
{
    QList<qint64> out;
    qint64 left = std::max<qint64>(0, amountPaise);
    for (const qint64 due : duePaise) {
        // Dues of 50000, 30000 and 40000 with 70000 paid give 50000, 20000 and 0. A negative due
        // takes nothing, so it cannot add to what is left, and the result keeps one entry per bill
        // in the same order.
        const qint64 take = std::min(std::max<qint64>(0, due), left);
        out.append(take);
        left -= take;
    }
    return out;
}

QString directionLabel(const QJsonObject& payment)
{
    return payment.value(QLatin1String("direction")).toString() == QLatin1String("out") ? QStringLiteral("Paid") : QStringLiteral("Received");
}

QString billsText(const QJsonObject& payment)
{
    QStringList bills;
    for (const QJsonValue& a : payment.value(QLatin1String("allocations")).toArray()) {
        const QJsonObject one = a.toObject();
        // A purchase is named by its id, any other bill by its document number.
        bills << (one.contains(QLatin1String("purchaseId")) ? QStringLiteral("Purchase #") + toText(one.value(QLatin1String("purchaseId")))
                                                            : one.value(QLatin1String("documentNumber")).toString());
    }
    const qint64 advance = paiseOf(payment.value(QLatin1String("advance")));
    if (bills.isEmpty())
        return QStringLiteral("Advance");
    QString text = bills.join(QStringLiteral(", "));
    if (advance > 0)
        text += QStringLiteral(" + advance ") + formatRupees(double(advance) / 100.0);
    return text;
}

QString balanceLine(const QJsonObject& record)
{
    const qint64 paid = paiseOf(record.value(QLatin1String("amountPaid")));
    const qint64 due = paiseOf(record.value(QLatin1String("balanceDue")));
    // Both must be above zero: an untouched bill and a fully settled one get no line.
    return paid > 0 && due > 0 ? QStringLiteral("Due ") + formatRupees(double(due) / 100.0) : QString();
}

bool owesSomething(const QJsonObject& record)
{
    return !record.contains(QLatin1String("balanceDue")) || paiseOf(record.value(QLatin1String("balanceDue"))) > 0;
}

QString defaultUpiId(const QJsonObject& banksAnswer)
{
    for (const QJsonValue& v : banksAnswer.value(QLatin1String("banks")).toArray()) {
        const QJsonObject bank = v.toObject();
        // The first bank marked default decides, even when its UPI ID is blank; later ones are not
        // looked at.
        if (bank.value(QLatin1String("isDefault")).toBool())
            return bank.value(QLatin1String("upiId")).toString().trimmed();
    }
    return {};
}

reminders::Dues reminderDues(const QJsonObject& openBills, const QString& party, const QString& business, const QString& upiId)
{
    reminders::Dues dues{party, business, {}, paiseOf(openBills.value(QLatin1String("advance"))), upiId};
    for (const QJsonValue& v : openBills.value(QLatin1String("bills")).toArray()) {
        const QJsonObject bill = v.toObject();
        // A date that is not ISO text becomes an invalid QDate and the bill is still listed.
        dues.bills.append({bill.value(QLatin1String("label")).toString(), QDate::fromString(bill.value(QLatin1String("date")).toString(), Qt::ISODate),
                           paiseOf(bill.value(QLatin1String("balanceDue")))});
    }
    return dues;
}

} // namespace qv::payments
