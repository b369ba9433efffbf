// Nothing that a test run started outlives it. CTest gives every test of this build the
// mark BREVASTO_TEST_RUN in its environment, which every server, browser, display server
// and bus a test starts inherits; this test runs after all the others and looks for any
// process that still carries the mark. What it finds it names, ends, and fails on.

#include "Needs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct Marked
{
    pid_t pid;
    QByteArray command;
};

// The processes other than this one whose environment holds `mark` (NAME=VALUE).
QList<Marked> MarkedProcesses(const QByteArray &mark)
{
    QList<Marked> found;
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number || pid == ::getpid())
            continue;
        QFile environment(u"/proc/%1/environ"_s.arg(pid));
        if (!environment.open(QIODevice::ReadOnly) || !environment.readAll().split('\0').contains(mark))
            continue;
        QFile command(u"/proc/%1/cmdline"_s.arg(pid));
        QByteArray line = command.open(QIODevice::ReadOnly) ? command.readAll() : QByteArray();
        line.replace('\0', ' ');
        found += {pid, line.trimmed().left(300)};
    }
    return found;
}

QByteArray Describe(const QList<Marked> &processes)
{
    QByteArray text;
    for (const Marked &process : processes)
        text += "\n  " + QByteArray::number(process.pid) + ' ' + process.command;
    return text;
}

} // namespace

class tst_Leftovers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aMarkedProcessIsFound();
    void nothingOutlivesTheRun();

private:
    QByteArray m_mark;
};

void tst_Leftovers::initTestCase()
{
    const QByteArray run = qgetenv("BREVASTO_TEST_RUN");
    QVERIFY2(!run.isEmpty(), "BREVASTO_TEST_RUN is not set: run this test through CTest");
    m_mark = "BREVASTO_TEST_RUN=" + run;
}

void tst_Leftovers::aMarkedProcessIsFound()
{
    // A process of this test's own, with the mark, as a server left running would have it.
    QProcess sleeper;
    sleeper.start(u"sleep"_s, {u"60"_s});
    QVERIFY(sleeper.waitForStarted());
    const auto pid = pid_t(sleeper.processId());
    const auto has = [&] {
        const QList<Marked> found = MarkedProcesses(m_mark);
        return std::any_of(found.cbegin(), found.cend(), [pid](const Marked &m) { return m.pid == pid; });
    };
    QVERIFY2(has(), Describe(MarkedProcesses(m_mark)).constData());
    sleeper.kill();
    QVERIFY(sleeper.waitForFinished());
    QVERIFY(!has());
}

void tst_Leftovers::nothingOutlivesTheRun()
{
    // What a test stopped last may still be finishing; a few seconds are enough for that.
    QList<Marked> found;
    QDeadlineTimer deadline(5000);
    do {
        found = MarkedProcesses(m_mark);
        if (found.isEmpty())
            break;
        QTest::qWait(100);
    } while (!deadline.hasExpired());
    // Ended, so that a failing run still leaves the machine as it found it.
    for (const Marked &process : std::as_const(found))
        ::kill(process.pid, SIGKILL);
    QVERIFY2(found.isEmpty(), ("still running after the tests:" + Describe(found)).constData());
}

BREVASTO_GUILESS_TEST_MAIN(tst_Leftovers)
#include "tst_leftovers.moc"
