#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

// A zip archive built in memory with minizip: the workbook's container and the accountant's pack.
namespace qv::zip {

struct Entry {
    QString name; // path inside the archive, "/" separated
    QByteArray bytes;
};

// The archive's bytes, entries deflated in the order given; empty when minizip fails.
QByteArray archive(const QList<Entry>& entries);

} // namespace qv::zip
