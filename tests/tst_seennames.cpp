// Finding the rows of a batch that repeat a name, in bounded memory: the sort that spills
// to disk against the standard library's, and the repeats it finds.

#include "SeenNames.h"

#include <QtTest>

#include <algorithm>
#include <random>

using namespace Qt::StringLiterals;

class tst_SeenNames : public QObject
{
    Q_OBJECT

private slots:
    void sortsLikeTheStandardSort_data();
    void sortsLikeTheStandardSort();
    void findsRepeats_data();
    void findsRepeats();
};

void tst_SeenNames::sortsLikeTheStandardSort_data()
{
    QTest::addColumn<qsizetype>("budget");
    QTest::addColumn<int>("entries");

    QTest::newRow("in memory") << qsizetype(16 * 1024 * 1024) << 5000;
    QTest::newRow("spilled to many files") << qsizetype(4096) << 5000;
    QTest::newRow("one entry per file") << qsizetype(1) << 300;
    QTest::newRow("nothing") << qsizetype(1) << 0;
}

void tst_SeenNames::sortsLikeTheStandardSort()
{
    QFETCH(qsizetype, budget);
    QFETCH(int, entries);

    // Keys of any bytes, empty ones, keys that are prefixes of others, equal keys with
    // different numbers.
    std::mt19937 random(7);
    std::vector<std::pair<QByteArray, quint32>> expected;
    brevasto::ExternalSorter sorter(budget);
    for (int i = 0; i < entries; ++i) {
        QByteArray key(int(random() % 6), Qt::Uninitialized);
        for (char &byte : key)
            byte = char("ab\0\xFF"[random() % 4]);
        const quint32 value = random() % 50;
        expected.emplace_back(key, value);
        sorter.add(key, value);
    }
    std::sort(expected.begin(), expected.end());
    QVERIFY(sorter.sort());
    std::vector<std::pair<QByteArray, quint32>> sorted;
    QByteArray key;
    quint32 value = 0;
    while (sorter.next(key, value))
        sorted.emplace_back(key, value);
    QCOMPARE(sorter.error(), QString());
    QVERIFY(sorted == expected);
}

void tst_SeenNames::findsRepeats_data()
{
    QTest::addColumn<qsizetype>("budget");
    QTest::newRow("in memory") << qsizetype(16 * 1024 * 1024);
    QTest::newRow("on disk") << qsizetype(64);
}

void tst_SeenNames::findsRepeats()
{
    QFETCH(qsizetype, budget);

    // Lines as a file gives them: rising, with gaps where rows were refused.
    const QList<std::pair<QByteArray, int>> rows{
        {"home", 2}, {"shop", 3},  {"Home", 5}, {"home", 6}, {"x", 7},
        {"shop", 9}, {"home", 10}, {"", 11},    {"", 12},
    };
    brevasto::SeenNames seen(budget);
    for (const auto &[name, line] : rows)
        seen.add(name, line);
    QVERIFY(seen.find());
    QList<int> earlier;
    for (int line = 1; line <= 12; ++line)
        earlier += seen.earlierLine(line);
    QCOMPARE(earlier, QList<int>({0, 0, 0, 0, 0, 2, 0, 0, 3, 2, 0, 11}));
    QCOMPARE(seen.error(), QString());
}

QTEST_GUILESS_MAIN(tst_SeenNames)
#include "tst_seennames.moc"
