#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace brevasto {

// Writes the pages of one run into a folder, fast and safely: each page is written beside
// its name and renamed into place, so nobody ever sees half a page, and one sync of the
// file system at the end makes every page complete on disk. A page that replaces another
// is synced before its rename, so that after a crash its name holds the old page or the
// new one, never an empty or partial file.
class PageFiles
{
public:
    // Writes `bytes` as `path`, replacing what is there. The file takes the replaced
    // file's permissions, or those a new file gets (0666 less the umask). On failure
    // returns false with the reason in `error`, and nothing is left behind.
    bool write(const QString &path, const QByteArray &bytes, QString &error);
    // The same for a caller that has just looked at the path (`encodedPath`, as the file
    // system names it): the permissions of the file it replaces, or none when there is
    // none. Saves looking twice, when a batch writes a million pages.
    bool write(const QByteArray &encodedPath, const QByteArray &bytes, std::optional<unsigned> replacedMode,
               QString &error);

    // Writes one file that must be complete on disk when this returns, as a file the
    // user saves by hand: the data and the folder's entry are synced before it reports
    // success. Same permissions and failure rules as write().
    bool writeDurably(const QString &path, const QByteArray &bytes, QString &error);

    // Makes everything written so far durable; false with the reason when that failed.
    bool sync(const QString &folder, QString &error);

private:
    bool write(const QString &path, const QByteArray &bytes, bool durable, QString &error);
    bool write(const QByteArray &target, const QByteArray &bytes, std::optional<unsigned> replacedMode,
               bool durable, QString &error);

    unsigned m_counter = 0;
};

// One file written piece by piece, as long as it may be: beside its name, and put in
// place by commit() with the replaced file's permissions, so that its name holds the old
// file or the whole new one, never a part of it.
class StreamedFile
{
public:
    StreamedFile() = default;
    StreamedFile(const StreamedFile &) = delete;
    StreamedFile &operator=(const StreamedFile &) = delete;
    // What was not committed is removed.
    ~StreamedFile();

    bool open(const QString &path, QString &error);
    // The first failure is kept and reported by commit().
    void write(QByteArrayView bytes);
    // Puts the file in place, durably: its data and the folder's entry are synced.
    bool commit(QString &error);

private:
    bool flush();

    QByteArray m_target;
    QByteArray m_temporary;
    QByteArray m_buffer;
    int m_fd = -1;
    int m_error = 0;
};

} // namespace brevasto
