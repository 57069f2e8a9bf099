/*
 * Writes PDF bytes to a temporary file, runs poppler's tools over it and parses their output into
 * words with boxes. readPdf() fills the word list in the order pdftotext prints it, and the
 * lookups scan that list afterwards. find() and phrase() return pointers into the list, so the
 * PdfReadBack must outlive them and its list must not change meanwhile.
 */
#include "support/PdfReadBack.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace qv::test {

const PdfWord* PdfReadBack::find(const QString& text, int page, int n) const
{
    for (const PdfWord& w : words) {
        // n is decremented only once text and page have matched, so it counts matches, not words:
        // with n = 1 the first match is passed over and the second returned.
        if (w.text == text && (page == 0 || w.page == page) && n-- == 0)
            return &w;
    }
    return nullptr;
}

int PdfReadBack::count(const QString& text) const
{
    return int(std::count_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == text; }));
}

QList<const PdfWord*> PdfReadBack::phrase(const QString& phrase, int page) const
{
    const QStringList parts = phrase.split(QLatin1Char(' '));
    for (qsizetype i = 0; i + parts.size() <= words.size(); ++i) {
        bool match = true;
        for (qsizetype k = 0; k < parts.size() && match; ++k)
            match = words[i + k].text == parts[k] && (page == 0 || words[i + k].page == page);
        if (match) {
            QList<const PdfWord*> out;
            for (qsizetype k = 0; k < parts.size(); ++k)
                out << &words[i + k];
            return out;
        }
    }
    return {};
}

bool PdfReadBack::hasLine(const QString& text, int page) const
{
    // Bottoms are grouped in quarter millimetres: 100.05 and 100.10 both round to 400, while
    // 100.15 gives 401 and starts another line. The inner map sorts by left edge.
    QMap<std::pair<int, long>, QMap<double, QString>> lines;
    for (const PdfWord& w : words)
        lines[{w.page, std::lround(w.bottom * 4)}].insert(w.left, w.text);
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        if ((page == 0 || it.key().first == page) && QStringList(it.value().values()).join(QLatin1Char(' ')).contains(text))
            return true;
    }
    return false;
}

QString PdfReadBack::lineOf(const PdfWord* first) const
{
    QMap<double, QString> line;
    // Compares bottoms directly instead of using the rounded groups of hasLine(). `first` is
    // dereferenced, so check a find() result for null before passing it.
    for (const PdfWord& w : words)
        if (w.page == first->page && qAbs(w.bottom - first->bottom) < 2)
            line.insert(w.left, w.text);
    return QStringList(line.values()).join(QLatin1Char(' '));
}

QString PdfReadBack::pageText(int page) const
{
    QStringList out;
    for (const PdfWord& w : words)
        if (w.page == page)
            out << w.text;
    return out.join(QLatin1Char(' '));
}

QString runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // A program that cannot start gives an empty string, just like one that prints nothing; exit
    // code and standard error are dropped.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

PdfReadBack readPdf(const QByteArray& pdf, const QString& pngName, int dpi)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
        return {};
    // Flushes the buffered bytes, so the tools that open the path see the whole document.
    f.close();
    PdfReadBack r;
    // Matches words and page starts in one pass, so r.pages holds the current page number when a
    // word is reached.
    static const QRegularExpression wordRe(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>|<page )re"));
    auto it = wordRe.globalMatch(runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")}));
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++r.pages;
            continue;
        }
        QString text = m.captured(5);
        // &amp; must come last: "&amp;lt;" then ends as the literal "&lt;" instead of being
        // decoded twice into "<".
        text.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&apos;"), QLatin1String("'"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        r.words.append({r.pages, text, m.captured(1).toDouble() * kMmPerPt, m.captured(2).toDouble() * kMmPerPt,
                        m.captured(3).toDouble() * kMmPerPt, m.captured(4).toDouble() * kMmPerPt});
    }
    r.fonts = runTool(QStringLiteral("pdffonts"), {path});
    // The listing starts with two header lines, so three lines mean one image; -2 means the tool
    // printed nothing.
    r.images = int(runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size()) - 2;
    if (!pngName.isEmpty()) {
        const QString screens = QStringLiteral(QUORVIX_SCREENS_DIR);
        QDir().mkpath(screens);
        runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), path, screens + QLatin1Char('/') + pngName});
    }
    return r;
}

} // namespace qv::test
