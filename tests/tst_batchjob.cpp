// The batch job that the command line and the batch window both run: what it tells its
// sink, and where it stops when told to.

#include "BatchJob.h"
#include "Files.h"
#include "FolderOutput.h"
#include "Links.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace brevasto;

namespace {

// Everything the job tells, kept; and a stop at one place.
class Recorder : public BatchSink
{
public:
    // The phase in which progress() reports a stop; it only matters while stopAt is zero or more.
    BatchPhase stopIn = BatchPhase::Sorting;
    // At -1 the job is never stopped, because progress() requires stopAt >= 0 before it returns
    // false.
    qint64 stopAt = -1; // rows (writing) or bytes (reading) done
    // Handed to the job through wantsFirstVerdicts(), so the job also tells each row's verdict
    // before its final one.
    bool first = false;

    // One row() call, kept with the fields the tests compare.
    struct Told
    {
        int line;
        QByteArray name;
        RowKind kind;
        QString reason;
        bool final;
    };
    QList<Told> rows;
    QStringList changes;
    QStringList files;
    QStringList notices;
    QList<BatchPhase> phases;
    // Set once and never cleared, so one bad report taints the whole run.
    bool pastTotal = false; // progress said more done than there is

    // Returns false, which asks the job to stop, from the first report in stopIn whose done
    // reaches stopAt. For example, with Writing and 49, the report of 49 rows done stops the job.
    bool progress(BatchPhase phase, qint64 done, qint64 total) override
    {
        // Repeated reports of one phase are kept once, so a run reading, sorting and writing
        // leaves exactly those three entries in order.
        if (phases.isEmpty() || phases.constLast() != phase)
            phases += phase;
        pastTotal |= done > total || done < 0;
        return !(phase == stopIn && done >= stopAt && stopAt >= 0);
    }
    bool wantsFirstVerdicts() const override { return first; }
    void row(const BatchRow &row, const RowResult &result, bool final) override
    {
        // A refused row keeps its refusal text, and any other row keeps its warnings joined by
        // ';'. A ready row with no warnings therefore keeps an empty reason.
        rows += {row.line, row.name, result.kind,
                 result.kind == RowKind::Refused ? result.refused : result.warnings.join(u';'), final};
    }
    void notice(const QString &text) override { notices += text; }
    void change(const BatchChange &change) override { changes += change.shown(); }
    // Only the file name is kept, so the lists compare equal whatever temporary folder the test
    // used.
    void written(const QString &path) override { files += QFileInfo(path).fileName(); }
};

// A header and rows p0 to p99, each linking to shop.example/ followed by its number. Each row is
// at least 26 bytes long.
QByteArray HundredRows()
{
    QByteArray rows = "name,link\n";
    for (int i = 0; i < 100; ++i)
        rows += u"p%1,https://shop.example/%1\n"_s.arg(i).toUtf8();
    return rows;
}

} // namespace

class tst_BatchJob : public QObject
{
    Q_OBJECT

private slots:
    void stopsBetweenRows_data();
    void stopsBetweenRows();
    void tellsEachRowAndFile();
    void checkTellsFirstVerdictsThenFinalOnes();
    void comparesWithoutWriting();
};

void tst_BatchJob::stopsBetweenRows_data()
{
    // An empty format means pages are written, not a rules file.
    QTest::addColumn<QString>("format"); // none for pages
    QTest::addColumn<bool>("writing");   // stopped while writing, or while reading
    QTest::newRow("pages, while writing") << QString() << true;
    QTest::newRow("pages, while reading") << QString() << false;
    QTest::newRow("nginx rules, while writing") << u"nginx"_s << true;
    QTest::newRow("vercel rules, while writing") << u"vercel"_s << true;
}

