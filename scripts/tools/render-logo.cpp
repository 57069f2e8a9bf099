// Draws the brand logo (1254 x 1254, 8-bit RGB) from the icon and the Montserrat wordmark.
// Build: g++ -std=c++20 -fPIC render-logo.cpp $(pkg-config --cflags --libs Qt6Gui Qt6Svg) -o render-logo
// Run:   QT_QPA_PLATFORM=offscreen ./render-logo favicon.svg Montserrat_800ExtraBold.ttf out.png
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const int id = QFontDatabase::addApplicationFont(QString::fromLocal8Bit(argv[2]));
    const QString family = id >= 0 ? QFontDatabase::applicationFontFamilies(id).value(0) : QStringLiteral("Sans");
    QImage img(1254, 1254, QImage::Format_RGB888);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    svg.render(&p, QRectF(237, 120, 780, 780));
    QFont f(family);
    f.setPixelSize(200);
    f.setWeight(QFont::ExtraBold);
    f.setLetterSpacing(QFont::PercentageSpacing, 98);
    p.setFont(f);
    p.setPen(QColor(0x11, 0x18, 0x27));
    p.drawText(QRectF(0, 910, 1254, 260), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Quorvix"));
    p.end();
    return img.save(QString::fromLocal8Bit(argv[3]), "PNG") ? 0 : 1;
}
