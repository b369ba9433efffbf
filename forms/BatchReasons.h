#pragma once

#include <QCache>
#include <QFile>
#include <QHash>
#include <QString>
#include <QTemporaryFile>

namespace brevasto {

// The rows' reasons, on disk: most name their row's line, name or path, so that a file
// of a million refused rows would otherwise hold a million strings. Reasons given
// again and again are written once.
class BatchReasons
{
public:
    // Where the reason is kept, or -1 for none (or when it cannot be kept).
    qint64 keep(const QString &reason);
    QString text(qint64 at) const;
    // Written out, for a reader of its own: its file's name, or empty when none.
    QString flushed();
    // Reads the reason at `at` of a file of reasons.
    static QString read(QFile &file, qint64 at);

private:
    QTemporaryFile m_file;
    bool m_failed = false;
    QHash<QString, qint64> m_recent; // reasons just kept, by text
    mutable QCache<qint64, QString> m_shown{2048};
    mutable QFile m_reader;
};

} // namespace brevasto
