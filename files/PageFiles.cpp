/*
 * Writes files whole through POSIX calls: each goes to an exclusively opened name beside its
 * target and is renamed over it only after its bytes, permissions and any needed fsync succeeded,
 * while a failure unlinks it and reports strerror's text. PageFiles writes pages at once, fsyncing
 * only replacements and durable files and leaving the rest to one syncfs, while StreamedFile
 * buffers a long file and commits it with fsync, rename and a sync of its folder.
 */
#include "PageFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace brevasto {

namespace {

QString Reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// write may take fewer bytes than asked, so it loops; an interrupted call (EINTR) is retried, and
// any other failure returns false with errno left for the caller.
bool WriteAll(int fd, QByteArrayView bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// Syncs a folder: its own entries, or with `wholeFileSystem` everything written to the
// file system it is on.
bool SyncFolder(const QString &folder, bool wholeFileSystem, QString &error)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = Reason(errno);
        return false;
    }
    // syncfs flushes everything written on the folder's file system, so PageFiles::sync covers
    // every page in one call; fsync of the directory makes only its entries durable.
    const bool ok = (wholeFileSystem ? ::syncfs(fd) : ::fsync(fd)) == 0;
    if (!ok)
        error = Reason(errno);
    ::close(fd);
    return ok;
}

// A new file beside `target`, named for this process and `counter`; its descriptor, or -1
// with errno set.
int OpenBeside(const QByteArray &target, unsigned &counter, QByteArray &temporary)
{
    // Up to 100 names are tried, e.g. target a.php, pid 4242 and counter 0 give
    // a.php.brevasto-4242-1; O_EXCL fails with EEXIST on a taken name, and only that error moves
    // on to the next counter.
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // Asked once: a batch names a million files.
        static const QByteArray pid = QByteArray::number(qint64(::getpid()));
        temporary = target + ".brevasto-" + pid + '-' + QByteArray::number(++counter);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    return fd;
}

} // namespace

bool PageFiles::write(const QString &path, const QByteArray &bytes, QString &error)
{
    return write(path, bytes, false, error);
}

bool PageFiles::writeDurably(const QString &path, const QByteArray &bytes, QString &error)
{
    // The folder is synced after the rename so that the new name itself survives a crash; && skips
    // it once the write failed.
    return write(path, bytes, true, error) && SyncFolder(QFileInfo(path).absolutePath(), false, error);
}

bool PageFiles::write(const QString &path, const QByteArray &bytes, bool durable, QString &error)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat old
    {
    };
    // When stat fails there is no file to replace, so the new one keeps the mode open gave it;
    // otherwise the old file's permission bits (07777) pass on.
    return write(target, bytes,
                 ::stat(target.constData(), &old) == 0 ? std::optional<unsigned>(old.st_mode & 07777)
                                                       : std::nullopt,
                 durable, error);
}

bool PageFiles::write(const QByteArray &encodedPath, const QByteArray &bytes,
                      std::optional<unsigned> replacedMode, QString &error)
{
    return write(encodedPath, bytes, replacedMode, false, error);
}

bool PageFiles::write(const QByteArray &target, const QByteArray &bytes, std::optional<unsigned> replacedMode,
                      bool durable, QString &error)
{
    QByteArray temporary;
    const int fd = OpenBeside(target, m_counter, temporary);
    if (fd < 0) {
        error = Reason(errno);
        return false;
    }

    const bool replacing = replacedMode.has_value();
    bool ok = WriteAll(fd, bytes);
    if (ok && replacing)
        ok = ::fchmod(fd, mode_t(*replacedMode)) == 0;
    // A new page that is not durable skips fsync and waits for sync(); a replacement is synced so
    // its name never holds a partial page.
    if (ok && (replacing || durable))
        ok = ::fsync(fd) == 0;
    // errno is saved before close can change it, so the reason names the first step that failed.
    const int writeError = errno;
    // close runs even after a failure, and its own failure counts too.
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temporary.constData(), target.constData()) == 0)
        return true;
    // When everything before rename succeeded, errno is rename's; otherwise the saved one.
    error = Reason(ok ? errno : writeError);
    ::unlink(temporary.constData());
    return false;
}

bool PageFiles::sync(const QString &folder, QString &error)
{
    // The pages' data and the folder's entries in one call.
    return SyncFolder(folder, true, error);
}

// A descriptor still open means commit never ran, so the half-written file is removed.
StreamedFile::~StreamedFile()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_temporary.constData());
    }
}

bool StreamedFile::open(const QString &path, QString &error)
{
    m_target = QFile::encodeName(path);
    unsigned counter = 0;
    m_fd = OpenBeside(m_target, counter, m_temporary);
    if (m_fd < 0)
        error = Reason(errno);
    return m_fd >= 0;
}

void StreamedFile::write(QByteArrayView bytes)
{
    // Bytes collect in memory and go out once they reach 1 MiB, so a file of many short rules
    // takes few write calls.
    m_buffer += bytes;
    if (m_buffer.size() >= 1024 * 1024)
        flush();
}

bool StreamedFile::flush()
{
    // After the first failure nothing more is written, yet the buffer is still cleared; m_error
    // keeps that first errno for commit.
    if (m_error == 0 && !WriteAll(m_fd, m_buffer))
        m_error = errno;
    m_buffer.clear();
    return m_error == 0;
}

bool StreamedFile::commit(QString &error)
{
    struct stat old
    {
    };
    // m_fd below 0 means open failed or commit already ran.
    bool ok = m_fd >= 0 && flush();
    if (ok && ::stat(m_target.constData(), &old) == 0)
        ok = ::fchmod(m_fd, old.st_mode & 07777) == 0;
    ok = ok && ::fsync(m_fd) == 0;
    // A kept write error takes precedence over errno from fchmod or fsync.
    int reason = m_error != 0 ? m_error : errno;
    // std::exchange marks the descriptor closed, so the destructor neither closes it again nor
    // unlinks the renamed file.
    ok = ::close(std::exchange(m_fd, -1)) == 0 && ok;
    if (ok && ::rename(m_temporary.constData(), m_target.constData()) == 0)
        return SyncFolder(QFileInfo(QFile::decodeName(m_target)).absolutePath(), false, error);
    // close succeeded but rename failed, so rename's errno is the reason.
    if (ok)
        reason = errno;
    error = Reason(reason);
    ::unlink(m_temporary.constData());
    return false;
}

} // namespace brevasto
