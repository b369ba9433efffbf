/*
 * Keeps reason strings in a temporary file, each written as a 32-bit length in host byte order
 * followed by its UTF-8 bytes. keep() hands back the offset where a reason starts. text() flushes
 * the file and reads that offset through a second, read-only handle, caching what it read. Any
 * write or open failure turns keeping off for good.
 */
#include "BatchReasons.h"

namespace brevasto {

qint64 BatchReasons::keep(const QString &reason)
{
    if (reason.isEmpty() || m_failed)
        return -1;
    // A repeated reason gets the offset of its first copy, as long as it is still in m_recent.
    if (const auto found = m_recent.constFind(reason); found != m_recent.cend())
        return *found;
    if (!m_file.isOpen() && !m_file.open()) {
        // Once set, every later keep() returns -1 without trying the file again.
        m_failed = true;
        return -1;
    }
    const QByteArray bytes = reason.toUtf8();
    const qint64 at = m_file.pos();
    const quint32 size = quint32(bytes.size());
    if (m_file.write(reinterpret_cast<const char *>(&size), sizeof size) != sizeof size
        || m_file.write(bytes) != bytes.size()) {
        m_failed = true;
        return -1;
    }
    // Clearing the whole map caps its memory; a reason repeated after that is written again at a
    // new offset.
    if (m_recent.size() >= 4096)
        m_recent.clear();
    m_recent.insert(reason, at);
    return at;
}

QString BatchReasons::flushed()
{
    if (!m_file.isOpen() || !m_file.flush())
        return {};
    return m_file.fileName();
}

QString BatchReasons::read(QFile &file, qint64 at)
{
    quint32 size = 0;
    if (!file.seek(at) || file.read(reinterpret_cast<char *>(&size), sizeof size) != sizeof size)
        return {};
    return QString::fromUtf8(file.read(size));
}

QString BatchReasons::text(qint64 at) const
{
    if (at < 0)
        return {};
    if (const QString *shown = m_shown.object(at))
        return *shown;
    // Flushing first makes the separate reader see bytes still buffered in m_file.
    const QString name = const_cast<BatchReasons *>(this)->flushed();
    if (name.isEmpty())
        return {};
    // The reader opens once and is reused by every later call.
    if (!m_reader.isOpen()) {
        m_reader.setFileName(name);
        if (!m_reader.open(QIODevice::ReadOnly))
            return {};
    }
    const QString text = read(m_reader, at);
    m_shown.insert(at, new QString(text));
    return text;
}

} // namespace brevasto
