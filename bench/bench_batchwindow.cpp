// The batch window on the platform it is given (for instance Xvfb or offscreen), on CSV
// files of 100 000 and 1 000 000 rows: the time from opening the window to its first rows
// painted, to every row read and checked, and to every row checked again after a choice
// changes; and the process's peak memory. Side by side with the floor, in the same run: a
// bare program that shows an empty QTableView and reads the same file with the same CSV
// reader, checking nothing. Each measure runs in a process of its own, so that each peak
// is its own; times are medians of RUNS.
//
// Usage: bench_batchwindow [RUNS]

#include "BatchWindow.h"
#include "Csv.h"

#include "PeakMemory.h"
#include <QApplication>

#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// Runs the event loop until `done`, at most a few minutes.
template <typename Done> bool Until(Done done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 300000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// `repeated`: each name given twice, so that half the rows are refused, each with a
// reason of its own ("the same name as line N").
void WriteRows(const QString &path, int rows, bool repeated = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write("name,link,status\n");
    QByteArray chunk;
    for (int i = 0; i < rows; ++i) {
        chunk += "offer-" + QByteArray::number(repeated ? i / 2 : i) + ",https://shop.example/item/"
                 + QByteArray::number(i * 7919) + "?tag=aff-21&utm_source=news,301\n";
        if (chunk.size() > (1 << 20))
            file.write(std::exchange(chunk, {}));
    }
    file.write(chunk);
}

// One measure in this process: prints "first read recheck peak" (ms, ms, ms, MB).
int Measure(const QString &what, const QString &path)
{
    if (what == QStringLiteral("floor")) {
        QElapsedTimer clock;
        clock.start();
        QStandardItemModel model(0, 6);
        QTableView view;
        view.setModel(&model);
        view.resize(1000, 600);
        view.show();
        QCoreApplication::processEvents();
        const double shown = double(clock.nsecsElapsed()) / 1e6;
        brevasto::CsvFile file(path, {"name", "link"});
        qint64 records = 0;
        if (file.open())
            for (brevasto::CsvRecord record; file.next(record);)
                ++records;
        const double read = double(clock.nsecsElapsed()) / 1e6;
        std::printf("%.1f %.1f %.1f %.1f %lld\n", shown, read, read - shown, PeakMb(), records);
        return 0;
    }
    QElapsedTimer clock;
    clock.start();
    auto *window = new BatchWindow(path);
    window->show();
    double first = -1;
    // The first rows are on the screen once the table painted with them.
    if (!Until([&] { return window->rows()->rowCount() > 0; }))
        return 1;
    window->table->viewport()->repaint();
    first = double(clock.nsecsElapsed()) / 1e6;
    if (!Until([&] { return window->settled(); }))
        return 1;
    const double read = double(clock.nsecsElapsed()) / 1e6;
    double recheck = -1;
    if (what == QStringLiteral("recheck")) {
        clock.restart();
        window->statusCombo->setCurrentIndex(2); // 302 in place of the default
        if (!Until([&] { return window->settled(); }))
            return 1;
        recheck = double(clock.nsecsElapsed()) / 1e6;
    }
    std::printf("%.1f %.1f %.1f %.1f %lld\n", first, read, recheck, PeakMb(),
                qlonglong(window->rows()->rows()));
    delete window;
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments[1] == QStringLiteral("--one"))
        return Measure(arguments[2], arguments[3]);
    const int runs = arguments.size() > 1 ? std::max(1, arguments[1].toInt()) : 3;

    QTemporaryDir folder;
    struct Size
    {
        int rows;
        QString path;
        bool repeated = false;
    };
    std::vector<Size> sizes{{100000, folder.filePath(QStringLiteral("100k.csv"))},
                            {1000000, folder.filePath(QStringLiteral("1m.csv"))},
                            {1000000, folder.filePath(QStringLiteral("1m-repeated.csv")), true}};
    for (const Size &size : sizes)
        WriteRows(size.path, size.rows, size.repeated);

    const auto measure = [&](const QString &what, const QString &path, std::vector<double> &first,
                             std::vector<double> &read, std::vector<double> &recheck, double &peak) {
        QProcess one;
        one.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), what, path});
        if (!one.waitForFinished(600000) || one.exitCode() != 0)
            return false;
        const QList<QByteArray> values = one.readAllStandardOutput().trimmed().split(' ');
        if (values.size() < 4)
            return false;
        first.push_back(values[0].toDouble());
        read.push_back(values[1].toDouble());
        recheck.push_back(values[2].toDouble());
        peak = std::max(peak, values[3].toDouble());
        return true;
    };

    std::printf("| rows | measure | batch window | floor | ratio |\n|---|---|---|---|---|\n");
    for (const Size &size : sizes) {
        std::vector<double> first, read, recheck, floorShown, floorRead, floorUnused;
        double peak = 0, floorPeak = 0;
        for (int run = 0; run < runs; ++run) {
            if (!measure(size.rows == 100000 ? QStringLiteral("recheck") : QStringLiteral("open"), size.path,
                         first, read, recheck, peak)
                || !measure(QStringLiteral("floor"), size.path, floorShown, floorRead, floorUnused,
                            floorPeak)) {
                std::fprintf(stderr, "a measure failed\n");
                return 1;
            }
        }
        const double floorReading = Median(floorUnused);
        const QByteArray label = QByteArray::number(size.rows) + (size.repeated ? " (each name twice)" : "");
        std::printf("| %s | first rows painted | %.0f ms | %.0f ms (empty table shown) | %.2f |\n",
                    label.constData(), Median(first), Median(floorShown), Median(first) / Median(floorShown));
        std::printf("| %s | every row read and checked | %.0f ms | %.0f ms (file read) | %.2f |\n",
                    label.constData(), Median(read), Median(floorRead), Median(read) / Median(floorRead));
        if (size.rows == 100000)
            std::printf(
                "| %s | every row checked again after a choice | %.0f ms | %.0f ms (file read) | %.2f |\n",
                label.constData(), Median(recheck), floorReading, Median(recheck) / floorReading);
        std::printf("| %s | peak memory | %.0f MB | %.0f MB | %.2f |\n", label.constData(), peak, floorPeak,
                    peak / floorPeak);
        std::fflush(stdout);
    }
    return 0;
}
