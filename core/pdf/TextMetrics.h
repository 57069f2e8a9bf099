#pragma once
#include <QString>
#include <QStringList>

// Text measurement for billing document PDFs, in millimetres. Latin-1 (and the Windows-1252
// punctuation) is measured with the exact Helvetica widths, so wrapping and truncation are the same
// on every machine; other text is measured with the font that draws it.
namespace qv::pdf {

struct TextStyle {
    bool bold = false;
    double size = 10; // points
};

double textWidth(const QString& text, const TextStyle& style);

// Distance between the baselines of a wrapped block: 1.15 times the font size.
double lineHeight(double sizePt);

// Explicit line breaks start new lines; words (separated by single spaces) are added while the line
// stays within `width`; a word wider than `width` is broken where it would overflow. "" gives [""].
QStringList wrapText(const QString& text, const TextStyle& style, double width);

// The text when it fits, else the longest head of it followed by "..." that fits, else "".
QString truncateText(const QString& text, const TextStyle& style, double width);

} // namespace qv::pdf
