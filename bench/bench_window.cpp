// The window as a user meets it, on the platform it is given (for instance Xvfb): for
// links of several sizes, with and without blanks, and every page type, the time from a
// keystroke in the link field to the new page painted in the result area, side by side
// with the floor (a bare QPlainTextEdit 445 x 89 wrapping anywhere and a bare QLineEdit
// given the same text, in the same run); a 10 MB paste; start-up and peak memory against
// a bare window of the same size. Prints one table.
//
// Usage: bench_window [KEYSTROKES], or bench_window --start-up for the start-up table alone

#include "Application.h"
#include "JpegPicture.h"
#include "Page.h"
#include "PeakMemory.h"
#include "Program.h"
#include "Unit1.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <time.h>

namespace {

double Percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(share * values.size()))];
}

double NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

QString Link(int size, bool blanks)
{
    QString link = QStringLiteral("http://shop.example/p?");
    while (link.size() < size)
        link += blanks && link.size() % 40 == 39 ? u' ' : QChar(char16_t(u'a' + link.size() % 26));
    return link;
}

// Everything the keystroke asked for, painted: the events it posted, then a synchronous
// paint of the window.
void Painted(QWidget *window)
{
    QCoreApplication::processEvents();
    window->repaint();
    QCoreApplication::processEvents();
}

std::vector<double> Keystrokes(QWidget *window, QWidget *field, int count, const std::function<void()> &after)
{
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        const double start = NowMs();
        QTest::keyClick(field, i % 2 == 0 ? Qt::Key_X : Qt::Key_Backspace);
        after();
        Painted(window);
        times.push_back(NowMs() - start);
    }
    return times;
}

// A bare window of the program's size, or the program's own, started in this process:
// the time from the process's start to its first painted frame, and its peak memory.
// With `text`, the bare window shows one line of text: what any window with text pays
// for loading the fonts, which the bare window alone never does.
int StartUp(bool bare, bool text, double spawned)
{
    int argc = 1;
    static char name[] = "bench_window";
    static char *argv[] = {name, nullptr};
    const auto report = [spawned](QWidget *window) {
        QTimer::singleShot(0, window, [window, spawned] {
            window->repaint();
            std::printf("%.2f %.1f\n", NowMs() - spawned, PeakMb());
            std::fflush(stdout);
            window->close();
        });
    };
    if (bare) {
        QApplication app(argc, argv);
        QWidget window;
        window.resize(610, 485);
        if (text)
            (new QLabel(QStringLiteral("Brevasto"), &window))->move(20, 20);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return 1;
        report(&window);
        return app.exec();
    }
    brevasto::ProgramHooks hooks;
    hooks.whenRunning = [&](brevasto::Application &) {
        if (QTest::qWaitForWindowExposed(Form1))
            report(Form1);
    };
    return brevasto::RunProgram(argc, argv, hooks);
}

