#pragma once
#include "pdf/BankDetails.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPageLayout>
#include <QString>

#include <memory>
#include <optional>

class QPagedPaintDevice;
class QPainter;

// A billing document on the papers a shop prints on: A4 (the reference layout), A5 (the A4 pages
// scaled to the sheet, the same content) and 80 mm or 58 mm thermal rolls (one column on one page
// as long as its content). The record is the stored one; "reprint": true adds "DUPLICATE" under the
// title. Needs a QGuiApplication (fonts); any thread.
namespace qv {

enum class Paper { A4, A5, Roll80, Roll58 };

// Every paper, A4 first.
const QList<Paper>& papers();
// "a4", "a5", "80mm", "58mm": settings and the command line.
QString paperKey(Paper paper);
// The paper of a key, case and blanks ignored; nothing for any other text.
std::optional<Paper> paperFromKey(const QString& key);
// "A4", "A5", "80 mm roll", "58 mm roll"
QString paperLabel(Paper paper);
bool isRoll(Paper paper);

// One document laid out for one paper. A printer or PDF writer takes pageLayout() before painting
// starts (a roll's length follows its content), with the whole sheet as its paint area.
class PaperDocument {
public:
    PaperDocument(const QJsonObject& record, const QString& companyName, const BankDetails& bank, Paper paper);

    Paper paper() const;
    QPageLayout pageLayout() const;
    // The document's number, else its title: the PDF's title and the print job's name.
    QString title() const;
    // Draws every page on a started painter.
    void paint(QPagedPaintDevice& device, QPainter& painter) const;

private:
    struct Data;
    std::shared_ptr<const Data> m_data;
};

// The PDF file contents on a paper (A4 is exactly renderDocumentPdf's). Throws PdfRenderError when
// the writer fails.
QByteArray renderDocumentPdf(const QJsonObject& record, const QString& companyName, const BankDetails& bank, Paper paper);
// Renders and writes the file atomically; on any failure nothing is written and PdfRenderError is thrown.
void writeDocumentPdf(const QString& path, const QJsonObject& record, const QString& companyName, const BankDetails& bank,
                      Paper paper);

} // namespace qv
