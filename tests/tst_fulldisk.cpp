// Saving onto a file system that is full or read-only, through the window and through
// --batch: the user hears the system's own reason, and every file saved before stays whole.
// And a batch of 100 000 rows, on a file system in memory.
//
// The test gives itself such file systems: before anything else it enters a user and
// mount namespace of its own (as `unshare -rm` does) and mounts small tmpfs folders there,
// seen by no other process.

#include "FileDialog.h"
#include "Files.h"
#include "JpegPicture.h"
#include "LinkEdit.h"
#include "MessageBox.h"
#include "Needs.h"
#include "Unit1.h"

#include <QtTest>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Why no namespace could be entered, or empty when one was.
QString g_noNamespace;

bool WriteProcFile(const char *path, const QByteArray &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    return (::close(fd) == 0) && ok;
}

// Must run while the process has one thread: a threaded process cannot change its user
// namespace.
void EnterOwnNamespace()
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        g_noNamespace =
            u"cannot enter a user and mount namespace: "_s + QString::fromLocal8Bit(strerror(errno));
        return;
    }
    WriteProcFile("/proc/self/setgroups", "deny");
    if (!WriteProcFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1")
        || !WriteProcFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1")) {
        g_noNamespace = u"cannot map the user into its namespace"_s;
        return;
    }
    // What is mounted from now on stays in this namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        g_noNamespace = u"cannot make the mounts private"_s;
}

QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

const QByteArray OldPage = "<?php // the page saved last week\r\n";
const QByteArray OldRules = "# the publisher's own rules\nRewriteEngine On\n";

} // namespace

class tst_FullDisk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void saveToFile_data();
    void saveToFile();
    void batch_data();
    void batch();
    void batchOfManyRows();
    void batchRulesWholeOrNothing_data();
    void batchRulesWholeOrNothing();

private:
    // Mounts a tmpfs of 64 KB (512 MB when "roomy") at a new folder holding `go.php`
    // (the old page) and, for a "full" one, a filler taking every free byte; "read-only"
    // ones are remounted so.
    QString mountFolder(const QString &kind);

    QTemporaryDir m_root;
    QStringList m_mounts;
    brevasto::JpegPictureKind m_jpeg;
    TForm1 *m_form = nullptr;
};

void tst_FullDisk::initTestCase()
{
    BREVASTO_NEEDS(g_noNamespace.isEmpty(),
                   qPrintable(g_noNamespace + u" (user namespaces must be allowed)"_s));
    QVERIFY(m_root.isValid());
}

void tst_FullDisk::init()
{
    new TForm1(m_form);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

void tst_FullDisk::cleanup()
{
    delete m_form;
    brevasto::SetSaveFileHook({});
    brevasto::SetMessageBoxHook({});
    for (const QString &mount : std::as_const(m_mounts))
        ::umount2(QFile::encodeName(mount).constData(), MNT_DETACH);
    m_mounts.clear();
}

QString tst_FullDisk::mountFolder(const QString &kind)
{
    const QString folder = m_root.filePath(kind + QString::number(m_mounts.size()));
    if (!QDir().mkpath(folder))
        return {};
    const QByteArray path = QFile::encodeName(folder);
    const char *size = kind == u"roomy"_s ? "size=512m,mode=0755" : "size=64k,mode=0755";
    if (::mount("tmpfs", path.constData(), "tmpfs", 0, size) != 0)
        return {};
    m_mounts += folder;
    WriteFile(folder + u"/go.php"_s, OldPage);
    WriteFile(folder + u"/.htaccess"_s, OldRules);
    if (kind == u"full"_s) {
        QFile filler(folder + u"/filler"_s);
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return {};
        const QByteArray block(512, 'x');
        while (filler.write(block) == block.size()) {
        }
    } else if (kind == u"read-only"_s) {
        if (::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return {};
    }
    return folder;
}

void tst_FullDisk::saveToFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    QTest::newRow("full, new file") << u"full"_s << u"new.php"_s << u"No space left on device"_s;
    QTest::newRow("full, replacing") << u"full"_s << u"go.php"_s << u"No space left on device"_s;
    QTest::newRow("read-only, new file") << u"read-only"_s << u"new.php"_s << u"Read-only file system"_s;
    QTest::newRow("read-only, replacing") << u"read-only"_s << u"go.php"_s << u"Read-only file system"_s;
}

void tst_FullDisk::saveToFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, reason);

    const QString folder = mountFolder(kind);
    QVERIFY(!folder.isEmpty());
    const QStringList before = Entries(folder);
    const QString path = folder + u'/' + name;

    brevasto::SetSaveFileHook([&path](const brevasto::SaveFileRequest &) { return path; });
    QList<brevasto::MessageBoxRequest> boxes;
    brevasto::SetMessageBoxHook([&boxes](const brevasto::MessageBoxRequest &request) {
        boxes += request;
        return QMessageBox::Yes; // replace the old page
    });

    // A long link, so the page cannot squeeze into what is left of a block.
    m_form->findChild<brevasto::LinkEdit *>(u"Edit2"_s)
        ->setText(u"http://a.example/?q="_s + QString(8000, u'x'));
    QTest::mouseClick(m_form->findChild<QWidget *>(u"BitBtn3"_s), Qt::LeftButton);

    const auto warning =
        std::find_if(boxes.cbegin(), boxes.cend(),
                     [](const brevasto::MessageBoxRequest &box) { return box.icon == QMessageBox::Warning; });
    QVERIFY(warning != boxes.cend());
    QCOMPARE(warning->text, u"Could not save %1:\n%2."_s.arg(path, reason));
    QCOMPARE(ReadFile(folder + u"/go.php"_s), OldPage);
    QCOMPARE(Entries(folder), before);
}