// The same window made the plain way: stock Qt widgets at the designed places, with the
// designed fonts and colours, the banner decoded by Qt's own JPEG plugin. What any window
// of these controls costs to start; Brevasto should cost no more.
int StartUpStock(double spawned)
{
    int argc = 1;
    static char name[] = "bench_window";
    static char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Brevasto"));
    window.setGeometry(253, 147, 610, 485);
    QFont font(QStringLiteral("Liberation Sans"), 8);
    window.setFont(font);
    QFont caption = font;
    caption.setBold(true);
    QPalette maroon = window.palette();
    maroon.setColor(QPalette::WindowText, QColor(128, 0, 0));
    const auto place = [](QWidget *widget, int x, int y, int w, int h) {
        widget->setGeometry(x, y, w, h);
        return widget;
    };
    auto *banner = new QLabel(&window);
    banner->setPixmap(QPixmap(QStringLiteral(":/resources/banner.jpg"), "JPEG"));
    place(banner, 1, 0, 600, 121);
    auto *panel = new QFrame(&window);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setAutoFillBackground(true);
    place(panel, 0, 120, 601, 329);
    for (const auto &[text, y] : {std::pair{"Your Web Site", 35}, std::pair{"Affiliate Link", 64}}) {
        auto *label = new QLabel(QString::fromLatin1(text), panel);
        label->setFont(caption);
        label->setPalette(maroon);
        place(label, 24, y, 83, 13);
    }
    auto *buttons = new QFrame(panel);
    buttons->setFrameStyle(QFrame::Panel | QFrame::Raised);
    place(buttons, 491, 2, 111, 327);
    auto *help =
        new QPushButton(QIcon(QStringLiteral(":/resources/help.png")), QStringLiteral("&Help"), buttons);
    place(help, 7, 7, 100, 35);
    place(new QPushButton(QStringLiteral("Paste"), buttons), 8, 49, 100, 35);
    place(new QLineEdit(QStringLiteral("http://www.brevasto.example"), panel), 112, 32, 361, 21);
    place(
        new QLineEdit(QStringLiteral("http://track.partnerhub.example/click/aff-20417/garden-tools"), panel),
        112, 59, 361, 21);
    auto *type = new QGroupBox(QStringLiteral("Type Of Page"), panel);
    type->setFont(caption);
    type->setPalette(maroon);
    place(type, 24, 84, 449, 93);
    auto *php = new QRadioButton(QStringLiteral("Php Redirect Page  (Recommended)"), panel);
    php->setChecked(true);
    place(php, 48, 112, 225, 17);
    place(new QRadioButton(QStringLiteral("Standard Redirect Page"), panel), 48, 132, 193, 17);
    place(new QRadioButton(QStringLiteral("Java Redirect Page"), panel), 48, 152, 113, 17);
    place(new QPushButton(QStringLiteral("Save To File "), panel), 372, 289, 100, 35);
    auto *results = new QGroupBox(QStringLiteral("Results"), panel);
    results->setFont(caption);
    results->setPalette(maroon);
    place(results, 24, 178, 449, 109);
    auto *memo = new QPlainTextEdit(results);
    memo->setFont(font);
    place(memo, 1, 14, 445, 89);
    help->setFocus();
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    QTimer::singleShot(0, &window, [&window, spawned] {
        window.repaint();
        std::printf("%.2f %.1f\n", NowMs() - spawned, PeakMb());
        std::fflush(stdout);
        window.close();
    });
    return app.exec();
}

struct StartUpRun
{
    double ms = -1;
    double mb = -1;
};

StartUpRun SpawnStartUp(const QString &mode)
{
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), {mode, QString::number(NowMs(), 'f', 3)});
    process.waitForFinished(60000);
    const QList<QByteArray> words = process.readAllStandardOutput().trimmed().split(' ');
    if (words.size() != 2)
        return {};
    return {words[0].toDouble(), words[1].toDouble()};
}

double CpuMs()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// A 10 MB paste in a window of its own process, so that its peak memory is its own: by
// the Paste button or by Ctrl+V in the link field; then the window idles for 5 s with
// the focus in the field and its cursor blinking. Prints the paste's time, the peak
// memory and the processor time of the idle seconds.
int Paste(bool button)
{
    int argc = 1;
    static char name[] = "bench_window";
    static char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    brevasto::JpegPictureKind jpeg;
    new TForm1(Form1);
    Form1->show();
    if (!QTest::qWaitForWindowExposed(Form1))
        return 1;
    const QString link = Link(10 << 20, false);
    QApplication::clipboard()->setText(link);
    Form1->Edit2->setFocus();
    Painted(Form1);
    const double before = NowMs();
    if (button) {
        Form1->BitBtn2->click();
    } else {
        Form1->Edit2->selectAll();
        QTest::keySequence(Form1->Edit2, QKeySequence::Paste);
    }
    Painted(Form1);
    const double took = NowMs() - before;
    if (Form1->Edit2->text() != link || !Form1->Memo1->lines().text().contains(link))
        return 1;
    Form1->Edit2->setFocus();
    const double idleFrom = CpuMs();
    QTest::qWait(5000);
    std::printf("%.1f %.1f %.1f\n", took, PeakMb(), CpuMs() - idleFrom);
    delete Form1;
    return 0;
}

