// The batch window on an X server of its own: opened as a file manager opens it, and
// checked against the command line, which reads, judges and writes the same files.

#include "BatchFiles.h"
#include "BatchWindow.h"
#include "Command.h"
#include "CommandLine.h"
#include "CommandRuns.h"
#include "Files.h"
#include "JpegPicture.h"
#include "Palettes.h"
#include "Shell.h"
#include "SystemColours.h"
#include "Unit1.h"
#include "VirtualDisplay.h"

#include <QDirIterator>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString Fixture = QStringLiteral(BREVASTO_FIXTURES "/batch/every-verdict.csv");

// Every file under a folder with its bytes, by path inside it.
QMap<QString, QByteArray> Tree(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), ReadFile(path));
    }
    return files;
}

// The window's verdict of each line, "refused: ..." or "warning: ..." or "ready".
QMap<int, QString> Verdicts(const brevasto::BatchTable *table)
{
    QMap<int, QString> verdicts;
    for (int row = 0; row < table->rowCount(); ++row) {
        const int line = table->index(row, brevasto::BatchTable::LineColumn).data().toInt();
        verdicts.insert(line, table->index(row, brevasto::BatchTable::VerdictColumn).data().toString());
    }
    return verdicts;
}

bool Idle(BatchWindow *window)
{
    return window->settled();
}

// A CSV file of `rows` rows, each `row` with its number in place of %1.
void WriteLinks(const QString &path, int rows, const QString &row)
{
    QByteArray text = "name,link\n";
    for (int i = 0; i < rows; ++i)
        text += row.arg(i).toUtf8() + '\n';
    WriteFile(path, text);
}

// Typed in as a user types, so that the window hears of it as it does of a user.
void Type(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The page type or rules format chosen, and the folder and the site typed in (the site
// when given), as a user chooses them; true once every row is checked for them.
bool Choose(BatchWindow &window, int choice, const QString &folder, const QString &site = {})
{
    window.typeCombo->setCurrentIndex(choice);
    Type(window.folderEdit, folder);
    if (!site.isEmpty())
        Type(window.siteEdit, site);
    return QTest::qWaitFor([&] { return window.settled() && window.choices().outPath == folder; });
}

// What xdotool says, or nothing when it fails.
QString XdotoolSays(const QStringList &arguments)
{
    QProcess xdotool;
    xdotool.start(u"xdotool"_s, arguments);
    if (!xdotool.waitForFinished(VirtualDisplayWaitMs) || xdotool.exitCode() != 0)
        return {};
    return QString::fromUtf8(xdotool.readAllStandardOutput());
}

} // namespace

class tst_BatchWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensByArgument();
    void opensByDrop();
    void opensByDropFromAnotherProgram();
    void verdictsAreTheCommandLines_data();
    void verdictsAreTheCommandLines();
    void showsProblemsAlone();
    void typedChoicesThatAreNone_data();
    void typedChoicesThatAreNone();
    void showsSpreadsheetExports_data();
    void showsSpreadsheetExports();
    void writes_data();
    void writes();
    void comparesAsTheCommandLine_data();
    void comparesAsTheCommandLine();
    void cancelLeavesNoHalfFile();
    void remembersTheFolderOfEachFile();
    void choicesRecheckWithoutFreezing();
    void followsTheFileOnDisk_data();
    void followsTheFileOnDisk();
    void readableInEveryPalette_data();
    void readableInEveryPalette();
    void fitsTheScreen();
    void keyboardReachesEveryChoice();

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
};

void tst_BatchWindow::init()
{
    // The folders the window remembers go to a home of the test's own.
    qputenv("XDG_CONFIG_HOME", m_home.filePath(u"config"_s).toUtf8());
    cleanup();
}

void tst_BatchWindow::cleanup()
{
    // A window's dialogs go with it: each is deleted once.
    QList<QPointer<QWidget>> windows;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (!window->parentWidget())
            windows += window;
    for (const QPointer<QWidget> &window : windows)
        delete window.data();
}

