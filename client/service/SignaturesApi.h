#pragma once
#include <QFuture>
#include <QJsonObject>

// Signature images: "/api/signatures".
namespace qv::signatures {

// GET /api/signatures → { signatures }
QFuture<QJsonObject> listSignatures();
// POST /api/signatures { name, imageData, isDefault }
QFuture<QJsonObject> createSignature(const QJsonObject& body);
// PUT /api/signatures/{id}, same body
QFuture<QJsonObject> updateSignature(qint64 id, const QJsonObject& body);
// PUT /api/signatures/{id}/default, no body
QFuture<QJsonObject> setDefaultSignature(qint64 id);
// DELETE /api/signatures/{id}
QFuture<QJsonObject> deleteSignature(qint64 id);

} // namespace qv::signatures
