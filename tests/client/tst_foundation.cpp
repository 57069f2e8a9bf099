/*
 * Checks the parts of the client that other screens build on: built-in assets, the logo at several
 * pixel densities, stored fonts, the main window and its placement, the external link rule and the
 * command line switches. The tests share no state, so they can run in any order or alone. Two of
 * them are table driven, with a `_data` slot filling rows that its partner fetches one at a time.
 * Most call the client code in this process, while the command line test starts the built program
 * as a child process.
 */
#include "assets/AssetStore.h"
#include "common/Branding.h"
#include "app/ExternalLinks.h"
#include "app/MainWindow.h"

#include "support/Screens.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QImage>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTest>

using namespace qv;

class TestFoundation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void assetStore();
    void missingAssetFails();
    void brandLogoSizes_data();
    void brandLogoSizes();
    void storedFonts();
    void mainWindow();
    void externalLinks_data();
    void externalLinks();
    void commandLine();
};

void TestFoundation::assetStore()
{
    // The logo is reachable under a plain name and under a name carrying eight lowercase hex
    // digits, and both must give the same bytes.
    const QByteArray logo = assets::load(QStringLiteral("/quorvix-logo.png"));
    QVERIFY(QRegularExpression(QStringLiteral("^/assets/logo_quorvix\\.[0-9a-f]{8}\\.png$")).match(assets::logoPath()).hasMatch());
    QCOMPARE(assets::load(assets::logoPath()), logo);
    const QImage img = QImage::fromData(logo, "PNG");
    QCOMPARE(img.size(), QSize(1254, 1254));
    QVERIFY(!img.hasAlphaChannel());
    // These offsets follow from the PNG layout: 8 signature bytes, 4 of chunk length, 4 of chunk
    // type, then 4 each for width and height make 24. Bit depth is therefore byte 24 and colour
    // type byte 25.
    QCOMPARE(logo.mid(25, 1), QByteArray("\x02", 1)); // PNG colour type 2: 8-bit RGB
    QCOMPARE(logo.mid(24, 1), QByteArray("\x08", 1));

    QSvgRenderer icon(assets::load(QStringLiteral("/favicon.svg")));
    QVERIFY(icon.isValid());
    QCOMPARE(icon.viewBoxF(), QRectF(0, 0, 64, 64));
    QVERIFY(assets::load(QStringLiteral("/assets/style.css")).contains("QPushButton"));
}

void TestFoundation::missingAssetFails()
{
    QVERIFY(!assets::find(QStringLiteral("/nope.png")).has_value());
    // The real file ends in lowercase `.png`, so this pins lookups as case-sensitive.
    QVERIFY(!assets::contains(QStringLiteral("/quorvix-logo.PNG")));
    QVERIFY_THROWS_EXCEPTION(assets::AssetNotFound, assets::load(QStringLiteral("/missing")));
}

// Shipped sizes and sizes between them, at 1x and on high-density screens.
void TestFoundation::brandLogoSizes_data()
{
    // Column names and types must match the QFETCH calls in brandLogoSizes(), and so must the
    // values streamed in: a ratio written as `1` would be an int and not fit the qreal column.
    QTest::addColumn<int>("height");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("112 at 1x") << 112 << 1.0;
    QTest::newRow("112 at 1.25x") << 112 << 1.25;
    QTest::newRow("112 at 2x") << 112 << 2.0;
    QTest::newRow("256 at 1x") << 256 << 1.0;
    QTest::newRow("256 at 3x, past the largest") << 256 << 3.0;
}

void TestFoundation::brandLogoSizes()
{
    QFETCH(int, height);
    QFETCH(qreal, ratio);
    const QPixmap logo = brandLogo(height, ratio);
    // For example, 112 at 1.25 gives 140 pixels and 256 at 3 gives 768, still below the 1254 of
    // the source, so the expected picture is scaled down in all rows.
    const int px = qRound(height * ratio);
    QCOMPARE(logo.size(), QSize(px, px));
    QCOMPARE(logo.devicePixelRatio(), ratio);
    // The picture of the original scaled to that size, within rounding.
    const QImage expected = QImage::fromData(assets::load(QStringLiteral("/quorvix-logo.png")), "PNG")
                                .scaled(px, px, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGB32);
    const QImage got = logo.toImage().convertToFormat(QImage::Format_RGB32);
    qint64 difference = 0;
    for (int y = 0; y < px; ++y) {
        for (int x = 0; x < px; ++x) {
            const QRgb a = expected.pixel(x, y), b = got.pixel(x, y);
            difference += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
        }
    }
    // The mean error per colour channel: at 112 pixels there are 3 × 112 × 112 = 37,632 samples,
    // so the summed difference must stay below 150,528. A mean tolerates small resampling
    // differences that an exact comparison would reject.
    const double perChannel = double(difference) / (3.0 * px * px);
    QVERIFY2(perChannel < 4, qPrintable(QString::number(perChannel)));
}