void tst_BatchWindow::opensByArgument()
{
    // The real program, as "Open With" starts it: Qt's own options beside the file.
    QTemporaryDir folder;
    const QString csv = folder.filePath(u"links.csv"_s);
    QVERIFY(QFile::copy(Fixture, csv));
    QProcess program;
    program.start(QStringLiteral(BREVASTO_PROGRAM), {u"-style"_s, u"Fusion"_s, csv});
    QVERIFY(program.waitForStarted());
    // Its batch window, and no main window.
    QTRY_VERIFY_WITH_TIMEOUT(
        Xdotool({u"search"_s, u"--onlyvisible"_s, u"--name"_s, u"^links\\.csv - Brevasto$"_s}), 10000);
    QVERIFY(!Xdotool({u"search"_s, u"--onlyvisible"_s, u"--name"_s, u"^Brevasto$"_s}));
    program.terminate();
    QVERIFY(program.waitForFinished(10000));

    // A file that is no CSV is said to be none, in a box, before the main window opens.
    const QString readme = QStringLiteral(BREVASTO_FIXTURES "/../../README.md");
    QVERIFY(!brevasto::IsBatchFile(readme));
    QVERIFY(brevasto::IsBatchFile(csv));
    program.start(QStringLiteral(BREVASTO_PROGRAM), {readme});
    QVERIFY(program.waitForStarted());
    QString box;
    QTRY_VERIFY_WITH_TIMEOUT(!(box = XdotoolSays({u"search"_s, u"--onlyvisible"_s, u"--name"_s,
                                                  u"^brevasto$"_s, u"getwindowgeometry"_s, u"--shell"_s}))
                                  .isEmpty(),
                             10000);
    // The box, not the main window, which waits for it.
    QVERIFY2(!box.contains(u"WIDTH=601\n"_s), qPrintable(box));
    QVERIFY(!Xdotool({u"search"_s, u"--onlyvisible"_s, u"--name"_s, u"README"_s}));
    program.terminate();
    QVERIFY(program.waitForFinished(10000));
}

