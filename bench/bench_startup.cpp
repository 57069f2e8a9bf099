// Start-up to the first painted window, and resident memory once idle, over repeated runs.
// Usage: bench_startup [RUNS]   (needs a display: run under xvfb-run, or QT_QPA_PLATFORM=offscreen)
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

int main(int argc, char** argv)
{
    // No GUI application is needed here: the window belongs to the child process, and this one
    // only starts it and reads its output.
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    std::vector<long> paint, rss;
    QTextStream out(stdout);
    for (int i = 0; i < runs; ++i) {
        // A new, empty data directory for each run, so no run profits from files an earlier one
        // left behind.
        QTemporaryDir data;
        QProcess p;
        p.start(QStringLiteral(QUORVIX_CLIENT_BINARY),
                {QStringLiteral("--bench-startup"), QStringLiteral("--data-dir"), data.path()});
        // The child has to end by itself within 30 s. On a timeout the whole benchmark stops, and
        // the destructor of `p` kills the child.
        if (!p.waitForFinished(30000)) {
            out << "run " << i << " timed out\n";
            return 1;
        }
        // The prefixes include the trailing space and are 15 and 12 characters long, so
        // "first-paint-ms 182" leaves "182". Other output is ignored.
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            if (line.startsWith("first-paint-ms "))
                paint.push_back(line.mid(15).toLong());
            else if (line.startsWith("idle-rss-kb "))
                rss.push_back(line.mid(12).toLong());
        }
    }
    // Guards the median, minimum and maximum below, which need at least one value.
    if (paint.empty() || rss.empty()) {
        out << "no measurements (is a display available?)\n";
        return 1;
    }
    // Takes its vector by value, so sorting leaves the caller's order alone. Of 15 values it
    // returns index 7, the eighth smallest.
    auto median = [](std::vector<long> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    // The targets are printed for the reader only; missing one doesn't change the exit code. 61440
    // kB of resident memory shows as 60 MB.
    out << "runs: " << paint.size() << "\n"
        << "first paint: median " << median(paint) << " ms, min " << *std::min_element(paint.begin(), paint.end())
        << " ms, max " << *std::max_element(paint.begin(), paint.end()) << " ms (target <= 250 ms)\n"
        << "idle RSS: median " << median(rss) / 1024.0 << " MB (target <= 60 MB)\n";
    return 0;
}