void tst_BatchJob::stopsBetweenRows()
{
    QFETCH(QString, format);
    QFETCH(bool, writing);
    // A batch stopped as the window's Cancel stops it: between two rows.
    QTemporaryDir folder;
    const QString csv = folder.filePath(u"links.csv"_s);
    WriteFile(csv, HundredRows());
    const QString out = folder.filePath(u"out"_s);
    QVERIFY(QDir().mkpath(out));
    BatchSettings settings;
    settings.rules = format.isEmpty() ? nullptr : RulesNamed(format.toStdString());
    // A named format has to resolve to rules, or the rows below would test pages instead.
    QVERIFY(format.isEmpty() || settings.rules);
    settings.csvPath = csv;
    settings.outPath = out;
    // With force, the job would replace the standing page, so a stop has to be what keeps it.
    settings.force = true;
    // What stands there before: a rules file, or a page the batch would replace.
    const QString standing = out + u'/'
                             + (settings.rules ? QString::fromLatin1(settings.rules->fileName.data(),
                                                                     settings.rules->fileName.size())
                                               : u"p10.php"_s);
    // With pages, p10.php has a number below 49, so a run stopped while writing replaces it, and
    // the loop below checks its new bytes.
    WriteFile(standing, "old");

    Recorder recorder;
    recorder.stopIn = writing ? BatchPhase::Writing : BatchPhase::Reading;
    // 49 rows stops partway through the 100 pages. 500 bytes is well short of the file, which is
    // more than 2600 bytes long, so reading stops before the rows are all read.
    recorder.stopAt = writing ? 49 : 500;
    FolderOutput output;
    const BatchOutcome outcome = BatchJob(settings, recorder).run(output);
    QVERIFY(outcome.stopped);
    // A stopped run ends with exit status 1.
    QCOMPARE(outcome.exitStatus(), 1);
    // Hidden files are listed too, so a rules file whose name starts with a dot is still seen.
    const QStringList files = QDir(out).entryList(QDir::Files | QDir::Hidden);
    // A rules file is one file, and a stop while reading comes before any writing. In both cases
    // only the old file remains.
    if (settings.rules || !writing) {
        // Nothing written: the rules file is whole or not at all, and the page as it was.
        QCOMPARE(outcome.failure, u"stopped; nothing was written"_s);
        QCOMPARE(files, QStringList{QFileInfo(standing).fileName()});
        QCOMPARE(ReadFile(standing), "old"_ba);
        QVERIFY(recorder.files.isEmpty());
        return;
    }
    // The first 49 rows written, each whole, and nothing beside them.
    QCOMPARE(outcome.failure, u"stopped; 49 pages were written, the rest were not"_s);
    QCOMPARE(files.size(), 49);
    QCOMPARE(recorder.files.size(), 49);
    for (const QString &name : files) {
        // For "p12.php", mid(1) drops the p and chopped(4) drops ".php", which leaves "12".
        const QString number = name.mid(1).chopped(4);
        // The stop comes at 49 rows done, so only p0 to p48 may exist.
        QVERIFY2(number.toInt() < 49, qPrintable(name));
        QCOMPARE(ReadFile(out + u'/' + name),
                 PageBytes(PageType::Php, {}, u"https://shop.example/%1"_s.arg(number).toUtf8()));
    }
}

// Four rows: a ready link, one without a scheme (a warning), a second "a" and a name holding "//".
// The last two are refused.
void tst_BatchJob::tellsEachRowAndFile()
{
    QTemporaryDir folder;
    const QString csv = folder.filePath(u"links.csv"_s);
    WriteFile(csv, "name,link\n"
                   "a,https://shop.example/a\n"
                   "b,shop.example/no-scheme\n"
                   "a,https://shop.example/again\n"
                   "c//d,https://shop.example/c\n"_ba);
    BatchSettings settings;
    settings.csvPath = csv;
    settings.outPath = folder.filePath(u"out"_s);
    Recorder recorder;
    FolderOutput output;
    const BatchOutcome outcome = BatchJob(settings, recorder).run(output);
    QCOMPARE(outcome.failure, QString());
    QCOMPARE(outcome.rows, 4);
    // The warned row is still written, so two pages exist: a.php and b.php.
    QCOMPARE(outcome.written, 2);
    QCOMPARE(outcome.refused, 2);
    QCOMPARE(outcome.headline(), u"2 pages written to %1"_s.arg(settings.outPath));
    QCOMPARE(recorder.files, (QStringList{u"a.php"_s, u"b.php"_s}));
    QCOMPARE(recorder.phases,
             (QList<BatchPhase>{BatchPhase::Reading, BatchPhase::Sorting, BatchPhase::Writing}));
    QCOMPARE(recorder.rows.size(), 4);
    QCOMPARE(recorder.rows[0].kind, RowKind::Ready);
    QCOMPARE(recorder.rows[1].kind, RowKind::Warning);
    QVERIFY(recorder.rows[1].reason.startsWith(u"warning: "_s));
    QCOMPARE(recorder.rows[2].kind, RowKind::Refused);
    QVERIFY2(recorder.rows[2].reason.contains(u"line 2"_s), qPrintable(recorder.rows[2].reason));
    QCOMPARE(recorder.rows[3].kind, RowKind::Refused);
    QCOMPARE(recorder.rows[3].name, "c//d"_ba);
    // Without first verdicts, each row is told once, as final.
    for (const auto &row : std::as_const(recorder.rows))
        QVERIFY(row.final);
}