void tst_BatchWindow::opensByDrop()
{
    // The banner is a JPEG picture, known before the window is built as the program does.
    brevasto::JpegPictureKind jpeg;
    TForm1 *form = nullptr;
    new TForm1(form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    const QString linkBefore = form->Edit2->text();

    // As file managers send a file: its file: address, and its path as text.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Fixture)});
    data.setText(Fixture);
    const QPoint at = form->Edit2->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(form->Edit2, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(form->Edit2, &drop);
    QVERIFY(drop.isAccepted());

    BatchWindow *batch = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<BatchWindow *>(window))
            batch = found;
    QVERIFY(batch);
    QCOMPARE(batch->rows()->path(), Fixture);
    QVERIFY(batch->isVisible());
    // Nothing else of the main window changed: the link is the same.
    QCOMPARE(form->Edit2->text(), linkBefore);

    // Text dropped on the link field still goes into it.
    QMimeData text;
    text.setText(u"https://example.com/dropped"_s);
    QDragEnterEvent textEnter(at, Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(form->Edit2, &textEnter);
    QDropEvent textDrop(at, Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(form->Edit2, &textDrop);
    QVERIFY(form->Edit2->text().contains(u"https://example.com/dropped"_s));
    delete form;
}

void tst_BatchWindow::opensByDropFromAnotherProgram()
{
    // The real program's main window, and a file dragged from another program over the X
    // server's drag and drop protocol, as a file manager drags it.
    QProcess program;
    program.start(QStringLiteral(BREVASTO_PROGRAM), {});
    QVERIFY(program.waitForStarted());
    QString geometry;
    QTRY_VERIFY_WITH_TIMEOUT(
        !(geometry = XdotoolSays({u"search"_s, u"--onlyvisible"_s, u"--name"_s, u"^Brevasto$"_s,
                                  u"getwindowgeometry"_s, u"--shell"_s}))
             .isEmpty(),
        10000);
    QMap<QString, int> window;
    for (const QString &line : geometry.split(u'\n', Qt::SkipEmptyParts))
        window.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
    const QPoint target(window.value(u"X"_s) + window.value(u"WIDTH"_s) / 2,
                        window.value(u"Y"_s) + window.value(u"HEIGHT"_s) / 2);

    QProcess source;
    source.start(QStringLiteral(BREVASTO_DRAG_SOURCE), {Fixture});
    QVERIFY(source.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(Xdotool({u"search"_s, u"--onlyvisible"_s, u"--name"_s, u"^drag source$"_s}),
                             10000);
    QVERIFY(Xdotool({u"mousemove"_s, u"--sync"_s, u"100"_s, u"50"_s}));
    QVERIFY(Xdotool({u"mousedown"_s, u"1"_s}));
    // The pointer travels as a hand moves it, so that both programs see it pass.
    for (int step = 1; step <= 20; ++step) {
        QTest::qWait(30);
        const QPoint at = QPoint(100, 50) + (target - QPoint(100, 50)) * step / 20;
        QVERIFY(Xdotool({u"mousemove"_s, QString::number(at.x()), QString::number(at.y())}));
    }
    QTest::qWait(200);
    QVERIFY(Xdotool({u"mouseup"_s, u"1"_s}));
    QVERIFY(source.waitForFinished(10000));
    QCOMPARE(source.readAllStandardOutput().trimmed(), "dropped");
    QTRY_VERIFY_WITH_TIMEOUT(
        Xdotool({u"search"_s, u"--onlyvisible"_s, u"--name"_s, u"^every-verdict\\.csv - Brevasto$"_s}),
        10000);
    program.terminate();
    QVERIFY(program.waitForFinished(10000));
}

void tst_BatchWindow::verdictsAreTheCommandLines_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("refused");
    QTest::addColumn<int>("warned");
    QTest::newRow("php pages") << 0 << false << QStringList{} << 19 << 2;
    // The link without a scheme is refused, not warned about.
    QTest::newRow("php pages, strict") << 0 << true << QStringList{u"--strict"_s} << 20 << 1;
    // The rules take no link without a scheme, and a name longer than a file name can be;
    // their addresses have no .php, which the chain's link names. (A name with a folder,
    // "sub/dir", is a page in a folder or a rule's path.)
    QTest::newRow("nginx rules") << int(brevasto::PageKinds.size()) + 1 << false
                                 << QStringList{u"--format"_s, u"nginx"_s} << 17 << 0;
}

void tst_BatchWindow::verdictsAreTheCommandLines()
{
    QFETCH(int, choice);
    QFETCH(bool, strict);
    QFETCH(QStringList, arguments);
    QFETCH(int, refused);
    QFETCH(int, warned);

    // Pages stand in the folder already: one, and a symbolic link in place of another.
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath(u"out"_s));
    const QString out = folder.filePath(u"out"_s);
    WriteFile(out + u"/exists.php"_s, "kept");
    QVERIFY(QFile::link(folder.filePath(u"elsewhere.php"_s), out + u"/linked.php"_s));

    BatchWindow window(Fixture);
    window.show();
    window.strictCheck->setChecked(strict);
    QVERIFY(Choose(window, choice, out, u"https://site.example/go/"_s));

    const Run run = Brevasto(QStringList{u"--batch"_s, Fixture, u"--out"_s, out, u"--site"_s,
                                         u"https://site.example/go/"_s, u"--diff"_s}
                             + arguments);
    QMap<int, QString> expected;
    static const QRegularExpression said(u"^brevasto: line (\\d+): (.*)$"_s);
    for (const QString &line : QString::fromUtf8(run.err).split(u'\n')) {
        const QRegularExpressionMatch match = said.match(line);
        if (!match.hasMatch())
            continue;
        QString &verdict = expected[match.captured(1).toInt()];
        verdict += (verdict.isEmpty() ? QString() : u"; "_s) + match.captured(2);
    }
    if (choice < int(brevasto::PageKinds.size())) {
        // --diff does not look at the pages there: the window does, as writing would.
        expected[24] = out + u"/exists.php already exists (\"Replace\" replaces it)"_s;
        expected[25] = out + u"/linked.php is a symbolic link; no page is written through one"_s;
    }

    const QMap<int, QString> verdicts = Verdicts(window.rows());
    QCOMPARE(verdicts.size(), 24);
    int refusedSeen = 0;
    int warnedSeen = 0;
    for (auto it = verdicts.cbegin(); it != verdicts.cend(); ++it) {
        const QString want = expected.value(it.key());
        const QString shown = want.isEmpty()                    ? u"\u2714 ready"_s
                              : want.startsWith(u"warning: "_s) ? u"\u26A0 "_s + want
                                                                : u"\u2716 refused: "_s + want;
        QCOMPARE(it.value(), shown);
        warnedSeen += want.startsWith(u"warning: "_s) ? 1 : 0;
        refusedSeen += !want.isEmpty() && !want.startsWith(u"warning: "_s) ? 1 : 0;
    }
    QCOMPARE(window.rows()->count(brevasto::BatchTable::Verdict::Refused), refusedSeen);
    QCOMPARE(window.rows()->count(brevasto::BatchTable::Verdict::Warning), warnedSeen);
    QCOMPARE(refusedSeen, refused);
    QCOMPARE(warnedSeen, warned);
    QCOMPARE(window.refusedLabel->text(), u"\u2716 Refused: %1"_s.arg(refused));
    QCOMPARE(window.rowsLabel->text(), u"Rows: 24"_s);
    // The page there stays as it was.
    QCOMPARE(ReadFile(out + u"/exists.php"_s), "kept");
}

void tst_BatchWindow::typedChoicesThatAreNone_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("tags");
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("problem"); // said in place of writing, or none

    const int bulk = int(brevasto::PageKinds.size()) + 7;
    QTest::newRow("tags") << 0 << u"utm_source=news&utm_medium=email"_s << QString() << QString();
    QTest::newRow("a tag without a value")
        << 0 << u"utm_source"_s << QString() << u"the tag \"utm_source\" is not KEY=VALUE"_s;
    QTest::newRow("a site") << 0 << QString() << u"https://example.com/go"_s << QString();
    QTest::newRow("a site without a scheme")
        << 0 << QString() << u"example.com/go/"_s
        << u"--site takes the address of the folder the names are published in, such as https://example.com/go/"_s;
    QTest::newRow("bulk redirects without a site")
        << bulk << QString() << QString()
        << u"Cloudflare's bulk redirects name the host: give the site's address"_s;
    QTest::newRow("bulk redirects with a port")
        << bulk << QString() << u"https://example.com:8080/go/"_s
        << u"Cloudflare's bulk redirects match no port: give the site "
           "without one"_s;
}

void tst_BatchWindow::typedChoicesThatAreNone()
{
    QFETCH(int, choice);
    QFETCH(QString, tags);
    QFETCH(QString, site);
    QFETCH(QString, problem);

    QTemporaryDir folder;
    BatchWindow window(Fixture);
    window.show();
    Type(window.tagsEdit, tags);
    QVERIFY(Choose(window, choice, folder.filePath(u"out"_s), site));
    if (problem.isEmpty()) {
        QVERIFY2(window.problemLabel->isHidden(), qPrintable(window.problemLabel->text()));
        QVERIFY(window.writeButton->isEnabled());
        // Read as the command line reads them: the site is a folder, the tags in order.
        if (!site.isEmpty())
            QCOMPARE(window.choices().site.toString(), site + u'/');
        QCOMPARE(int(window.choices().options.tags.size()), tags.isEmpty() ? 0 : 2);
        return;
    }
    QCOMPARE(window.problemLabel->text(), u"\u2716 "_s + problem);
    QVERIFY(!window.writeButton->isEnabled());
    QVERIFY(!window.compareButton->isEnabled());
}

void tst_BatchWindow::showsProblemsAlone()
{
    BatchWindow window(Fixture);
    window.show();
    QTRY_VERIFY(Idle(&window));
    window.showCombo->setCurrentIndex(int(brevasto::BatchTable::Show::Refused));
    QTRY_VERIFY(Idle(&window));
    const brevasto::BatchTable *table = window.rows();
    QCOMPARE(table->rowCount(), int(table->count(brevasto::BatchTable::Verdict::Refused)));
    for (int row = 0; row < table->rowCount(); ++row)
        QCOMPARE(table->verdictAt(row), brevasto::BatchTable::Verdict::Refused);

    // The filter reads names, links and reasons.
    window.showCombo->setCurrentIndex(int(brevasto::BatchTable::Show::All));
    Type(window.filterEdit, u"AFF-21"_s);
    QTRY_VERIFY(Idle(&window) && table->rowCount() == 1);
    QCOMPARE(table->index(0, brevasto::BatchTable::NameColumn).data().toString(), u"shoes"_s);
    Type(window.filterEdit, u"hats"_s);
    QTRY_VERIFY(Idle(&window) && table->rowCount() == 2);
    QCOMPARE(table->index(1, brevasto::BatchTable::NameColumn).data().toString(), u"chain"_s);
    Type(window.filterEdit, u"starts with a dot"_s);
    QTRY_VERIFY(Idle(&window) && table->rowCount() == 1);
    QCOMPARE(table->index(0, brevasto::BatchTable::NameColumn).data().toString(), u".hidden"_s);

    // Sorted by name, by the file's text; rows whose cells cannot be read have none, first.
    window.filterEdit->clear();
    QTRY_VERIFY(Idle(&window) && table->rowCount() == 24);
    window.table->sortByColumn(brevasto::BatchTable::NameColumn, Qt::AscendingOrder);
    QTRY_VERIFY(Idle(&window) && table->index(0, brevasto::BatchTable::LineColumn).data().toInt() == 12);
    QStringList names;
    for (int row = 0; row < table->rowCount(); ++row)
        names += table->index(row, brevasto::BatchTable::NameColumn).data().toString();
    QStringList sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.toUtf8().compare(b.toUtf8(), Qt::CaseInsensitive) < 0;
    });
    QCOMPARE(names, sorted);
}

