// The command line against its floors, measured side by side in one run, rounds
// interleaved: --batch of 100 000 rows against a bare program writing the same files with
// temporary file + rename and one sync at the end, and --print against a bare Qt Core
// program that prints the same bytes. Prints a table of medians and ratios.
//
// Usage: bench_cli [ROWS] [PRINT_RUNS]
//        bench_cli --scale [MOST_PAGES] [MOST_RULES]
//
// With --scale: --batch of 10 000 rows and ten times more up to MOST_PAGES pages (10^6)
// and MOST_RULES rules (10^7), pages and nginx rules, against the bare programs, and the
// rules against the awk one-liner a user would write instead, each with its wall time and
// peak memory (one run each, the floor and Brevasto taking turns to go first).

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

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

struct Measured
{
    double ms = -1;
    long peakKb = 0;
};

// Runs a program to its end with its output discarded: wall time and peak resident
// memory, or ms -1 when it failed.
Measured MeasuredRun(const QString &program, const QStringList &arguments)
{
    std::vector<QByteArray> words{program.toLocal8Bit()};
    for (const QString &argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    QElapsedTimer clock;
    clock.start();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Measured measured;
    if (spawned != 0)
        return measured;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return measured;
    measured.ms = clock.nsecsElapsed() / 1e6;
    measured.peakKb = usage.ru_maxrss;
    return measured;
}

QString Shown(const Measured &measured)
{
    if (measured.ms < 0)
        return QStringLiteral("failed");
    return QStringLiteral("%1 s, %2 MB")
        .arg(measured.ms / 1000, 0, 'f', 1)
        .arg(measured.peakKb / 1024.0, 0, 'f', 0);
}

int Scale(qint64 mostPages, qint64 mostRules)
{
    QTemporaryDir work;
    const QString csv = work.filePath(QStringLiteral("links.csv"));
    std::printf("| rows | what | Brevasto | floor | time ratio |\n|---|---|---|---|---|\n");
    std::fflush(stdout);
    for (qint64 rows = 10000; rows <= std::max(mostPages, mostRules); rows *= 10) {
        QFile file(csv);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write("name,link\n");
        for (qint64 row = 0; row < rows; ++row)
            file.write("page-" + QByteArray::number(row) + ',' + Link(int(row % 1000000)) + '\n');
        file.close();
        const auto compare = [&](const char *what, const QString &floorProgram, const QStringList &extra,
                                 const QStringList &floorFirst = {}) {
            const QString out = work.filePath(QStringLiteral("out"));
            const QString floorOut = work.filePath(QStringLiteral("floor"));
            Measured mine, floor;
            const auto runMine = [&] {
                ::sync();
                mine = MeasuredRun(QStringLiteral(BREVASTO_PROGRAM),
                                   QStringList{QStringLiteral("--batch"), csv, QStringLiteral("--out"), out}
                                       + extra);
            };
            const auto runFloor = [&] {
                ::sync();
                floor = MeasuredRun(floorProgram, floorFirst + QStringList{csv, floorOut});
            };
            if (rows % 200000 == 0) { // turns by size: 10^4, 10^6 mine first
                runFloor();
                runMine();
            } else {
                runMine();
                runFloor();
            }
            QDir(out).removeRecursively();
            QDir(floorOut).removeRecursively();
            std::printf("| %lld | %s | %s | %s | %.2f |\n", static_cast<long long>(rows), what,
                        qPrintable(Shown(mine)), qPrintable(Shown(floor)), mine.ms / floor.ms);
            std::fflush(stdout);
        };
        if (rows <= mostPages)
            compare("pages", QStringLiteral(BENCH_BATCH_FLOOR), {});
        if (rows <= mostRules) {
            const QStringList nginx{QStringLiteral("--format"), QStringLiteral("nginx")};
            compare("nginx rules", QStringLiteral(BENCH_RULES_FLOOR), nginx);
            // What a user would type instead: awk writing the same location blocks, with
            // no checks at all.
            compare("nginx rules, against awk", QStringLiteral("/bin/sh"), nginx,
                    {QStringLiteral("-c"),
                     QStringLiteral("mkdir -p \"$2\" && awk -F, 'NR > 1 { printf \"location = \\\"/%s\\\" "
                                    "{\\n    return 302 \\\"%s\\\";\\n}\\n\", $1, $2 }' \"$1\" "
                                    "> \"$2/redirects.conf\""),
                     QStringLiteral("floor")});
        }
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && QByteArrayView(argv[1]) == "--scale")
        return Scale(argc > 2 ? std::atoll(argv[2]) : 1000000, argc > 3 ? std::atoll(argv[3]) : 10000000);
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