// The interface fonts are kept uncompressed and handed out without a copy; what comes out is a
// whole TrueType file, with the letters and signs the screens show.
void TestFoundation::storedFonts()
{
    const QStringList fonts = assets::paths().filter(QStringLiteral("/assets/fonts/Montserrat_"));
    // Without this skip the loop below would have nothing to run on and the test would pass
    // unproven.
    if (fonts.isEmpty())
        QSKIP("built without Montserrat");
    const QString shown = QStringLiteral("AZaz09 €₹—–…•·→←×−ÄéñŁőș");
    for (const QString& path : fonts) {
        const QByteArray a = assets::load(path);
        // The explicit length is needed because the signature starts with a zero byte, which would
        // otherwise end the literal at once.
        QCOMPARE(a.left(4), QByteArray("\x00\x01\x00\x00", 4));
        QCOMPARE(a.constData(), assets::load(path).constData()); // the same bytes in place
        const QRawFont font(a, 14);
        QVERIFY(font.isValid());
        QCOMPARE(font.familyName(), QStringLiteral("Montserrat"));
        // Going by QChar works because all these signs fit in one UTF-16 unit; one that needs a
        // surrogate pair would be tested as two halves.
        for (const QChar c : shown)
            QVERIFY2(font.supportsCharacter(c), qPrintable(path + QLatin1Char(' ') + c));
    }
}

void TestFoundation::mainWindow()
{
    MainWindow w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Quorvix - Simple Billing and Invoice Management"));
    QCOMPARE(w.size(), QSize(1280, 800));
    QCOMPARE(w.minimumSize(), QSize(1024, 640));
    QVERIFY(!qApp->styleSheet().isEmpty());
    QVERIFY(!qApp->windowIcon().isNull());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!qv::test::grabToPng(&w, QStringLiteral("main-window")).isEmpty());

    // Within the screen's free area: the preferred size where it fits, else maximised with a
    // minimum the screen can hold.
    struct Case {
        QRect available;
        QRect geometry;
        QSize minimum;
        bool maximized;
    };
    // On 1920 × 1040 the window is centred: (1920 − 1280) / 2 = 320 and (1040 − 800) / 2 = 120.
    // The third case keeps the 27 pixel offset at the top and lowers the minimum height from 640
    // to 613. The last shows that an area of exactly the preferred size counts as maximised.
    const Case cases[] = {
        {{0, 0, 1920, 1040}, {320, 120, 1280, 800}, {1024, 640}, false},
        {{0, 0, 1366, 728}, {0, 0, 1366, 728}, {1024, 640}, true},
        {{0, 27, 1024, 613}, {0, 27, 1024, 613}, {1024, 613}, true},
        {{0, 0, 1280, 800}, {0, 0, 1280, 800}, {1024, 640}, true},
    };
    for (const Case& c : cases) {
        const MainWindow::Placement place = MainWindow::placementFor(c.available);
        QCOMPARE(place.geometry, c.geometry);
        QCOMPARE(place.minimum, c.minimum);
        QCOMPARE(place.maximized, c.maximized);
    }
}

void TestFoundation::externalLinks_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("external");
    QTest::newRow("https") << "https://example.com/x" << true;
    QTest::newRow("http") << "http://example.com" << true;
    QTest::newRow("mailto") << "mailto:a@b.in" << true;
    QTest::newRow("tel") << "tel:+919876543210" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    // An allowed scheme is not enough for a web address, which also needs a host, although the
    // mailto and tel rows pass without one.
    QTest::newRow("no host") << "https://" << false;
}

void TestFoundation::externalLinks()
{
    QFETCH(QString, url);
    QFETCH(bool, external);
    QCOMPARE(isExternalLink(QUrl(url)), external);
}

void TestFoundation::commandLine()
{
    QProcess p;
    p.start(QStringLiteral(QUORVIX_CLIENT_BINARY), {QStringLiteral("--version")});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("Quorvix 1.0.1"));

    // The same QProcess can be started again because waitForFinished() has seen the first run end.
    p.start(QStringLiteral(QUORVIX_CLIENT_BINARY), {QStringLiteral("--help")});
    QVERIFY(p.waitForFinished(10000));
    const QString help = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY(help.contains(QStringLiteral("--service")));
    QVERIFY(help.contains(QStringLiteral("--version")));
}

// Written out instead of using QTEST_MAIN so that the interface resources are applied before the
// first test runs. The result of qExec becomes the exit code, non-zero when a test fails.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qv::applyInterfaceResources(app);
    TestFoundation t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_foundation.moc"