void tst_BatchWindow::showsSpreadsheetExports_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("problem"); // the file's own, or none
    for (const char *name : {"comma-utf8", "semicolon-utf8", "sep-line", "tab-utf8", "tab-utf16le",
                             "tab-utf16be", "trailing-empty-columns"})
        QTest::newRow(name) << QString::fromLatin1(name) << QString();
    QTest::newRow("comma-windows-1252") << u"comma-windows-1252"_s << u"Windows-1252"_s;
}

void tst_BatchWindow::showsSpreadsheetExports()
{
    QFETCH(QString, file);
    QFETCH(QString, problem);
    // Each export shows its cells as written, in UTF-16 too, where the rows are read again
    // from the file's text as they are shown.
    BatchWindow window(QStringLiteral(BREVASTO_FIXTURES "/spreadsheet/") + file + u".csv"_s);
    window.show();
    QTRY_VERIFY(Idle(&window));
    if (!problem.isEmpty()) {
        QVERIFY2(window.problemLabel->text().contains(problem), qPrintable(window.problemLabel->text()));
        QVERIFY(!window.writeButton->isEnabled());
        QVERIFY(!window.compareButton->isEnabled());
        return;
    }
    QVERIFY2(window.problemLabel->isHidden(), qPrintable(window.problemLabel->text()));
    const brevasto::BatchTable *table = window.rows();
    QVERIFY(table->rowCount() >= 3);
    const auto cell = [table](int row, int column) { return table->index(row, column).data().toString(); };
    QCOMPARE(cell(0, brevasto::BatchTable::NameColumn), u"café"_s);
    QCOMPARE(cell(0, brevasto::BatchTable::LinkColumn), u"https://shop.example/p?a=1;b=2"_s);
    QCOMPARE(cell(0, brevasto::BatchTable::StatusColumn), u"301"_s);
    QCOMPARE(cell(1, brevasto::BatchTable::LinkColumn), u"https://shop.example/q?x=1,2"_s);
    QCOMPARE(cell(2, brevasto::BatchTable::LinkColumn), u"https://shop.example/€/x"_s);
    QCOMPARE(cell(2, brevasto::BatchTable::StatusColumn), u"308"_s);
}

