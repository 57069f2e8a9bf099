// Build-time tool: writes smooth-scaled copies of a picture, so the programs never decode and
// scale the large original to show a small one.
// Usage: qv-imagesizes SOURCE OUTPUT-PREFIX SIZE...   writes OUTPUT-PREFIX-<SIZE>.png (SIZE px square box)
#include <QImage>
#include <QSaveFile>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: qv-imagesizes SOURCE OUTPUT-PREFIX SIZE...\n");
        return 2;
    }
    const QImage source(QString::fromLocal8Bit(argv[1]));
    if (source.isNull()) {
        std::fprintf(stderr, "qv-imagesizes: cannot read '%s'\n", argv[1]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const int px = std::atoi(argv[i]);
        if (px <= 0) {
            std::fprintf(stderr, "qv-imagesizes: bad size '%s'\n", argv[i]);
            return 2;
        }
        const QImage scaled = source.scaled(px, px, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QSaveFile out(QStringLiteral("%1-%2.png").arg(QString::fromLocal8Bit(argv[2])).arg(px));
        if (!out.open(QIODevice::WriteOnly) || !scaled.save(&out, "PNG", 9) || !out.commit()) {
            std::fprintf(stderr, "qv-imagesizes: cannot write size %d\n", px);
            return 1;
        }
    }
    return 0;
}
