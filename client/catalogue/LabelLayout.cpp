/*
 * Turns an item into the texts of its label and computes where everything goes. The text functions
 * read single fields of the JSON item. labelGeometry stacks the parts downwards and derives the
 * label's height, and layoutLabelPages needs that size to fill pages with equal labels. Nothing is
 * painted and no state is kept.
 */
#include "catalogue/LabelLayout.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>

#include "format/Format.h"
#include "format/Money.h"

namespace qv::catalogue {

QString labelCode(const QJsonObject& item)
{
    const QString barcode = qv::toText(item.value(QStringLiteral("barcode")));
    if (!barcode.isEmpty())
        return barcode.trimmed();
    const QString sku = qv::toText(item.value(QStringLiteral("sku")));
    if (!sku.isEmpty())
        return sku.trimmed();
    return (QStringLiteral("QVR") + qv::toText(item.value(QStringLiteral("id")))).trimmed();
}

bool labelCodeGenerated(const QJsonObject& item)
{
    // Tests the barcode the way labelCode does, so it is also true when the label shows the SKU.
    return qv::toText(item.value(QStringLiteral("barcode"))).isEmpty();
}

QString labelPriceText(const QJsonObject& item)
{
    const double price = qv::toNumber(item.value(QStringLiteral("sellingPrice")));
    if (price == 0 || !std::isfinite(price))
        return {};
    return QStringLiteral("₹ ") + QString::number(price, 'f', 2);
}

int labelCopies(const QString& typed)
{
    const double value = qv::readQuantity(typed).value_or(0);
    // Clamping before the cast keeps huge values within int: 2.9 gives 2, 0.5 and -3 give 1, 500
    // gives 200.
    return value == 0 ? 1 : int(std::clamp(std::trunc(value), 1.0, 200.0));
}

LabelGeometry labelGeometry(QSizeF barcodeSize, int nameLines, bool hasPrice)
{
    using M = LabelMetrics;
    const double inset = M::border + M::padding;
    const double inner = M::width - 2 * inset;
    LabelGeometry g;
    double y = inset;
    const double nameHeight = std::max(0, nameLines) * M::nameLine;
    g.name = QRectF(inset, y, inner, nameHeight);
    y += nameHeight + M::nameGap;
    // An empty size is skipped, which also keeps the division below from a zero width.
    if (!barcodeSize.isEmpty()) {
        const double scale = std::min(1.0, inner / barcodeSize.width());
        const QSizeF drawn = barcodeSize * scale;
        g.barcode = QRectF(inset + (inner - drawn.width()) / 2, y, drawn.width(), drawn.height());
        y += drawn.height();
    }
    if (hasPrice) {
        y += M::priceGap;
        g.price = QRectF(inset, y, inner, M::priceLine);
        y += M::priceLine;
    }
    // With one name line, a 364 x 100 barcode (halved to 182 x 50) and a price, the height is 103.
    g.size = QSizeF(M::width, y + inset);
    return g;
}

QList<QList<QRectF>> layoutLabelPages(QSizeF pageSize, QSizeF labelSize, int copies)
{
    using M = LabelMetrics;
    const double usableW = pageSize.width() - 2 * M::pageMargin;
    const double usableH = pageSize.height() - 2 * M::pageMargin;
    // n labels need only n - 1 gaps, hence the gap added to the usable width: 600 wide gives 588 /
    // 208, so 2. The minimum of 1 also keeps perPage from being 0.
    const int perRow = std::max(1, int(std::floor((usableW + M::gap) / (labelSize.width() + M::gap))));
    const int rowsPerPage = std::max(1, int(std::floor((usableH + M::gap) / (labelSize.height() + M::gap))));
    const int perPage = perRow * rowsPerPage;
    QList<QList<QRectF>> pages;
    for (int i = 0; i < copies; ++i) {
        const int onPage = i % perPage;
        if (onPage == 0)
            pages.append(QList<QRectF>());
        const int row = onPage / perRow;
        const int col = onPage % perRow;
        pages.last().append(QRectF(M::pageMargin + col * (labelSize.width() + M::gap),
                                   M::pageMargin + row * (labelSize.height() + M::gap), labelSize.width(),
                                   labelSize.height()));
    }
    return pages;
}

} // namespace qv::catalogue
