/*
 * Puts one billing document on A4, A5 or a paper roll. The PaperDocument constructor prepares the
 * document once and, for a roll, measures its length; pageLayout, title and paint then only read
 * that stored data. The device must be set up with pageLayout before paint draws on it, which is
 * the order renderDocumentPdf follows through writePdf. writeDocumentPdf renders in the same way
 * and saves the bytes.
 */
#include "pdf/DocumentPaper.h"

#include "pdf/DocumentPdf.h"
#include "pdf/DocumentPdfParts.h"
#include "pdf/RollLayout.h"

#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSaveFile>

namespace qv {

namespace {

struct PaperRow {
    Paper paper;
    const char* key;
    const char* label;
};

// Keys must be lower-case and without spaces, because paperFromKey brings its input to that form
// before comparing. The first row is also what rowOf returns for a value not listed.
constexpr PaperRow kPapers[] = {
    {Paper::A4, "a4", "A4"},
    {Paper::A5, "a5", "A5"},
    {Paper::Roll80, "80mm", "80 mm roll"},
    {Paper::Roll58, "58mm", "58 mm roll"},
};

const PaperRow& rowOf(Paper paper)
{
    for (const PaperRow& row : kPapers) {
        if (row.paper == paper)
            return row;
    }
    return kPapers[0];
}

// Any paper other than Roll58 gets the 80 mm figures, so call this only for rolls.
pdf::RollSpec rollSpec(Paper paper) { return paper == Paper::Roll58 ? pdf::roll58() : pdf::roll80(); }

} // namespace

const QList<Paper>& papers()
{
    static const QList<Paper> list{Paper::A4, Paper::A5, Paper::Roll80, Paper::Roll58};
    return list;
}

QString paperKey(Paper paper) { return QString::fromLatin1(rowOf(paper).key); }

QString paperLabel(Paper paper) { return QString::fromLatin1(rowOf(paper).label); }

std::optional<Paper> paperFromKey(const QString& key)
{
    // "80 MM" becomes "80mm" and matches, while the label "80 mm roll" becomes "80mmroll" and
    // gives nullopt.
    const QString k = key.trimmed().toLower().remove(QLatin1Char(' '));
    for (const PaperRow& row : kPapers) {
        if (k == QLatin1String(row.key))
            return row.paper;
    }
    return std::nullopt;
}

bool isRoll(Paper paper) { return paper == Paper::Roll80 || paper == Paper::Roll58; }

struct PaperDocument::Data {
    Paper paper;
    pdf::DrawnDocument doc;
    // Measured by the constructor for rolls; stays 0 for A4 and A5, whose sheets have a fixed
    // height.
    double rollLength = 0;
};

PaperDocument::PaperDocument(const QJsonObject& record, const QString& companyName, const BankDetails& bank, Paper paper)
{
    auto data = std::make_shared<Data>();
    data->paper = paper;
    data->doc = pdf::prepareDrawnDocument(record, companyName, bank);
    if (isRoll(paper)) {
        // Every copy has the first one's length: only the caption under the title differs.
        pdf::DrawnDocument first = data->doc;
        if (!first.copies.isEmpty())
            first.texts.caption = first.copies.first();
        // This canvas has no device or painter. Only the length returned by drawRoll is kept,
        // since pageLayout needs it before there is a page to draw on.
        pdf::Canvas measure;
        data->rollLength = pdf::drawRoll(measure, first, rollSpec(paper));
    }
    m_data = std::move(data);
}

Paper PaperDocument::paper() const { return m_data->paper; }

QPageLayout PaperDocument::pageLayout() const
{
    switch (m_data->paper) {
    case Paper::A4:
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    case Paper::A5:
        return QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    case Paper::Roll80:
    case Paper::Roll58:
        break;
    }
    // A roll page is as long as the measured content, so paint must draw with the same RollSpec
    // that was used for measuring.
    return pdf::pageLayoutMm(rollSpec(m_data->paper).width, m_data->rollLength, paperLabel(m_data->paper));
}

QString PaperDocument::title() const
{
    const pdf::DrawnDocument& d = m_data->doc;
    return d.number.isEmpty() ? d.texts.title : d.number;
}

void PaperDocument::paint(QPagedPaintDevice& device, QPainter& painter) const
{
    switch (m_data->paper) {
    case Paper::A4:
        pdf::paintPrepared(device, painter, m_data->doc);
        return;
    case Paper::A5: {
        // The A4 pages scaled to the narrower side, centred on the sheet's height.
        const double scale = 148.0 / pdf::page::width;
        const double dotsPerMm = device.logicalDpiY() / 25.4;
        painter.save();
        // At a scale of 148 / 210 the A4 page is about 209.3 mm high, which leaves about 0.34 mm
        // above and below. The shift comes before the scaling so that it counts in unscaled device
        // dots.
        painter.translate(0, (210.0 - pdf::page::height * scale) / 2 * dotsPerMm);
        painter.scale(scale, scale);
        pdf::paintPrepared(device, painter, m_data->doc);
        painter.restore();
        return;
    }
    case Paper::Roll80:
    case Paper::Roll58: {
        // One length of roll per copy, each naming its copy under the title.
        pdf::Canvas canvas(device, painter);
        // A copy, because the caption is overwritten for each copy while the stored document must
        // stay as prepared for further calls.
        pdf::DrawnDocument doc = m_data->doc;
        // A document without named copies is still printed once, under its own caption.
        const QStringList captions = doc.copies.isEmpty() ? QStringList{doc.texts.caption} : doc.copies;
        for (qsizetype copy = 0; copy < captions.size(); ++copy) {
            // Breaks only between copies, so three captions give three pages and no blank one at
            // the end.
            if (copy > 0)
                canvas.newPage();
            doc.texts.caption = captions[copy];
            pdf::drawRoll(canvas, doc, rollSpec(m_data->paper));
        }
        return;
    }
    }
}

QByteArray renderDocumentPdf(const QJsonObject& record, const QString& companyName, const BankDetails& bank, Paper paper)
{
    if (paper == Paper::A4)
        return renderDocumentPdf(record, companyName, bank);
    const PaperDocument document(record, companyName, bank, paper);
    // The lambda holds the local document by reference, so it must run before writePdf returns.
    return writePdf(document.pageLayout(), document.title(),
                    [&document](QPagedPaintDevice& device, QPainter& painter) { document.paint(device, painter); });
}

void writeDocumentPdf(const QString& path, const QJsonObject& record, const QString& companyName, const BankDetails& bank,
                      Paper paper)
{
    // Rendering finishes before the file is opened, so an error while rendering leaves the target
    // untouched.
    const QByteArray bytes = renderDocumentPdf(record, companyName, bank, paper);
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit. A failed open, a short write or a failed
    // commit therefore throws with any earlier file still in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw PdfRenderError(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()).toStdString());
}

} // namespace qv
