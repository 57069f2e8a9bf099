#pragma once
#include <QJsonObject>
#include <QString>

// Golden files under tests/fixtures: JSON a test compares its answer with. With
// QUORVIX_UPDATE_GOLDEN=1 the comparison writes the answer into the file instead (review the diff
// before committing it).
namespace qv::test {

// A fixture file's JSON object (fails the test through qFatal when unreadable).
QJsonObject fixtureObject(const QString& relativePath);

// Empty when `actual` equals the golden file's JSON; else the first difference, as a path and both
// values ("b2b[0].inv[1].val: 590 != 591").
QString compareGolden(const QString& relativePath, const QJsonObject& actual);

// The first difference between two JSON values (empty when equal).
QString jsonDifference(const QJsonValue& expected, const QJsonValue& actual, const QString& path = {});

} // namespace qv::test
