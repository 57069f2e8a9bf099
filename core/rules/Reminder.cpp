#include "rules/Reminder.h"

#include "format/Format.h"
#include "pdf/UpiQr.h"

#include <QStringList>
#include <QTime>

namespace qv::reminders {

namespace {

QString rupees(qint64 paise) { return formatRupees(double(paise) / 100.0); }

QString dayText(const QDate& day) { return day.isValid() ? formatDateIN(QDateTime(day, QTime(12, 0))) : QString(); }

} // namespace

qint64 totalDuePaise(const Dues& dues)
{
    qint64 sum = 0;
    for (const OpenBill& b : dues.bills)
        sum += b.duePaise;
    return std::max<qint64>(0, sum - dues.advancePaise);
}

QString billsNote(const QList<OpenBill>& bills, int maxChars)
{
    QStringList shown;
    for (qsizetype i = 0; i < bills.size(); ++i) {
        QStringList next = shown;
        next << bills[i].number.trimmed();
        const qsizetype rest = bills.size() - i - 1;
        const QString text = next.join(QStringLiteral(", ")) + (rest > 0 ? QStringLiteral(" +%1 more").arg(rest) : QString());
        if (text.size() > maxChars && !shown.isEmpty())
            return shown.join(QStringLiteral(", ")) + QStringLiteral(" +%1 more").arg(bills.size() - i);
        shown = next;
    }
    return shown.join(QStringLiteral(", "));
}

QString upiLink(const Dues& dues)
{
    const qint64 total = totalDuePaise(dues);
    if (total <= 0)
        return {};
    return pdf::upiPaymentUri(dues.upiId, dues.business, double(total) / 100.0, billsNote(dues.bills));
}

QString message(const Dues& dues)
{
    const QString party = dues.party.trimmed().isEmpty() ? QStringLiteral("there") : dues.party.trimmed();
    QStringList lines{QStringLiteral("Hi %1,").arg(party), QString()};
    const QString from = dues.business.trimmed().isEmpty() ? QString() : QStringLiteral(" from ") + dues.business.trimmed();
    lines << QStringLiteral("A friendly reminder%1: these bills are due.").arg(from);
    for (qsizetype i = 0; i < dues.bills.size() && i < kMaxLines; ++i) {
        const OpenBill& b = dues.bills[i];
        const QString date = dayText(b.date);
        lines << QStringLiteral("%1%2: %3").arg(b.number.trimmed(), date.isEmpty() ? QString() : QStringLiteral(" dated ") + date, rupees(b.duePaise));
    }
    if (dues.bills.size() > kMaxLines)
        lines << QStringLiteral("and %1 more bills").arg(dues.bills.size() - kMaxLines);
    if (dues.advancePaise > 0)
        lines << QStringLiteral("Less advance received: %1").arg(rupees(dues.advancePaise));
    lines << QStringLiteral("Total due: %1").arg(rupees(totalDuePaise(dues)));
    const QString link = upiLink(dues);
    if (!link.isEmpty())
        lines << QString() << QStringLiteral("Pay by UPI: ") + link;
    lines << QString() << QStringLiteral("Thank you!");
    return lines.join(QLatin1Char('\n'));
}

} // namespace qv::reminders
