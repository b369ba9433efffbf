// The command line against its floors, measured side by side in one run, rounds
// interleaved: --batch of 100 000 rows against a bare program writing the same files with
// temporary file + rename and one sync at the end, and --print against a bare Qt Core
// program that prints the same bytes. Prints a table of medians and ratios.
//
// Usage: bench_cli [ROWS] [PRINT_RUNS]

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QByteArray Link(int row)
{
    return "http://track.partnerhub.example/click/aff-20417/garden-tools/item-" + QByteArray::number(row)
           + "?sub=spring&utm_source=newsletter";
}

// Runs a program to its end; the wall time in milliseconds, or -1 when it failed.
double Timed(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return -1;
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int printRuns = argc > 2 ? std::atoi(argv[2]) : 30;
    const QString brevasto = QStringLiteral(BREVASTO_PROGRAM);
    const QString floorPrint = QStringLiteral(BENCH_PRINT_FLOOR);

    const QString floorBatch = QStringLiteral(BENCH_BATCH_FLOOR);

    QTemporaryDir work;
    QByteArray csv = "name,link\n";
    for (int row = 0; row < rows; ++row)
        csv += "page-" + QByteArray::number(row) + ',' + Link(row) + '\n';
    QFile file(work.filePath(QStringLiteral("links.csv")));
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size())
        return 1;
    file.close();

    std::vector<double> batch, batchFloor;
    for (int round = 0; round < 3; ++round) {
        const QString out = work.filePath(QStringLiteral("out-%1").arg(round));
        const QString floorOut = work.filePath(QStringLiteral("floor-%1").arg(round));
        // Each starts from a synced disk, and they take turns going first, so neither pays
        // for what the other left to write back.
        const auto mine = [&] {
            ::sync();
            batch.push_back(
                Timed(brevasto, {QStringLiteral("--batch"), file.fileName(), QStringLiteral("--out"), out}));
        };
        const auto floor = [&] {
            ::sync();
            batchFloor.push_back(Timed(floorBatch, {file.fileName(), floorOut}));
        };
        if (round % 2 == 0) {
            mine();
            floor();
        } else {
            floor();
            mine();
        }
        QDir(out).removeRecursively();
        QDir(floorOut).removeRecursively();
    }

    const QString link = QString::fromLatin1(Link(1));
    std::vector<double> print, printFloor;
    for (int run = 0; run < printRuns; ++run) {
        print.push_back(Timed(brevasto, {QStringLiteral("--print"), link}));
        printFloor.push_back(Timed(floorPrint, {link}));
    }

    std::printf("| what | Brevasto | floor | ratio |\n|---|---|---|---|\n");
    std::printf("| --batch, %d rows (median of 3) | %.0f ms | %.0f ms | %.2f |\n", rows, Median(batch),
                Median(batchFloor), Median(batch) / Median(batchFloor));
    std::printf("| --print (median of %d) | %.1f ms | %.1f ms | %.2f |\n", printRuns, Median(print),
                Median(printFloor), Median(print) / Median(printFloor));
    return 0;
}