void tst_FullDisk::batch_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("full") << u"full"_s << u"No space left on device"_s;
    QTest::newRow("read-only") << u"read-only"_s << u"Read-only file system"_s;
}

void tst_FullDisk::batch()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    const QString folder = mountFolder(kind);
    QVERIFY(!folder.isEmpty());
    const QStringList before = Entries(folder);
    const QString csv = m_root.filePath(u"links.csv"_s);
    const QByteArray link = "http://a.example/?q=" + QByteArray(8000, 'x');
    WriteFile(csv, "go," + link + "\nnew," + link + "\n");

    QProcess brevasto;
    brevasto.start(QStringLiteral(BREVASTO_PROGRAM), {u"--batch"_s, csv, u"--out"_s, folder, u"--force"_s});
    QVERIFY(brevasto.waitForFinished(30000));
    const QString err = QString::fromUtf8(brevasto.readAllStandardError());
    QCOMPARE(brevasto.exitCode(), 1);
    for (const QString &name : {u"go.php"_s, u"new.php"_s}) {
        const QString line = u"brevasto: line %1: cannot write %2/%3: %4\n"_s.arg(name == u"go.php"_s ? 1 : 2)
                                 .arg(folder, name, reason);
        QVERIFY2(err.contains(line), qPrintable(err));
    }
    QCOMPARE(QString::fromUtf8(brevasto.readAllStandardOutput()), u"0 pages written to %1\n"_s.arg(folder));
    QCOMPARE(ReadFile(folder + u"/go.php"_s), OldPage);
    QCOMPARE(Entries(folder), before);
}

void tst_FullDisk::batchOfManyRows()
{
    // 100 000 rows, written to memory so that the disk's speed does not count here.
    const int rowCount = 100000 / SanitizerSlowdown;
    const QString folder = mountFolder(u"roomy"_s);
    QVERIFY(!folder.isEmpty());
    const QString csv = m_root.filePath(u"many.csv"_s);
    QByteArray rows = "name,link\r\n";
    for (int row = 0; row < rowCount; ++row)
        rows += 'p' + QByteArray::number(row) + ",http://a.example/?id=" + QByteArray::number(row) + "\r\n";
    WriteFile(csv, rows);

    QProcess brevasto;
    brevasto.start(QStringLiteral(BREVASTO_PROGRAM), {u"--batch"_s, csv, u"--out"_s, folder});
    QVERIFY(brevasto.waitForFinished(120000));
    QCOMPARE(brevasto.readAllStandardError(), QByteArray());
    QCOMPARE(brevasto.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(brevasto.readAllStandardOutput()),
             u"%1 pages written to %2\n"_s.arg(rowCount).arg(folder));
    QCOMPARE(Entries(folder).size(), rowCount + 2); // and the old go.php and .htaccess
    const QByteArray last = QByteArray::number(rowCount - 1);
    QCOMPARE(ReadFile(folder + u"/p"_s + QString::fromLatin1(last) + u".php"_s),
             "<?php $URL=\"http://a.example/?id=" + last
                 + "\";\r\nheader (\"Location: $URL\");\r\nexit();\r\n?>\r\n");
}

void tst_FullDisk::batchRulesWholeOrNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("full") << u"full"_s << u"No space left on device"_s;
    QTest::newRow("filled half-way") << u"small"_s << u"No space left on device"_s;
    QTest::newRow("read-only") << u"read-only"_s << u"Read-only file system"_s;
}

void tst_FullDisk::batchRulesWholeOrNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    // More rules than the 64 KB file system holds: the publisher's rules stay as they
    // were, whole, and nothing is left beside them.
    const QString folder = mountFolder(kind);
    QVERIFY(!folder.isEmpty());
    const QStringList before = Entries(folder);
    const QString csv = m_root.filePath(u"rules.csv"_s);
    QByteArray rows = "name,link\n";
    for (int row = 0; row < 3000; ++row)
        rows += 'p' + QByteArray::number(row) + ",https://a.example/?id=" + QByteArray::number(row) + '\n';
    WriteFile(csv, rows);

    QProcess brevasto;
    brevasto.start(QStringLiteral(BREVASTO_PROGRAM),
                   {u"--batch"_s, csv, u"--out"_s, folder, u"--format"_s, u"htaccess"_s, u"--force"_s});
    QVERIFY(brevasto.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(brevasto.readAllStandardError()),
             u"brevasto: cannot write %1/.htaccess: %2\n"_s.arg(folder, reason));
    QCOMPARE(brevasto.exitCode(), 1);
    QCOMPARE(brevasto.readAllStandardOutput(), QByteArray());
    QCOMPARE(ReadFile(folder + u"/.htaccess"_s), OldRules);
    QCOMPARE(Entries(folder), before);
}

int main(int argc, char *argv[])
{
    EnterOwnNamespace();
    QApplication app(argc, argv);
    tst_FullDisk test;
    QTEST_SET_MAIN_SOURCE_PATH
    return brevasto::test::ExitStatus(QTest::qExec(&test, argc, argv));
}

#include "tst_fulldisk.moc"
