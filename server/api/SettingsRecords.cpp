/*
 * Checks images given as data URLs, and keeps at most one default record per account in tables
 * with an is_default column. Deleting through deleteRecord hands the default on by way of
 * promoteFirst. The changes take several statements and no transaction is opened here, so a caller
 * that needs them atomic must supply one.
 */
#include "api/SettingsRecords.h"

namespace qv::server::api::settings {

bool isImageDataUrl(const QString& text)
{
    static const QLatin1String prefix("data:image/");
    static const QLatin1String marker(";base64,");
    if (!text.startsWith(prefix))
        return false;
    const qsizetype at = text.indexOf(marker, prefix.size());
    // One test covers two cases: -1 when the marker is missing, and 11, the prefix length, when
    // the type is empty as in "data:image/;base64,".
    if (at <= prefix.size())
        return false;
    for (qsizetype i = prefix.size(); i < at; ++i) {
        const QChar c = text.at(i);
        if (!(c.isLetterOrNumber() || c == u'.' || c == u'+' || c == u'-'))
            return false;
    }
    const qsizetype start = at + marker.size();
    const qsizetype length = text.size() - start;
    if (length == 0 || length % 4 != 0)
        return false;
    for (qsizetype i = start; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+'
                        || c == u'/';
        if (ok)
            continue;
        // Padding: at most two '=' and only at the end.
        if (c == u'=' && i >= text.size() - 2 && (i == text.size() - 1 || text.at(i + 1) == u'='))
            continue;
        return false;
    }
    return true;
}

void makeOnlyDefault(db::Sql& sql, const char* table, qint64 accountId, qint64 id)
{
    const QString t = QString::fromLatin1(table);
    // The others are cleared first, so two defaults never stand side by side. The caller must know
    // that `id` belongs to the account: otherwise this clears every default and the next statement
    // sets none.
    sql.exec(QStringLiteral("UPDATE %1 SET is_default = FALSE WHERE account_id = ? AND id <> ? AND is_default = TRUE").arg(t),
             {accountId, id});
    sql.exec(QStringLiteral("UPDATE %1 SET is_default = TRUE WHERE account_id = ? AND id = ?").arg(t), {accountId, id});
}

void promoteFirst(db::Sql& sql, const char* table, qint64 accountId)
{
    const QString t = QString::fromLatin1(table);
    const auto first = sql.one(QStringLiteral("SELECT MIN(id) AS id FROM %1 WHERE account_id = ?").arg(t), {accountId});
    // MIN over no rows still returns a row, holding NULL, so the null test is what detects an
    // account with nothing left.
    if (first && !first->value(QStringLiteral("id")).isNull())
        sql.exec(QStringLiteral("UPDATE %1 SET is_default = TRUE WHERE account_id = ? AND id = ?").arg(t),
                 {accountId, first->value(QStringLiteral("id")).toLongLong()});
}

bool deleteRecord(db::Sql& sql, const char* table, qint64 accountId, qint64 id)
{
    const QString t = QString::fromLatin1(table);
    const auto row = sql.one(QStringLiteral("SELECT is_default FROM %1 WHERE id = ? AND account_id = ?").arg(t), {id, accountId});
    if (!row)
        return false;
    sql.exec(QStringLiteral("DELETE FROM %1 WHERE id = ? AND account_id = ?").arg(t), {id, accountId});
    // Promotion has to follow the DELETE, or MIN(id) could pick the very record being removed.
    if (row->value(QStringLiteral("is_default")).toBool())
        promoteFirst(sql, table, accountId);
    return true;
}

} // namespace qv::server::api::settings