void tst_BatchWindow::writes_data()
{
    QTest::addColumn<int>("choice"); // in the Write list: the page types, then the rules formats
    QTest::addColumn<QStringList>("arguments");

    for (std::size_t i = 0; i < brevasto::PageKinds.size(); ++i)
        QTest::newRow(std::string(brevasto::PageKinds[i].name).c_str())
            << int(i)
            << QStringList{u"--type"_s, QString::fromStdString(std::string(brevasto::PageKinds[i].name))};
    for (std::size_t i = 0; i < brevasto::RulesKinds.size(); ++i) {
        const QString name = QString::fromLatin1(brevasto::RulesKinds[i].name.data(),
                                                 qsizetype(brevasto::RulesKinds[i].name.size()));
        QTest::newRow(qPrintable(name))
            << int(brevasto::PageKinds.size() + i) << QStringList{u"--format"_s, name};
    }
}

void tst_BatchWindow::writes()
{
    QFETCH(int, choice);
    QFETCH(QStringList, arguments);

    QTemporaryDir folder;
    const QString byWindow = folder.filePath(u"window"_s);
    const QString byCommand = folder.filePath(u"command"_s);
    BatchWindow window(Fixture);
    window.show();
    QVERIFY(Choose(window, choice, byWindow, u"https://site.example/go/"_s));
    QVERIFY2(window.writeButton->isEnabled(), qPrintable(window.problemLabel->text()));
    QTest::mouseClick(window.writeButton, Qt::LeftButton);
    QTRY_VERIFY(window.summary() && Idle(&window));

    const Run run = Brevasto(
        QStringList{u"--batch"_s, Fixture, u"--out"_s, byCommand, u"--site"_s, u"https://site.example/go/"_s}
        + arguments);
    QCOMPARE(Tree(byWindow), Tree(byCommand));
    QVERIFY(!Tree(byWindow).isEmpty());
    // The summary says what the command line says, and opens the folder.
    QCOMPARE(window.summary()->findChild<QLabel *>(u"headline"_s)->text(),
             QString::fromUtf8(run.out).trimmed().replace(byCommand, byWindow));
    QString opened;
    brevasto::SetBrowserHook([&opened](const QString &address) { opened = address; });
    QTest::mouseClick(window.summary()->findChild<QPushButton *>(u"openFolder"_s), Qt::LeftButton);
    brevasto::SetBrowserHook({});
    QCOMPARE(opened, QUrl::fromLocalFile(byWindow).toString());

    // Written, the rows now stand there: a second write is refused or held back.
    QTRY_VERIFY(Idle(&window));
    if (choice < int(brevasto::PageKinds.size()))
        QCOMPARE(window.rows()->count(brevasto::BatchTable::Verdict::Ready), 0);
    else
        QVERIFY(window.problemLabel->text().contains(u"already exists"_s));
}

void tst_BatchWindow::comparesAsTheCommandLine_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("php pages") << 0 << QStringList{u"--type"_s, u"php"_s};
    QTest::newRow("nginx rules") << int(brevasto::PageKinds.size()) + 1
                                 << QStringList{u"--format"_s, u"nginx"_s};
}

