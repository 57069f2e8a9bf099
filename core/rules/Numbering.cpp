#include "rules/Numbering.h"

#include "rules/DocumentKinds.h"

namespace qv::billing {

namespace {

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

QString normalizeKind(const QString& kind) { return documentKind(kind).key; }

Numbering numberingFor(const QString& kind)
{
    const DocumentKind& k = documentKind(kind);
    return {k.prefix, k.firstNumber};
}

bool isUntaxedKind(const QString& kind) { return !documentKind(kind).taxed; }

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