// Start-up to the first painted frame, each kind in a process of its own, interleaved.
void StartUpTable()
{
    std::vector<double> program, stock, bare, text, programMb, stockMb, bareMb, textMb;
    for (int round = 0; round < 20; ++round) {
        const StartUpRun mine = SpawnStartUp(QStringLiteral("--start-program"));
        const StartUpRun plainWay = SpawnStartUp(QStringLiteral("--start-stock"));
        const StartUpRun plain = SpawnStartUp(QStringLiteral("--start-bare"));
        const StartUpRun lettered = SpawnStartUp(QStringLiteral("--start-text"));
        program.push_back(mine.ms);
        programMb.push_back(mine.mb);
        stock.push_back(plainWay.ms);
        stockMb.push_back(plainWay.mb);
        bare.push_back(plain.ms);
        bareMb.push_back(plain.mb);
        text.push_back(lettered.ms);
        textMb.push_back(lettered.mb);
    }
    const double mine = Percentile(program, 0.5);
    std::printf("\nStart-up to the first painted frame, median of 20 runs, interleaved:\n\n"
                "| window | ms | Brevasto's ratio | peak MB |\n|---|---|---|---|\n");
    std::printf("| Brevasto | %.1f | | %.1f |\n", mine, Percentile(programMb, 0.5));
    std::printf("| the same window from stock Qt widgets | %.1f | %.2f | %.1f |\n", Percentile(stock, 0.5),
                mine / Percentile(stock, 0.5), Percentile(stockMb, 0.5));
    std::printf("| a bare window with one line of text | %.1f | %.2f | %.1f |\n", Percentile(text, 0.5),
                mine / Percentile(text, 0.5), Percentile(textMb, 0.5));
    std::printf("| a bare window | %.1f | %.2f | %.1f |\n", Percentile(bare, 0.5),
                mine / Percentile(bare, 0.5), Percentile(bareMb, 0.5));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--start-stock") == 0)
        return StartUpStock(std::atof(argv[2]));
    if (argc == 3
        && (qstrcmp(argv[1], "--start-bare") == 0 || qstrcmp(argv[1], "--start-text") == 0
            || qstrcmp(argv[1], "--start-program") == 0))
        return StartUp(qstrcmp(argv[1], "--start-program") != 0, qstrcmp(argv[1], "--start-text") == 0,
                       std::atof(argv[2]));
    if (argc == 2 && (qstrcmp(argv[1], "--paste-button") == 0 || qstrcmp(argv[1], "--paste-keys") == 0))
        return Paste(qstrcmp(argv[1], "--paste-button") == 0);

    if (argc == 2 && qstrcmp(argv[1], "--start-up") == 0) {
        QCoreApplication app(argc, argv);
        StartUpTable();
        return 0;
    }
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 30;
    brevasto::JpegPictureKind jpeg;
    new TForm1(Form1);
    Form1->show();
    if (!QTest::qWaitForWindowExposed(Form1))
        return 1;

    QWidget floor;
    floor.resize(610, 485);
    auto *floorEdit = new QLineEdit(&floor);
    floorEdit->setMaxLength(std::numeric_limits<int>::max());
    floorEdit->setGeometry(112, 59, 361, 21);
    auto *floorMemo = new QPlainTextEdit(&floor);
    floorMemo->setGeometry(25, 192, 445, 89);
    floorMemo->setWordWrapMode(QTextOption::WrapAnywhere);
    floor.show();
    if (!QTest::qWaitForWindowExposed(&floor))
        return 1;

    std::printf(
        "Keystroke in the link field to the new page painted, ms: median (p95) over %d keystrokes\n\n",
        count);
    std::printf("| link | blanks | page | Brevasto | floor | ratio |\n|---|---|---|---|---|---|\n");
    const struct
    {
        const char *name;
        QRadioButton *button;
        brevasto::PageType type;
    } types[] = {{"php", Form1->RadioButton1, brevasto::PageType::Php},
                 {"standard", Form1->RadioButton2, brevasto::PageType::Standard},
                 {"java", Form1->RadioButton3, brevasto::PageType::Java}};
    for (const int size : {100, 2048, 20480, 102400, 1048576}) {
        for (const bool blanks : {false, true}) {
            const QString link = Link(size, blanks);
            for (const auto &type : types) {
                type.button->setChecked(true);
                Form1->Edit2->setText(link);
                Form1->Edit2->setFocus();
                Form1->Edit2->end(false);
                floorEdit->setText(link);
                floorEdit->end(false);
                Painted(Form1);
                const std::vector<double> mine = Keystrokes(Form1, Form1->Edit2, count, [] {});
                const std::vector<double> bare = Keystrokes(&floor, floorEdit, count, [&] {
                    const QByteArray bytes = floorEdit->text().toUtf8();
                    floorMemo->setPlainText(QString::fromStdString(brevasto::PageText(
                        brevasto::MakePage(type.type, std::string_view(bytes.constData(), bytes.size())))));
                });
                std::printf("| %d B | %s | %s | %.1f (%.1f) | %.1f (%.1f) | %.2f |\n", size,
                            blanks ? "yes" : "no", type.name, Percentile(mine, 0.5), Percentile(mine, 0.95),
                            Percentile(bare, 0.5), Percentile(bare, 0.95),
                            Percentile(mine, 0.5) / Percentile(bare, 0.5));
                std::fflush(stdout);
            }
        }
    }

    // A line separator or a line feed in a long link is shown as a blank and costs what any
    // letter costs: keystrokes typed right beside one, in the middle of 5 MB.
    std::printf("\nKeystroke beside a separator in the middle of a 5 MB link, PHP page, ms: median (p95)\n\n"
                "| beside the cursor | Brevasto |\n|---|---|\n");
    Form1->RadioButton1->setChecked(true);
    for (const auto &[name, separator] : {std::pair{"a letter", QChar(u'a')},
                                          {"U+2028", QChar::LineSeparator},
                                          {"a line feed", QChar(u'\n')}}) {
        QString link = Link(5 << 20, false);
        const int middle = int(link.size() / 2);
        link[middle] = separator;
        Form1->Edit2->setText(link);
        Form1->Edit2->setFocus();
        Form1->Edit2->setCursorPosition(middle + 1);
        Painted(Form1);
        const std::vector<double> mine = Keystrokes(Form1, Form1->Edit2, count, [] {});
        std::printf("| %s | %.1f (%.1f) |\n", name, Percentile(mine, 0.5), Percentile(mine, 0.95));
        std::fflush(stdout);
    }

    // The 10 MB paste: until the user has the window back, each way in a process of its own.
    for (const auto &[mode, how] :
         {std::pair{"--paste-button", "the Paste button"}, {"--paste-keys", "Ctrl+V"}}) {
        QProcess paste;
        paste.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode)});
        paste.waitForFinished(120000);
        const QList<QByteArray> words = paste.readAllStandardOutput().trimmed().split(' ');
        if (words.size() != 3) {
            std::printf("\n10 MB paste by %s: failed\n", how);
            continue;
        }
        std::printf("\n10 MB paste by %s to the page painted: %s ms; peak memory %s MB; processor time "
                    "over the next 5 s idle, focus in the field: %s ms\n",
                    how, words[0].constData(), words[1].constData(), words[2].constData());
    }
    std::fflush(stdout);

    StartUpTable();
    delete Form1;
    return 0;
}
