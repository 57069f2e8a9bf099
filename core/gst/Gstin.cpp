/*
 * Cleans, checks and reads GSTINs. checkGstin() expects the output of cleanGstin() and reports the
 * first problem it finds, while gstinStateCode() cleans its own input and looks at the two leading
 * digits alone.
 */
#include "gst/Gstin.h"

#include "gst/Engine.h"
#include "gst/States.h"

#include <QRegularExpression>

namespace qv::gst {

namespace {

constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

int valueOf(QChar c)
{
    const char ch = c.toLatin1();
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'A' && ch <= 'Z')
        return ch - 'A' + 10;
    // Lower-case letters end here too, so the text must be in upper case.
    return -1;
}

} // namespace

QString cleanGstin(const QString& gstin)
{
    QString out;
    for (const QChar c : gstin) {
        if (!c.isSpace())
            out += c.toUpper();
    }
    return out;
}

QChar gstinCheckCharacter(const QString& first14)
{
    int sum = 0;
    for (qsizetype i = 0; i < 14 && i < first14.size(); ++i) {
        const int v = valueOf(first14[i]);
        if (v < 0)
            return {};
        const int product = v * (i % 2 == 0 ? 1 : 2);
        // The two base-36 digits of the product are added: Z (35) with weight 2 gives 70, and 1 +
        // 34 = 35.
        sum += product / 36 + product % 36;
    }
    // The outer remainder turns 36 into 0. For 27AAPFU0939F1Z the sum is 221, its remainder 5, and
    // 36 − 5 = 31 picks V.
    return QLatin1Char(kAlphabet[(36 - sum % 36) % 36]);
}

GstinProblem checkGstin(const QString& gstin)
{
    // Length comes first, since gstin[14] below relies on it.
    if (gstin.size() != 15)
        return GstinProblem::Length;
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z][1-9A-Z][0-9A-Z][0-9A-Z]$"));
    if (!pattern.match(gstin).hasMatch())
        return GstinProblem::Pattern;
    if (!stateByCode(gstin.left(2)) || gstin.left(2) == QLatin1String(kOtherCountries))
        return GstinProblem::State;
    if (gstinCheckCharacter(gstin.left(14)) != gstin[14])
        return GstinProblem::CheckDigit;
    return GstinProblem::None;
}

bool isValidGstin(const QString& gstin)
{
    return checkGstin(gstin) == GstinProblem::None;
}

QString gstinProblemText(GstinProblem problem, const QString& label)
{
    switch (problem) {
    case GstinProblem::None:
        return {};
    case GstinProblem::Length:
        return QStringLiteral("%1 must have 15 characters.").arg(label);
    case GstinProblem::Pattern:
        return QStringLiteral("%1 must be a State code, a PAN and three more characters, as 27AAPFU0939F1ZV.").arg(label);
    case GstinProblem::State:
        return QStringLiteral("%1 starts with an unknown State code.").arg(label);
    case GstinProblem::CheckDigit:
        return QStringLiteral("%1 has a wrong check digit: check it for a typing mistake.").arg(label);
    }
    return {};
}

QString gstinStateCode(const QString& gstin)
{
    const QString g = cleanGstin(gstin);
    // Nothing past the second character is checked, so a half-typed GSTIN can give a State too.
    if (g.size() < 2 || !g[0].isDigit() || !g[1].isDigit() || g.left(2) == QLatin1String(kOtherCountries))
        return {};
    return normalizeStateCode(g.left(2));
}

} // namespace qv::gst
