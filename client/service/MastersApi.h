#pragma once
#include <QFuture>
#include <QJsonObject>
#include <QString>

// The master lists of names offered as suggestions: "/api/categories" and "/api/brands". `list` is
// the list's name, "categories" or "brands".
namespace qv::masters {

// GET /api/{list} → { items: [{ id, name }] }
QFuture<QJsonObject> listEntries(const QString& list);
// POST /api/{list} { name }
QFuture<QJsonObject> addEntry(const QString& list, const QString& name);
// PUT /api/{list}/{id} { name }
QFuture<QJsonObject> renameEntry(const QString& list, qint64 id, const QString& name);
// DELETE /api/{list}/{id}
QFuture<QJsonObject> deleteEntry(const QString& list, qint64 id);

} // namespace qv::masters