void tst_BatchWindow::comparesAsTheCommandLine()
{
    QFETCH(int, choice);
    QFETCH(QStringList, arguments);
    // What stands in the folder: an older file of links, written by the command line.
    QTemporaryDir folder;
    const QString out = folder.filePath(u"out"_s);
    const QString older = folder.filePath(u"older.csv"_s);
    WriteFile(older, "name,link\nshoes,https://shop.example/old-shoes\nhats,https://shop.example/hats\n"
                     "gone,https://shop.example/gone\n");
    QCOMPARE(Brevasto(QStringList{u"--batch"_s, older, u"--out"_s, out} + arguments).exitCode, 0);
    const QMap<QString, QByteArray> before = Tree(out);

    BatchWindow window(Fixture);
    window.show();
    QVERIFY(Choose(window, choice, out));
    QTest::mouseClick(window.compareButton, Qt::LeftButton);
    QTRY_VERIFY(window.summary() && Idle(&window));

    const Run run = Brevasto(QStringList{u"--batch"_s, Fixture, u"--out"_s, out, u"--diff"_s} + arguments);
    QStringList said = QString::fromUtf8(run.out).trimmed().split(u'\n');
    QCOMPARE(window.summary()->findChild<QLabel *>(u"headline"_s)->text(), said.takeLast());
    const QString shown = window.summary()->findChild<QPlainTextEdit *>(u"messages"_s)->toPlainText();
    // The changes first, then what the command line says of the rows on standard error.
    QVERIFY2(shown.startsWith(said.join(u'\n')), qPrintable(shown));
    QVERIFY2(said.join(u'\n').contains(u"~ shoes: https://shop.example/old-shoes"_s), qPrintable(shown));
    // Comparing writes nothing.
    QCOMPARE(Tree(out), before);
}

void tst_BatchWindow::cancelLeavesNoHalfFile()
{
    QTemporaryDir folder;
    const QString csv = folder.filePath(u"many.csv"_s);
    constexpr int rows = 60000;
    WriteLinks(csv, rows, u"p%1,https://shop.example/item?id=%1&tag=aff-21"_s);
    const QString out = folder.filePath(u"out"_s);

    BatchWindow window(csv);
    window.show();
    Type(window.folderEdit, out);
    QTRY_VERIFY_WITH_TIMEOUT(
        Idle(&window) && window.choices().outPath == out && window.rows()->rows() == rows, 30000);
    QTest::mouseClick(window.writeButton, Qt::LeftButton);
    QVERIFY(window.running());
    // Cancelled once the pages are being written.
    QTRY_VERIFY_WITH_TIMEOUT(window.progressBar->value() > 520, 30000);
    QTest::mouseClick(window.cancelButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window.summary() && !window.running(), 30000);
    const QString headline = window.summary()->findChild<QLabel *>(u"headline"_s)->text();
    QVERIFY2(headline.startsWith(u"stopped; "_s), qPrintable(headline));

    // Every file there is a whole page of its row, and nothing else is.
    const QMap<QString, QByteArray> written = Tree(out);
    QVERIFY(!written.isEmpty());
    QVERIFY(written.size() < rows);
    QVERIFY2(headline.contains(QString::number(written.size())), qPrintable(headline));
    static const QRegularExpression page(u"^p(\\d+)\\.php$"_s);
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        const QRegularExpressionMatch match = page.match(it.key());
        QVERIFY2(match.hasMatch(), qPrintable(it.key()));
        const QByteArray link =
            u"https://shop.example/item?id=%1&tag=aff-21"_s.arg(match.captured(1)).toUtf8();
        QCOMPARE(it.value(), brevasto::PageBytes(brevasto::PageType::Php, {}, link));
    }
}

void tst_BatchWindow::remembersTheFolderOfEachFile()
{
    QTemporaryDir folder;
    const QString first = folder.filePath(u"first.csv"_s);
    const QString second = folder.filePath(u"second.csv"_s);
    WriteLinks(first, 2, u"a%1,https://shop.example/%1"_s);
    WriteLinks(second, 2, u"b%1,https://shop.example/%1"_s);
    const QString chosen = folder.filePath(u"site/go"_s);
    {
        BatchWindow window(first);
        window.show();
        // By default, a folder named after the file, beside it.
        QCOMPARE(window.choices().outPath, folder.filePath(u"first"_s));
        Type(window.folderEdit, chosen);
        QTRY_VERIFY(Idle(&window) && window.choices().outPath == chosen);
        QTest::mouseClick(window.writeButton, Qt::LeftButton);
        QTRY_VERIFY(window.summary() && Idle(&window));
        QVERIFY(QFile::exists(chosen + u"/a0.php"_s));
    }
    // Opened again, the file offers the folder it was written to; another file its own.
    BatchWindow again(first);
    QCOMPARE(again.choices().outPath, chosen);
    BatchWindow other(second);
    QCOMPARE(other.choices().outPath, folder.filePath(u"second"_s));
}

