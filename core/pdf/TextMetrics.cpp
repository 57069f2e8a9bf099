/*
 * Measures text in millimetres and uses those widths to wrap and shorten it. A text made up wholly
 * of characters in the fixed tables is summed from them; one character outside sends the whole
 * text to the font-based measurement. Wrapping fills lines word by word and hands a word wider
 * than the column to a splitter that cuts only at character boundaries. Truncation uses the same
 * boundaries. There is no shared mutable state here.
 */
#include "pdf/TextMetrics.h"

#include "pdf/PdfFonts.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace qv::pdf {

namespace {

// One UTF-16 unit and its advance in 1/1000 em.
struct WidthEntry {
    char16_t code;
    std::uint16_t width;
};

// Adobe's standard Helvetica and Helvetica-Bold metrics (AFM advance widths, kerning off).
// Widths of U+0020..U+00FF (0 where the code has no glyph), 1/1000 em.
constexpr std::uint16_t kHelveticaLatin1[224] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    278, 333, 556, 556, 556, 556, 260, 556, 333, 737, 370, 556, 584, 333, 737, 333,
    400, 584, 333, 333, 333, 578, 537, 278, 333, 333, 365, 556, 834, 834, 834, 611,
    667, 667, 667, 667, 667, 667, 1000, 722, 667, 667, 667, 667, 278, 278, 278, 278,
    722, 722, 778, 778, 778, 778, 778, 584, 778, 722, 722, 722, 722, 667, 667, 611,
    556, 556, 556, 556, 556, 556, 889, 500, 556, 556, 556, 556, 278, 278, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 584, 611, 556, 556, 556, 556, 500, 556, 500,
};
// Must stay sorted by code, because afmWidth searches it by bisection; an entry out of order could
// be missed. The bold list needs the same order.
constexpr WidthEntry kHelveticaExtra[] = {
    {0x0152, 1000},
    {0x0153, 944},
    {0x0160, 667},
    {0x0161, 500},
    {0x0178, 667},
    {0x017D, 611},
    {0x017E, 500},
    {0x0192, 556},
    {0x02C6, 333},
    {0x02DC, 333},
    {0x2013, 556},
    {0x2014, 1000},
    {0x2018, 222},
    {0x2019, 222},
    {0x201A, 222},
    {0x201C, 333},
    {0x201D, 333},
    {0x201E, 333},
    {0x2020, 556},
    {0x2021, 556},
    {0x2022, 350},
    {0x2026, 1000},
    {0x2030, 1000},
    {0x2039, 333},
    {0x203A, 333},
    {0x20AC, 556},
    {0x2122, 1000},
};

// Widths of U+0020..U+00FF (0 where the code has no glyph), 1/1000 em.
constexpr std::uint16_t kHelveticaBoldLatin1[224] = {
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611,
    975, 722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778,
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333, 278, 333, 584, 556,
    333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611,
    611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    278, 333, 556, 556, 556, 556, 280, 556, 333, 737, 370, 556, 584, 333, 737, 333,
    400, 584, 333, 333, 333, 611, 556, 278, 333, 333, 365, 556, 834, 834, 834, 611,
    722, 722, 722, 722, 722, 722, 1000, 722, 667, 667, 667, 667, 278, 278, 278, 278,
    722, 722, 778, 778, 778, 778, 778, 584, 778, 722, 722, 722, 722, 667, 667, 611,
    556, 556, 556, 556, 556, 556, 889, 556, 556, 556, 556, 556, 278, 278, 278, 278,
    611, 611, 611, 611, 611, 611, 611, 584, 611, 611, 611, 611, 611, 556, 611, 556,
};
constexpr WidthEntry kHelveticaBoldExtra[] = {
    {0x0152, 1000},
    {0x0153, 944},
    {0x0160, 667},
    {0x0161, 556},
    {0x0178, 667},
    {0x017D, 611},
    {0x017E, 500},
    {0x0192, 556},
    {0x02C6, 333},
    {0x02DC, 333},
    {0x2013, 556},
    {0x2014, 1000},
    {0x2018, 278},
    {0x2019, 278},
    {0x201A, 278},
    {0x201C, 500},
    {0x201D, 500},
    {0x201E, 500},
    {0x2020, 556},
    {0x2021, 556},
    {0x2022, 350},
    {0x2026, 1000},
    {0x2030, 1000},
    {0x2039, 333},
    {0x203A, 333},
    {0x20AC, 556},
    {0x2122, 1000},
};


