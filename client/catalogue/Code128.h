#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace qv::catalogue {

// Label barcode sizes in screen pixels.
struct Code128Style {
    static constexpr int moduleWidth = 2; // narrowest bar
    static constexpr int barHeight = 60;
    static constexpr int textSize = 14; // monospace, centred under the bars
    static constexpr int textGap = 2;   // between bars and text
    static constexpr int margin = 6;    // quiet margin on every side
    static constexpr int height = barHeight + textSize + textGap + 2 * margin; // 88
};

// A drawn barcode: an SVG document and its size in pixels.
struct BarcodePicture {
    QByteArray svg;
    int width = 0;
    int height = 0;
    int modules = 0; // modules of the symbol, quiet zones excluded
};

// Code 128 (code sets chosen by the encoder) of `code` as an SVG picture: black bars on white, the code
// in monospace under them. Width is 2 px a module plus the margins; height 88. Empty when the code is
// empty or holds a character outside 7-bit ASCII (the label then shows "Could not render this barcode
// value." for a non-empty code).
std::optional<BarcodePicture> code128Svg(const QString& code);

} // namespace qv::catalogue
