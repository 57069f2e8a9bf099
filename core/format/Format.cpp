/*
 * Turns numbers, JSON values and dates into display texts. Amounts go through groupIndian, which
 * rounds on decimal digits rather than in binary, and the rupee forms then add the symbol. The
 * JSON overloads first reduce their value with toNumber or toDateTime, so a missing one is already
 * 0 or the epoch when formatting starts. Dates are held as instants and moved to local time only
 * when written.
 */
#include "format/Format.h"


#include <charconv>
#include <cmath>
#include <string>

namespace qv {

namespace {

// Adds one unit at the last position of a digit string ("199" -> "200", "99" -> "100").
void incrementDigits(std::string& digits)
{
    for (auto i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

QString insertIndianCommas(const std::string& whole)
{
    const auto n = static_cast<int>(whole.size());
    if (n <= 3)
        return QString::fromLatin1(whole.data(), n);
    std::string out;
    // The last three digits stay together and the head before them is cut in pairs counted from
    // its right end: 1234567 has the head 1234, which becomes 12,34, and the result is 12,34,567.
    const int head = n - 3;
    for (int i = 0; i < head; ++i) {
        if (i > 0 && (head - i) % 2 == 0)
            out += ',';
        out += whole[static_cast<std::size_t>(i)];
    }
    out += ',';
    out.append(whole, static_cast<std::size_t>(head), 3);
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

QString withRupee(const QString& grouped)
{
    static const QString rupee = QString(QChar(0x20B9));
    // The minus goes before the symbol: -5.00 becomes -₹5.00.
    if (grouped.startsWith(QLatin1Char('-')))
        return QLatin1Char('-') + rupee + grouped.mid(1);
    return rupee + grouped;
}

} // namespace

QString groupIndian(double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0;
    const bool negative = value < 0;
    // In fixed notation the largest double takes 309 digits and the tiniest ones about 330
    // characters, so the conversion cannot run out of room and its error code is not checked.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
    std::string text(buf, res.ptr);
    const auto dot = text.find('.');
    std::string whole = dot == std::string::npos ? text : text.substr(0, dot);
    std::string frac = dot == std::string::npos ? std::string() : text.substr(dot + 1);

    // `decimals` must not be negative: the cast would turn it into a huge length.
    const auto keep = static_cast<std::size_t>(decimals);
    if (frac.size() > keep) {
        const bool up = frac[keep] >= '5';
        frac.resize(keep);
        if (up) {
            // Whole part and fraction are joined so that a carry can cross the point: 9.995 to two
            // places gives 999, then 1000, which splits again into 10 and 00.
            std::string all = whole + frac;
            incrementDigits(all);
            whole = all.substr(0, all.size() - keep);
            frac = all.substr(all.size() - keep);
        }
    }
    frac.append(keep - frac.size(), '0');

    // A negative value that rounds to nothing loses its sign: -0.001 to two places is 0.00.
    const bool zero = whole.find_first_not_of('0') == std::string::npos
        && frac.find_first_not_of('0') == std::string::npos;
    QString out = insertIndianCommas(whole);
    if (keep > 0)
        out += QLatin1Char('.') + QString::fromLatin1(frac.data(), static_cast<qsizetype>(frac.size()));
    if (negative && !zero)
        out.prepend(QLatin1Char('-'));
    return out;
}

double toNumber(const QJsonValue& value)
{
    double v = 0;
    if (value.isDouble()) {
        v = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        // QString reads numbers in the C locale, so a grouped text such as "1,250" fails and
        // counts as 0. The texts "inf" and "nan" do parse, and the finite check at the end turns
        // them into 0.
        v = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            v = 0;
    } else if (value.isBool()) {
        v = value.toBool() ? 1 : 0;
    }
    return std::isfinite(v) ? v : 0;
}

QString toText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (!value.isDouble())
        return {};
    const double v = value.toDouble();
    // The bound keeps the cast within qint64. Without this branch, 15 significant digits would
    // write 10^15 as 1e+15.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e18)
        return QString::number(static_cast<qint64>(v));
    return QString::number(v, 'g', 15);
}

QString formatRupees(double value) { return withRupee(groupIndian(value, 2)); }
QString formatRupeesWhole(double value) { return withRupee(groupIndian(value, 0)); }
QString formatAmount(double value) { return groupIndian(value, 2); }
QString formatQuantity(double value)
{
    if (!std::isfinite(value) || std::abs(value - std::round(value)) < 1e-9)
        return formatWholeNumber(value);
    const double whole = std::trunc(value);
    QString fraction = QString::number(std::abs(value - whole), 'f', 3).mid(1); // ".500"
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // Only the point is left when three decimals show no fraction: 2.9996 gives 1.000, cut to .000
    // and then to the point, and is written as 3.
    if (fraction == QLatin1String("."))
        return formatWholeNumber(std::round(value));
    // For -0.5 the whole part is -0, which groupIndian writes without a sign, so the minus is
    // added here.
    return (value < 0 && whole == 0 ? QStringLiteral("-") : QString()) + groupIndian(whole, 0) + fraction;
}

QString formatWholeNumber(double value) { return groupIndian(value, 0); }
QString formatRupees(const QJsonValue& value) { return formatRupees(toNumber(value)); }
QString formatRupeesWhole(const QJsonValue& value) { return formatRupeesWhole(toNumber(value)); }
QString formatAmount(const QJsonValue& value) { return formatAmount(toNumber(value)); }
QString formatWholeNumber(const QJsonValue& value) { return formatWholeNumber(toNumber(value)); }

QDateTime parseIsoDateTime(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() == 10) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        return d.isValid() ? QDateTime(d, QTime(0, 0), Qt::UTC) : QDateTime();
    }
    // Qt takes a date-time text without a zone offset as local time, unlike the bare date above,
    // which is UTC.
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, Qt::ISODate);
    return dt;
}

namespace {

QDateTime toDateTime(const QJsonValue& value)
{
    if (value.isString() && !value.toString().trimmed().isEmpty())
        return parseIsoDateTime(value.toString());
    if (value.isDouble())
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(value.toDouble()), Qt::UTC);
    return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

} // namespace

QString formatDateIN(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    const QDate d = value.toLocalTime().date();
    return QStringLiteral("%1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year());
}

QString formatDateTimeIN(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    const QTime t = value.toLocalTime().time();
    // Hour 0 is written as 12 am and hour 12 as 12 pm.
    const int h12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return formatDateIN(value)
        + QStringLiteral(", %1:%2:%3 %4")
              .arg(h12)
              .arg(t.minute(), 2, 10, QLatin1Char('0'))
              .arg(t.second(), 2, 10, QLatin1Char('0'))
              .arg(t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

QString formatDateIN(const QJsonValue& value) { return formatDateIN(toDateTime(value)); }
QString formatDateTimeIN(const QJsonValue& value) { return formatDateTimeIN(toDateTime(value)); }

QString todayIso()
{
    return QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);
}

} // namespace qv
