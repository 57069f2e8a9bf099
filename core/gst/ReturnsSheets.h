#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

// The GSTR-1 as the sheets of the offline tool's Excel workbook, read off the GSTR-1 answer
// (gst/Returns.h): each sheet has a title row, a summary row of labels and one of figures, the
// column headings and one row per entry, the columns as the tool names them.
namespace qv::gst::returns {

struct Sheet {
    QString name;                  // "b2b,sez,de"
    QString title;                 // "Summary For B2B, SEZ, DE (4A, 4B, 6B, 6C)"
    QStringList summaryLabels;     // under the title, one per column (empty where none)
    QList<QJsonValue> summaryValues;
    QStringList headers;
    QList<QList<QJsonValue>> rows; // numbers stay numbers, texts texts
};

// b2b,sez,de; b2cl; b2cs; cdnr; cdnur; exemp; hsn(b2b); hsn(b2c); docs — every sheet, empty or not.
QList<Sheet> gstr1Sheets(const QJsonObject& gstr1Answer);

} // namespace qv::gst::returns
