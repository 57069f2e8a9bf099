// Start-up to the first painted window, and resident memory once idle, of the desktop program and
// of a bare Qt window (bare_window.cpp), run side by side: each repeat alternates the two programs
// RUNS times and takes each one's median; the ratios of the repeats' medians are then summarised.
// Start is the moment before the process is spawned, so loading and linking the libraries counts.
// The program runs in local mode (its own service starts after the first paint, as for a user
// without a service address); a third program, the client given a service address that nothing
// answers, shows what the window costs without that service.
// Usage: bench_startup [RUNS [REPEATS]]   (defaults 15 and 3; needs a display: run under xvfb-run)
#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QThread>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

long long monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

struct Sample {
    double paintMs = -1; // spawn to first paint
    double mainMs = -1; // main() to first paint, as the program itself reports it
    double rssMb = -1;
    int objects = 0; // shared objects mapped once idle
};

// Shared objects mapped by a running process.
int mappedObjects(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return 0;
    QSet<QByteArray> files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int at = line.indexOf('/');
        if (at > 0 && line.contains(".so"))
            files.insert(line.mid(at));
    }
    return int(files.size());
}

bool runOnce(const QString& program, const QStringList& args, Sample* out, QTextStream& log)
{
    QTemporaryDir data;
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QStringList all = args;
    if (args.contains(QStringLiteral("--data-dir")))
        all.replace(all.indexOf(QStringLiteral("--data-dir")) + 1, data.path());
    const long long spawned = monotonicNs();
    p.start(program, all);
    QByteArray output;
    bool counted = false;
    while (p.state() != QProcess::NotRunning || p.bytesAvailable()) {
        p.waitForReadyRead(100);
        output += p.readAllStandardOutput();
        // Counted while idle: after the first paint, before the memory figure and exit.
        if (!counted && output.contains("first-paint-ms ")) {
            counted = true;
            QThread::msleep(1000);
            out->objects = mappedObjects(p.processId());
        }
        if (monotonicNs() - spawned > 30'000'000'000LL) {
            log << program << " timed out\n";
            p.kill();
            p.waitForFinished();
            return false;
        }
    }
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith("first-paint-clock-ns "))
            out->paintMs = (line.mid(21).toLongLong() - spawned) / 1e6;
        else if (line.startsWith("first-paint-ms "))
            out->mainMs = line.mid(15).toDouble();
        else if (line.startsWith("idle-rss-kb "))
            out->rssMb = line.mid(12).toLong() / 1024.0;
    }
    return out->paintMs > 0 && out->rssMb > 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Medians {
    double paint = 0, main = 0, rss = 0, objects = 0;
};

Medians medians(const std::vector<Sample>& s)
{
    std::vector<double> paint, main, rss, objects;
    for (const Sample& x : s) {
        paint.push_back(x.paintMs);
        main.push_back(x.mainMs);
        rss.push_back(x.rssMb);
        objects.push_back(x.objects);
    }
    return {median(paint), median(main), median(rss), median(objects)};
}

QString spread(std::vector<double> v, int decimals)
{
    std::sort(v.begin(), v.end());
    return QStringLiteral("median %1 (%2 to %3)").arg(median(v), 0, 'f', decimals).arg(v.front(), 0, 'f', decimals).arg(v.back(), 0, 'f', decimals);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    const int repeats = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    QTextStream out(stdout);
    const QString client = QStringLiteral(QUORVIX_CLIENT_BINARY);
    const QString bare = QStringLiteral(QUORVIX_BARE_WINDOW_BINARY);
    const QStringList clientArgs{QStringLiteral("--bench-startup"), QStringLiteral("--data-dir"), QString()};
    // Port 9 (discard): refused at once on 127.0.0.1.
    const QStringList remoteArgs{QStringLiteral("--bench-startup"), QStringLiteral("--service"), QStringLiteral("http://127.0.0.1:9")};

    std::vector<double> paintRatio, rssRatio, clientPaint, barePaint, clientRss, bareRss, remotePaint, remoteRss;
    for (int r = 0; r < repeats; ++r) {
        std::vector<Sample> c, b, x;
        for (int i = 0; i < runs; ++i) {
            Sample sc, sb, sx;
            if (!runOnce(client, clientArgs, &sc, out) || !runOnce(bare, {}, &sb, out) || !runOnce(client, remoteArgs, &sx, out)) {
                out << "no measurements (is a display available?)\n";
                return 1;
            }
            c.push_back(sc);
            b.push_back(sb);
            x.push_back(sx);
        }
        const Medians mc = medians(c), mb = medians(b), mx = medians(x);
        out << QStringLiteral("repeat %1: first paint %2 vs %3 ms (%4x; from main() %5 vs %6 ms), idle RSS %7 vs %8 MB (%9x), "
                              "shared objects %10 vs %11\n")
                   .arg(r + 1)
                   .arg(mc.paint, 0, 'f', 1).arg(mb.paint, 0, 'f', 1).arg(mc.paint / mb.paint, 0, 'f', 2)
                   .arg(mc.main, 0, 'f', 0).arg(mb.main, 0, 'f', 0)
                   .arg(mc.rss, 0, 'f', 1).arg(mb.rss, 0, 'f', 1).arg(mc.rss / mb.rss, 0, 'f', 2)
                   .arg(mc.objects).arg(mb.objects)
            << QStringLiteral("          without its own service: first paint %1 ms (%2x), idle RSS %3 MB (%4x), shared objects %5\n")
                   .arg(mx.paint, 0, 'f', 1).arg(mx.paint / mb.paint, 0, 'f', 2)
                   .arg(mx.rss, 0, 'f', 1).arg(mx.rss / mb.rss, 0, 'f', 2).arg(mx.objects);
        out.flush();
        paintRatio.push_back(mc.paint / mb.paint);
        rssRatio.push_back(mc.rss / mb.rss);
        clientPaint.push_back(mc.paint);
        barePaint.push_back(mb.paint);
        clientRss.push_back(mc.rss);
        bareRss.push_back(mb.rss);
        remotePaint.push_back(mx.paint);
        remoteRss.push_back(mx.rss);
    }
    out << "over " << repeats << " repeats of " << runs << " runs each (medians of the repeats' medians, range):\n"
        << "  first paint: client " << spread(clientPaint, 1) << " ms, bare window " << spread(barePaint, 1) << " ms\n"
        << "  ratio " << spread(paintRatio, 2) << "x (target <= 1.2x)\n"
        << "  idle RSS: client " << spread(clientRss, 1) << " MB (target <= 50 MB), bare window " << spread(bareRss, 1) << " MB\n"
        << "  ratio " << spread(rssRatio, 2) << "x (target <= 1.5x)\n"
        << "  without its own service: first paint " << spread(remotePaint, 1) << " ms, idle RSS " << spread(remoteRss, 1) << " MB\n";
    return 0;
}
