/*
 * Compares a JSON answer with a stored fixture and describes the first place where they differ.
 * compareGolden() loads the fixture and hands both objects to jsonDifference(), which walks them
 * together and extends the path at each level. In update mode it writes the fixture instead and
 * compares nothing.
 */
#include "support/Golden.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace qv::test {

namespace {

QString fixturePath(const QString& relativePath) { return QStringLiteral(QUORVIX_FIXTURES_DIR "/") + relativePath; }

QString shown(const QJsonValue& v)
{
    if (v.isObject())
        return QStringLiteral("{…}");
    if (v.isArray())
        return QStringLiteral("[%1 entries]").arg(v.toArray().size());
    if (v.isUndefined())
        return QStringLiteral("(missing)");
    // QJsonDocument holds an object or an array, so a scalar is wrapped in an array, written as
    // [590] and stripped of its brackets to give 590. Strings keep their quotes, which tells "590"
    // from 590.
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

} // namespace

QJsonObject fixtureObject(const QString& relativePath)
{
    QFile file(fixturePath(relativePath));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read fixture %s", qPrintable(file.fileName()));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qFatal("fixture %s is not a JSON object: %s", qPrintable(file.fileName()), qPrintable(error.errorString()));
    return doc.object();
}

QString jsonDifference(const QJsonValue& expected, const QJsonValue& actual, const QString& path)
{
    if (expected.isObject() && actual.isObject()) {
        const QJsonObject e = expected.toObject();
        const QJsonObject a = actual.toObject();
        // Expected keys come first, then those found just in the actual object. A key absent on
        // one side yields an undefined value there, which differs even from null and is shown as
        // (missing).
        QStringList keys = e.keys();
        for (const QString& k : a.keys())
            if (!e.contains(k))
                keys << k;
        for (const QString& k : keys)
            if (const QString d = jsonDifference(e.value(k), a.value(k), path.isEmpty() ? k : path + QLatin1Char('.') + k); !d.isEmpty())
                return d;
        return {};
    }
    if (expected.isArray() && actual.isArray()) {
        const QJsonArray e = expected.toArray();
        const QJsonArray a = actual.toArray();
        // Shared entries are compared before the sizes, so a changed entry is reported ahead of a
        // differing length.
        for (qsizetype i = 0; i < std::min(e.size(), a.size()); ++i)
            if (const QString d = jsonDifference(e.at(i), a.at(i), QStringLiteral("%1[%2]").arg(path).arg(i)); !d.isEmpty())
                return d;
        if (e.size() != a.size())
            return QStringLiteral("%1: %2 entries expected, %3 found").arg(path).arg(e.size()).arg(a.size());
        return {};
    }
    // Scalars end up here, and so do values of different kinds, such as an object against an
    // array.
    if (expected == actual)
        return {};
    return QStringLiteral("%1: %2 expected, %3 found").arg(path, shown(expected), shown(actual));
}

QString compareGolden(const QString& relativePath, const QJsonObject& actual)
{
    // The old fixture is not read in this mode, so a new golden file can be created this way,
    // provided its folder exists.
    if (qEnvironmentVariableIntValue("QUORVIX_UPDATE_GOLDEN") == 1) {
        QFile file(fixturePath(relativePath));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(QJsonDocument(actual).toJson(QJsonDocument::Indented)) < 0)
            return QStringLiteral("cannot write %1").arg(file.fileName());
        return {};
    }
    return jsonDifference(fixtureObject(relativePath), actual);
}

} // namespace qv::test