void tst_BatchWindow::choicesRecheckWithoutFreezing()
{
    QTemporaryDir folder;
    const QString csv = folder.filePath(u"large.csv"_s);
    constexpr int rows = 100000;
    WriteLinks(csv, rows, u"n%1,http://shop.example/%1"_s);

    BatchWindow window(csv);
    window.show();
    // The first rows are there while the rest is read.
    QTRY_VERIFY(window.rows()->rowCount() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(Idle(&window) && window.rows()->rows() == rows, 60000);
    QCOMPARE(window.rows()->count(brevasto::BatchTable::Verdict::Ready), rows);

    // Strict refuses none of these http: links; Firebase's rules take 301 or 302 only.
    window.typeCombo->setCurrentIndex(int(brevasto::PageKinds.size()) + 6);
    QCOMPARE(window.typeCombo->currentText(), u"firebase rules (firebase.json)"_s);
    QTRY_VERIFY_WITH_TIMEOUT(Idle(&window), 60000);
    window.statusCombo->setCurrentIndex(3); // 303
    // The rows are checked again on their thread: the window is back at once.
    QVERIFY(window.rows()->checking());
    QTRY_VERIFY_WITH_TIMEOUT(Idle(&window), 60000);
    QCOMPARE(window.rows()->count(brevasto::BatchTable::Verdict::Refused), rows);
    QVERIFY(window.rows()->reasonAt(0).contains(u"301 or 302"_s));
    QVERIFY(!window.writeButton->isEnabled());
}

void tst_BatchWindow::followsTheFileOnDisk_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("inPlace"); // written into the file, or saved as a new file under its name
    for (const bool inPlace : {true, false}) {
        const QString how = inPlace ? u", in place"_s : u", as a new file"_s;
        for (const QString &change : {u"a cell made longer"_s, u"a row put in"_s, u"rows moved"_s})
            QTest::newRow(qPrintable(change + how)) << change << inPlace;
    }
}

void tst_BatchWindow::followsTheFileOnDisk()
{
    QFETCH(QString, change);
    QFETCH(bool, inPlace);
    // A spreadsheet saves the list over the file the window shows, while rows are sorted
    // and filtered there: every cell shown is then the file as it stands, never a cell
    // read at the offsets of the file as it was.
    QTemporaryDir folder;
    const QString csv = folder.filePath(u"links.csv"_s);
    QList<QByteArray> rows;
    for (int i = 0; i < 40; ++i)
        rows += u"n%1,https://shop.example/%1"_s.arg(i, 2, 10, QChar(u'0')).toUtf8();
    const auto text = [](const QList<QByteArray> &rows) { return "name,link\n" + rows.join('\n') + '\n'; };
    WriteFile(csv, text(rows));

    BatchWindow window(csv);
    window.show();
    QTRY_VERIFY(Idle(&window) && window.rows()->rows() == 40);
    window.table->sortByColumn(brevasto::BatchTable::NameColumn, Qt::DescendingOrder);
    Type(window.filterEdit, u"shop"_s);
    QTRY_VERIFY(Idle(&window) && window.rows()->rowCount() == 40);
    QCOMPARE(window.rows()->index(0, brevasto::BatchTable::NameColumn).data().toString(), u"n39"_s);

    if (change == u"a cell made longer")
        rows[3] = "n03,https://shop.example/03/a-much-longer-path-than-before?with=query";
    else if (change == u"a row put in")
        rows.insert(1, "new,https://shop.example/new");
    else
        std::rotate(rows.begin(), rows.begin() + 7, rows.end());
    if (inPlace) {
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text(rows));
    } else {
        const QString saved = folder.filePath(u"links.csv.new"_s);
        WriteFile(saved, text(rows));
        QVERIFY(::rename(QFile::encodeName(saved).constData(), QFile::encodeName(csv).constData()) == 0);
    }

    // Each row shown holds the cells of its line in the file as it is now.
    const auto current = [&] {
        if (!Idle(&window) || window.rows()->rows() != rows.size()
            || window.rows()->rowCount() != rows.size())
            return false;
        for (int row = 0; row < window.rows()->rowCount(); ++row) {
            const auto cell = [&](int column) {
                return window.rows()->index(row, column).data().toString().toUtf8();
            };
            const int line = cell(brevasto::BatchTable::LineColumn).toInt();
            if (line < 2
                || rows.value(line - 2)
                       != cell(brevasto::BatchTable::NameColumn) + ','
                              + cell(brevasto::BatchTable::LinkColumn))
                return false;
        }
        return true;
    };
    QTRY_VERIFY(current());
    QVERIFY(window.stateLabel->text().contains(u"changed on disk"_s));
    // Still sorted as asked.
    const QString first = window.rows()->index(0, brevasto::BatchTable::NameColumn).data().toString();
    QCOMPARE(first, change == u"a row put in" ? u"new"_s : u"n39"_s);
}

void tst_BatchWindow::readableInEveryPalette_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light") << MakePalette(QColor(0xd4, 0xd0, 0xc8), Qt::black, Qt::white, Qt::black,
                                          QColor(0x0a, 0x24, 0x6a), Qt::white);
    QTest::newRow("dark") << MakePalette(QColor(0x35, 0x35, 0x35), QColor(0xee, 0xee, 0xee),
                                         QColor(0x19, 0x19, 0x19), QColor(0xee, 0xee, 0xee),
                                         QColor(0x2a, 0x82, 0xda), QColor(0xfc, 0xfc, 0xfc));
    QTest::newRow("high contrast") << MakePalette(Qt::black, Qt::white, Qt::black, Qt::white,
                                                  QColor(0x1a, 0xeb, 0xff), Qt::black);
}