// Returns -1 when the tables have no width, which tells textWidth to measure with the font
// instead. 'A' (0x41) is index 33: 667 regular, 722 bold. Table zeros, as for 0x7F to 0x9F, also
// become -1, so they are not counted as zero-width characters.
int afmWidth(char16_t c, bool bold)
{
    if (c >= 0x20 && c <= 0xFF) {
        const auto w = (bold ? kHelveticaBoldLatin1 : kHelveticaLatin1)[c - 0x20];
        return w == 0 ? -1 : w;
    }
    const WidthEntry* begin = bold ? std::begin(kHelveticaBoldExtra) : std::begin(kHelveticaExtra);
    const WidthEntry* end = bold ? std::end(kHelveticaBoldExtra) : std::end(kHelveticaExtra);
    const auto it = std::lower_bound(begin, end, c, [](const WidthEntry& e, char16_t v) { return e.code < v; });
    return it != end && it->code == c ? it->width : -1;
}

constexpr double kMmPerPoint = 25.4 / 72.0;

} // namespace

// "AB" in regular at 10 points is 667 + 667 = 1334 units, so 1.334 x 10 points, or about 4.71 mm.
// An empty text is 0 wide.
double textWidth(const QString& text, const TextStyle& style)
{
    int units = 0;
    for (const QChar ch : text) {
        const int w = afmWidth(ch.unicode(), style.bold);
        // The whole text is measured again rather than just this character, because shaping can
        // make a run's width differ from the sum of its characters.
        if (w < 0)
            return fallbackTextWidthEm(text, style.bold) * style.size * kMmPerPoint;
        units += w;
    }
    return units / 1000.0 * style.size * kMmPerPoint;
}

// At 10 points this is 11.5 points, or about 4.06 mm.
double lineHeight(double sizePt)
{
    return 1.15 * sizePt * kMmPerPoint;
}

