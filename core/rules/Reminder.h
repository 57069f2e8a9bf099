#pragma once
#include <QDate>
#include <QList>
#include <QString>

// The WhatsApp reminder of what a party owes: its open bills, the total and a UPI payment link.
// The desktop's click-to-chat message and the service's WhatsApp message are the same text.
namespace qv::reminders {

struct OpenBill {
    QString number;
    QDate date;
    qint64 duePaise = 0;
};

struct Dues {
    QString party; // the customer's name
    QString business; // who is asking: the business name, also the UPI payee
    QList<OpenBill> bills; // oldest first
    qint64 advancePaise = 0; // received and not set against a bill
    QString upiId; // the default bank account's; none: no link
};

// Σ the bills' dues less the advance, never below 0.
qint64 totalDuePaise(const Dues& dues);

// The bill numbers as the payment note: "INV-001, INV-004", or "INV-001, INV-004 +3 more" when
// the list would pass `maxChars`.
QString billsNote(const QList<OpenBill>& bills, int maxChars = 50);

// upi://pay for the total due with the bill numbers as the note; empty without a UPI ID or a total.
QString upiLink(const Dues& dues);

// The message: a greeting, one line per bill (number, date, amount due; the first kMaxLines of
// them, then how many more), the advance, the total, the UPI link and a thank-you.
inline constexpr int kMaxLines = 20;
QString message(const Dues& dues);

} // namespace qv::reminders