void tst_BatchWindow::readableInEveryPalette()
{
    QFETCH(QPalette, palette);
    const QPalette before = QApplication::palette();
    QApplication::setPalette(palette); // as a desktop does when its theme changes
    BatchWindow window(Fixture);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(Idle(&window));
    QImage shot = window.grab().toImage();

    // Ready, warned and refused rows (lines 2, 4 and 5), each cell; and the counts.
    QStringList faults;
    const auto check = [&](const QString &what, const QRect &logical) {
        // The picture has the screen's pixels: twice as many each way at a scale of two.
        const qreal ratio = shot.devicePixelRatio();
        const QRect area(QPoint(qRound(logical.left() * ratio), qRound(logical.top() * ratio)),
                         QSize(qRound(logical.width() * ratio), qRound(logical.height() * ratio)));
        const auto [background, text] = DrawnColours(shot, area);
        const qreal contrast = brevasto::ContrastRatio(background, text);
        if (contrast < 4.5)
            faults +=
                u"%1: %2 on %3, %4:1"_s.arg(what, text.name(), background.name()).arg(contrast, 0, 'f', 2);
    };
    for (const int row : {0, 2, 3}) {
        for (int column = 0; column < brevasto::BatchTable::Columns; ++column) {
            const QModelIndex index = window.rows()->index(row, column);
            if (index.data().toString().isEmpty())
                continue;
            // Brought into view, as a user scrolls to it on a narrow screen.
            window.table->scrollTo(index);
            QCoreApplication::processEvents();
            shot = window.grab().toImage();
            QRect cell = window.table->visualRect(index).adjusted(2, 2, -2, -2);
            cell = cell.intersected(window.table->viewport()->rect());
            if (column == brevasto::BatchTable::VerdictColumn)
                cell.setLeft(cell.left() + window.table->iconSize().width() + 20); // the words, not the icon
            check(u"row %1 column %2"_s.arg(row).arg(column),
                  QRect(window.table->viewport()->mapTo(&window, cell.topLeft()), cell.size()));
        }
    }
    for (QLabel *label : {window.rowsLabel, window.refusedLabel, window.warningsLabel})
        check(label->objectName(), QRect(label->mapTo(&window, QPoint()), label->size()));
    QApplication::setPalette(before);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void tst_BatchWindow::fitsTheScreen()
{
    BatchWindow window(Fixture);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect available = window.screen()->availableGeometry();
    QVERIFY2(window.width() <= available.width() && window.height() <= available.height(),
             qPrintable(u"%1x%2 on %3x%4"_s.arg(window.width())
                            .arg(window.height())
                            .arg(available.width())
                            .arg(available.height())));
    // Every button stands inside the window, whole.
    for (QPushButton *button :
         {window.compareButton, window.writeButton, window.cancelButton, window.closeButton})
        QVERIFY(window.rect().contains(QRect(button->mapTo(&window, QPoint()), button->size())));
}

void tst_BatchWindow::keyboardReachesEveryChoice()
{
    // Tab goes through every choice, the table and the buttons, in the order they stand.
    BatchWindow window(Fixture);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QTRY_VERIFY(Idle(&window));
    window.typeCombo->setFocus();
    QTRY_VERIFY(window.typeCombo->hasFocus());
    QList<QWidget *> reached{window.typeCombo};
    for (int step = 0; step < 30 && reached.size() < 40; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        if (now == window.typeCombo)
            break;
        reached += now;
    }
    for (QWidget *control : QList<QWidget *>{
             window.statusCombo, window.tagsEdit, window.folderEdit, window.browseButton, window.siteEdit,
             window.replaceCheck, window.strictCheck, window.showCombo, window.filterEdit, window.table,
             window.compareButton, window.writeButton, window.closeButton})
        QVERIFY2(reached.contains(control), qPrintable(control->objectName()));
    QVERIFY(reached.indexOf(window.filterEdit) < reached.indexOf(window.table));
    // Each field is named for a screen reader, by its label or its own name.
    for (QWidget *field :
         QList<QWidget *>{window.typeCombo, window.statusCombo, window.tagsEdit, window.folderEdit,
                          window.siteEdit, window.showCombo, window.filterEdit, window.table})
        QVERIFY2(!field->accessibleName().isEmpty(), qPrintable(field->objectName()));
    // Alt+W goes to the page type or rules format, as its label says.
    window.table->setFocus();
    QTest::keyClick(window.table, Qt::Key_W, Qt::AltModifier);
    QTRY_VERIFY(window.typeCombo->hasFocus());
}

int main(int argc, char *argv[])
{
    OwnXServerIfAsked x11;
    if (!x11.start())
        return 1;
    QApplication app(argc, argv);
    tst_BatchWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_batchwindow.moc"
