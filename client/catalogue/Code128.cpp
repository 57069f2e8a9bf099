/*
 * Turns a code into an SVG barcode in three steps: code128Svg rejects input that cannot be drawn,
 * encodeModules has ZXing produce one flag a module, and drawSvg turns runs of dark flags into
 * rectangles with the readable text below. All sizes come from Code128Style, and a failure at any
 * step comes out as an empty optional.
 */
#include "catalogue/Code128.h"

#include <BarcodeFormat.h>
#include <BitMatrix.h>
#include <MultiFormatWriter.h>

#include <QXmlStreamWriter>

#include <exception>
#include <string>

namespace qv::catalogue {
namespace {

// toStdString yields UTF-8, in which a character above 0x7F becomes several bytes; refusing those
// keeps one byte to a character for the encoder.
bool isAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > 0x7F)
            return false;
    return true;
}

// The bar pattern, one flag a module, from a margin-free one-row rendering.
std::optional<std::vector<bool>> encodeModules(const QString& code)
{
    try {
        // A requested width of 0 lets the writer use the symbol's natural width, one matrix column
        // a module, and a height of 1 suffices because all rows of a linear code are alike.
        const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::Code128)
                                            .setMargin(0)
                                            .encode(code.toStdString(), 0, 1);
        std::vector<bool> modules(static_cast<size_t>(matrix.width()));
        for (int x = 0; x < matrix.width(); ++x)
            modules[static_cast<size_t>(x)] = matrix.get(x, 0);
        if (modules.empty())
            return std::nullopt;
        return modules;
    } catch (const std::exception&) {
        // An encoder exception becomes the same empty result as a symbol without modules, so
        // callers have one failure to handle.
        return std::nullopt;
    }
}

// The human-readable line: control characters cannot stand in XML text.
QString printableText(const QString& code)
{
    QString text;
    for (const QChar c : code)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            text.append(c);
    return text;
}

QByteArray drawSvg(const std::vector<bool>& modules, const QString& code, int width)
{
    using S = Code128Style;
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartElement(QStringLiteral("svg"));
    xml.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));
    xml.writeAttribute(QStringLiteral("width"), QString::number(width));
    xml.writeAttribute(QStringLiteral("height"), QString::number(S::height));
    xml.writeAttribute(QStringLiteral("viewBox"), QStringLiteral("0 0 %1 %2").arg(width).arg(S::height));
    xml.writeEmptyElement(QStringLiteral("rect"));
    xml.writeAttribute(QStringLiteral("width"), QString::number(width));
    xml.writeAttribute(QStringLiteral("height"), QString::number(S::height));
    xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("#ffffff"));
    for (size_t i = 0; i < modules.size();) {
        if (!modules[i]) {
            ++i;
            continue;
        }
        // Joins neighbouring dark modules into one rectangle, so no seam can show inside a bar.
        // Flags 1,1,0,1 give a bar at x = 6 that is 4 wide and one at x = 12 that is 2 wide.
        size_t end = i;
        while (end < modules.size() && modules[end])
            ++end;
        xml.writeEmptyElement(QStringLiteral("rect"));
        xml.writeAttribute(QStringLiteral("x"), QString::number(S::margin + S::moduleWidth * int(i)));
        xml.writeAttribute(QStringLiteral("y"), QString::number(S::margin));
        xml.writeAttribute(QStringLiteral("width"), QString::number(S::moduleWidth * int(end - i)));
        xml.writeAttribute(QStringLiteral("height"), QString::number(S::barHeight));
        xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("#000000"));
        i = end;
    }
    xml.writeStartElement(QStringLiteral("text"));
    xml.writeAttribute(QStringLiteral("x"), QString::number(width / 2.0));
    // In SVG, y is the text's baseline: 6 + 60 + 2 + 14 = 82, which leaves the 6-pixel margin
    // below it in a height of 88.
    xml.writeAttribute(QStringLiteral("y"), QString::number(S::margin + S::barHeight + S::textGap + S::textSize));
    xml.writeAttribute(QStringLiteral("text-anchor"), QStringLiteral("middle"));
    xml.writeAttribute(QStringLiteral("font-family"), QStringLiteral("monospace"));
    xml.writeAttribute(QStringLiteral("font-size"), QString::number(S::textSize));
    xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("#000000"));
    // writeCharacters escapes characters such as "&" and "<". The bars still carry the control
    // characters that this line leaves out.
    xml.writeCharacters(printableText(code));
    xml.writeEndElement();
    xml.writeEndElement();
    return out;
}

} // namespace

std::optional<BarcodePicture> code128Svg(const QString& code)
{
    if (code.isEmpty() || !isAscii(code))
        return std::nullopt;
    const auto modules = encodeModules(code);
    if (!modules)
        return std::nullopt;
    BarcodePicture picture;
    picture.modules = int(modules->size());
    // The code "A" takes 46 modules (start, data and check at 11 each, stop at 13), so the picture
    // is 2 * 46 + 2 * 6 = 104 pixels wide.
    picture.width = Code128Style::moduleWidth * picture.modules + 2 * Code128Style::margin;
    picture.height = Code128Style::height;
    picture.svg = drawSvg(*modules, code, picture.width);
    return picture;
}

} // namespace qv::catalogue
