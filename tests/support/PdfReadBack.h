#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A PDF read back with poppler's command-line tools: every word with its box, the fonts and images.
namespace qv::test {

constexpr double kMmPerPt = 25.4 / 72;

// One word as pdftotext -bbox reads it back, in millimetres from the page's top left.
struct PdfWord {
    int page; // from 1
    QString text;
    double left, top, right, bottom;
    // Liberation Sans descends 0.212 em below the baseline.
    double baseline(double size) const { return bottom - 0.212 * size * kMmPerPt; }
    double centre() const { return (left + right) / 2; }
};

struct PdfReadBack {
    QList<PdfWord> words;
    int pages = 0;
    QString fonts; // pdffonts' table
    int images = 0;

    // The n-th (from 0) word equal to `text`, optionally on one page (0: any).
    const PdfWord* find(const QString& text, int page = 0, int n = 0) const;
    int count(const QString& text) const;
    // The word sequence spelling `phrase` (single spaces).
    QList<const PdfWord*> phrase(const QString& phrase, int page = 0) const;
    // Whether a line of text (words sharing a bottom, left to right, single spaces) contains `text`.
    bool hasLine(const QString& text, int page = 0) const;
    // The words on the line of `first` (same page, bottoms within 2 mm: the rupee sign's font descends
    // further), left to right, joined by spaces.
    QString lineOf(const PdfWord* first) const;
    QString pageText(int page) const;
};

// Reads `pdf` back; with a PNG name its pages are also kept as <name>-N.png at `dpi` among the
// screen pictures.
PdfReadBack readPdf(const QByteArray& pdf, const QString& pngName = {}, int dpi = 60);

// Runs a program and gives its standard output (30 s at most).
QString runTool(const QString& program, const QStringList& args);

} // namespace qv::test
