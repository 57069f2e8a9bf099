#pragma once
#include <QFont>
#include <QString>

// Fonts of billing document PDFs. Text is drawn in Liberation Sans (Helvetica's widths), carried in
// the asset store. Characters it lacks (₹, Indian scripts) fall back, glyph run by glyph run, to the
// Noto Sans fonts of the Indian scripts: those carried in the asset store are registered the first time
// a text needs them; any other font the system offers serves after them.
namespace qv::pdf {

// Registers the fonts that `text` needs (Liberation Sans always). Needs a QGuiApplication.
void ensureFontsFor(const QString& text);

// The drawing font: kerning off, no hinting, at `sizePt` points.
QFont documentFont(bool bold, double sizePt);

// Width of `text` in ems of the drawing font, shaped, with fallback fonts.
double fallbackTextWidthEm(const QString& text, bool bold);

} // namespace qv::pdf
