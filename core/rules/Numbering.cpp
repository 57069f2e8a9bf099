#include "rules/Numbering.h"

namespace qv::billing {

namespace {

struct Kind {
    const char* name;
    const char* prefix;
    bool taxed;
};

constexpr Kind kKinds[] = {
    {"invoice", "INV", true},
    {"quotation", "QT", true},
    {"receipt", "RCP", false},
    {"kacha", "KB", false},
    {"barcode", "BINV", true},
};

const Kind& kindOf(const QString& kind)
{
    const QString k = kind.trimmed();
    for (const Kind& entry : kKinds) {
        if (k == QLatin1String(entry.name))
            return entry;
    }
    return kKinds[0];
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Adds one to a run of decimal digits of any length ("0099" → "0100", "999" → "1000").
QString incrementDigits(QString digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != QLatin1Char('9')) {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + digits;
}

} // namespace

QString normalizeKind(const QString& kind)
{
    return QString::fromLatin1(kindOf(kind).name);
}

Numbering numberingFor(const QString& kind)
{
    const Kind& k = kindOf(kind);
    const QString prefix = QString::fromLatin1(k.prefix);
    return {prefix, prefix + QStringLiteral("-2026-001")};
}

bool isUntaxedKind(const QString& kind)
{
    const QString k = kind.trimmed();
    return k == QLatin1String("receipt") || k == QLatin1String("kacha");
}

QString nextDocumentNumber(const QString& previous, const QString& kind)
{
    const Numbering numbering = numberingFor(kind);
    QString base = previous.trimmed();
    if (base.isEmpty())
        base = numbering.firstNumber;

    qsizetype start = base.size();
    while (start > 0 && isAsciiDigit(base[start - 1]))
        --start;
    if (start == base.size())
        return numbering.firstNumber;

    const QString head = start == 0 ? numbering.prefix + QLatin1Char('-') : base.left(start);
    return head + incrementDigits(base.mid(start));
}

} // namespace qv::billing