void tst_BatchJob::checkTellsFirstVerdictsThenFinalOnes()
{
    // The window's table: every row at once as it stands alone, then, where rows depend on
    // each other, again as the whole file has it; nothing is written.
    QTemporaryDir folder;
    const QString csv = folder.filePath(u"links.csv"_s);
    WriteFile(csv, "name,link\n"
                   "a,https://shop.example/a\n"
                   "a,https://shop.example/again\n"_ba);
    BatchSettings settings;
    settings.csvPath = csv;
    settings.outPath = folder.filePath(u"out"_s);
    Recorder recorder;
    recorder.first = true;
    const BatchOutcome outcome = BatchJob(settings, recorder).check();
    QCOMPARE(outcome.failure, QString());
    // Two rows told twice each. Rows 0 and 1 are the lone verdicts, and rows 2 and 3 are the
    // verdicts for the whole file.
    QCOMPARE(recorder.rows.size(), 4);
    // Alone, the second "a" is ready. Only beside the first "a" is it refused.
    QCOMPARE(recorder.rows[1].kind, RowKind::Ready);
    QVERIFY(!recorder.rows[1].final);
    QCOMPARE(recorder.rows[3].kind, RowKind::Refused);
    QVERIFY(recorder.rows[3].final);
    // check() judges the rows but creates no output folder.
    QVERIFY(!QFileInfo::exists(settings.outPath));

    // With no row depending on another, the first verdicts are the last.
    WriteFile(csv, "name,link\na,https://shop.example/a\nb,https://shop.example/b\n"_ba);
    Recorder once;
    once.first = true;
    // Each row is told only once, because its lone verdict is already final.
    QCOMPARE(BatchJob(settings, once).check().rows, 2);
    QCOMPARE(once.rows.size(), 2);
}

void tst_BatchJob::comparesWithoutWriting()
{
    QTemporaryDir folder;
    const QString csv = folder.filePath(u"links.csv"_s);
    const QString out = folder.filePath(u"out"_s);
    QVERIFY(QDir().mkpath(out));
    // The existing netlify rules: /a points elsewhere, and /gone has no row in the CSV.
    WriteFile(out + u"/_redirects"_s,
              "/a https://shop.example/old 302\n/gone https://shop.example/gone 302\n"_ba);
    WriteFile(csv, "name,link\na,https://shop.example/a\nb,https://shop.example/b\n"_ba);
    BatchSettings settings;
    settings.csvPath = csv;
    settings.outPath = out;
    settings.rules = RulesNamed("netlify");
    // With diff, the run compares the new rules with the standing file instead of replacing it.
    settings.diff = true;
    Recorder recorder;
    FolderOutput output;
    const BatchOutcome outcome = BatchJob(settings, recorder).run(output);
    QCOMPARE(
        recorder.changes,
        (QStringList{u"~ a: https://shop.example/old (302) -> https://shop.example/a (302)"_s,
                     u"+ b: https://shop.example/b (302)"_s, u"- gone: https://shop.example/gone (302)"_s}));
    QCOMPARE(outcome.headline(), u"1 added, 1 changed, 1 removed, 0 the same"_s);
    // A comparison that finds differences ends with status 1.
    QCOMPARE(outcome.exitStatus(), 1);
    QVERIFY(recorder.files.isEmpty());
    // The standing rules file keeps its exact bytes.
    QCOMPARE(ReadFile(out + u"/_redirects"_s),
             "/a https://shop.example/old 302\n/gone https://shop.example/gone 302\n"_ba);
}

// Runs the tests without a GUI application, since no window is built here.
QTEST_GUILESS_MAIN(tst_BatchJob)
#include "tst_batchjob.moc"