namespace {

// Positions at which the text may be cut without splitting a character (surrogate pairs, combining marks).
QList<qsizetype> graphemeBoundaries(const QString& text)
{
    QList<qsizetype> out;
    bool simple = true;
    for (const QChar ch : text) {
        // Below U+0300 there are no combining marks or surrogates, so each unit can be cut on its
        // own: "abc" gives 0, 1, 2, 3. This skips the slower boundary finder for plain Latin text.
        if (ch.unicode() >= 0x300) {
            simple = false;
            break;
        }
    }
    if (simple) {
        out.reserve(text.size() + 1);
        for (qsizetype i = 0; i <= text.size(); ++i)
            out.append(i);
        return out;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    out.append(0);
    while (finder.toNextBoundary() > 0)
        out.append(finder.position());
    // Callers count on the list starting at 0 and ending at the text's length.
    if (out.last() != text.size())
        out.append(text.size());
    return out;
}

// Splits a word into pieces: the first at most `firstWidth` wide, the rest at most `width`, each piece
// at least one character so that a too-narrow column still makes progress.
QStringList breakWord(const QString& word, double firstWidth, double width, const TextStyle& style)
{
    QStringList pieces;
    const QList<qsizetype> cuts = graphemeBoundaries(word);
    qsizetype start = 0;
    double limit = firstWidth;
    // Index of the next cut to try. It starts past the cut at 0 and carries on from piece to
    // piece, so it stays ahead of start.
    std::size_t k = 1;
    while (start < word.size()) {
        qsizetype end = start;
        while (k < static_cast<std::size_t>(cuts.size())) {
            const qsizetype next = cuts[static_cast<qsizetype>(k)];
            // Measures the whole candidate piece each time, since shaped text cannot be measured
            // by adding up characters.
            if (textWidth(word.mid(start, next - start), style) > limit)
                break;
            end = next;
            ++k;
        }
        if (end == start) {
            // The empty first piece tells wrapText to leave its current line as it is; the word
            // then starts again with the full width. This also covers a negative firstWidth, which
            // arises when the line has no room even for the space.
            if (pieces.isEmpty() && limit < width) {
                pieces.append(QString()); // nothing fits after the current line's text
                limit = width;
                continue;
            }
            // Not even one character fits, so one is taken regardless; otherwise the loop would
            // not end. The index is valid because start lies before the last cut.
            end = cuts[static_cast<qsizetype>(k)];
            ++k;
        }
        pieces.append(word.mid(start, end - start));
        start = end;
        limit = width;
    }
    return pieces;
}

} // namespace

QStringList wrapText(const QString& text, const TextStyle& style, double width)
{
    QStringList lines;
    QString normalised = text;
    // The pair is replaced first; otherwise a Windows line break would count as two breaks and add
    // an empty line.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const double spaceWidth = textWidth(QStringLiteral(" "), style);
    for (const QString& paragraph : normalised.split(QLatin1Char('\n'))) {
        QString line;
        double lineWidth = 0;
        // Kept apart from line.isEmpty(), because an empty first word also starts a line. Leading
        // and repeated spaces split into empty words, and this flag lets their spaces be put back:
        // "a  b" stays as it is.
        bool lineStarted = false;
        for (const QString& word : paragraph.split(QLatin1Char(' '))) {
            const double wordWidth = textWidth(word, style);
            // With width 30, a space of 1 and words of 12, 12 and 10, the first two join at 25;
            // the third would make 36, so it opens a new line.
            const double joined = lineStarted ? lineWidth + spaceWidth + wordWidth : wordWidth;
            if (joined <= width) {
                line += lineStarted ? QLatin1Char(' ') + word : word;
                lineWidth = joined;
                lineStarted = true;
                continue;
            }
            // The line has been started here, since otherwise joined would equal wordWidth and
            // have fitted. The space at the break is dropped.
            if (wordWidth <= width) {
                lines.append(line);
                line = word;
                lineWidth = wordWidth;
                lineStarted = true;
                continue;
            }
            // A word wider than the whole line: fill the current line, then break at each overflow.
            const double room = lineStarted ? width - lineWidth - spaceWidth : width;
            // With width 50, a line of 20 and a space of 1, the room is 29. A word of ten
            // characters, each 10 wide, splits into 2, 5 and 3 characters: the first piece ends
            // the current line, the second fills one, and the third stays open for the words that
            // follow.
            const QStringList pieces = breakWord(word, room, width, style);
            for (qsizetype i = 0; i < pieces.size(); ++i) {
                if (i == 0) {
                    if (pieces[0].isEmpty())
                        continue;
                    line += lineStarted ? QLatin1Char(' ') + pieces[0] : pieces[0];
                    lineStarted = true;
                    continue;
                }
                if (lineStarted)
                    lines.append(line);
                line = pieces[i];
                lineStarted = true;
            }
            // The open line now holds the last piece, so its width is measured anew before the
            // next word is tried.
            lineWidth = textWidth(line, style);
        }
        // Runs for each paragraph, even an empty one, so blank lines in the input are kept.
        lines.append(line);
    }
    return lines;
}

QString truncateText(const QString& text, const TextStyle& style, double width)
{
    if (textWidth(text, style) <= width)
        return text;
    const QList<qsizetype> cuts = graphemeBoundaries(text);
    // Goes from the longest head down, so the first that fits is the longest. It starts at the
    // second-last cut, as the full text is known not to fit, and stops before 0, so the dots are
    // not returned alone: "Hello" tries "Hell..." down to "H...", then gives "".
    for (qsizetype i = cuts.size() - 2; i > 0; --i) {
        const QString candidate = text.left(cuts[i]) + QStringLiteral("...");
        if (textWidth(candidate, style) <= width)
            return candidate;
    }
    return {};
}

} // namespace qv::pdf
