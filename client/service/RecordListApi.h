#pragma once
#include <QFuture>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace qv {

// A list resource whose records can be created, updated, deleted and marked as the default:
// GET path, POST path, PUT path/{id}, PUT path/{id}/default, DELETE path/{id}.
class RecordListApi {
public:
    // `bodyOrder`: the fields of a create or update body, in the order they are sent.
    RecordListApi(QString path, QStringList bodyOrder);

    QFuture<QJsonObject> list() const;
    QFuture<QJsonObject> create(const QJsonObject& body) const;
    QFuture<QJsonObject> update(qint64 id, const QJsonObject& body) const;
    QFuture<QJsonObject> setDefault(qint64 id) const;
    QFuture<QJsonObject> remove(qint64 id) const;

private:
    QString recordPath(qint64 id) const;

    QString m_path;
    QStringList m_bodyOrder;
};

} // namespace qv
