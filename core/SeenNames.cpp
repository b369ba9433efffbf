#include "SeenNames.h"

#include <QHash>
#include <QtEndian>

#include <cstring>

namespace brevasto {

namespace {

// Lines as big-endian bytes sort in the order of their numbers.
QByteArray LineKey(quint32 line)
{
    QByteArray key(sizeof line, Qt::Uninitialized);
    qToBigEndian(line, key.data());
    return key;
}

} // namespace

void SeenNames::add(QByteArrayView name, int line)
{
    // Only equal names need to meet: sorted behind their hash, most comparisons end in its
    // first bytes instead of a prefix that many names share ("page-1", "page-2", ...).
    char key[sizeof(quint64) + 256];
    if (name.size() > qsizetype(sizeof key - sizeof(quint64))) {
        QByteArray longKey(sizeof(quint64), Qt::Uninitialized);
        qToBigEndian(quint64(qHash(name)), longKey.data());
        longKey += name;
        m_names.add(longKey, quint32(line));
        return;
    }
    qToBigEndian(quint64(qHash(name)), key);
    if (!name.isEmpty())
        std::memcpy(key + sizeof(quint64), name.data(), std::size_t(name.size()));
    m_names.add(QByteArrayView(key, qsizetype(sizeof(quint64)) + name.size()), quint32(line));
}

bool SeenNames::find(const std::function<void(int line)> &repeated)
{
    if (!m_names.sort())
        return false;
    QByteArray name, previous;
    quint32 line = 0, first = 0;
    bool any = false;
    while (m_names.next(name, line)) {
        if (any && name == previous) {
            m_repeats.add(LineKey(line), first);
            if (repeated)
                repeated(int(line));
        } else {
            std::swap(previous, name); // both keep their bytes for the next names
            first = line;
            any = true;
        }
    }
    if (!m_names.error().isEmpty() || !m_repeats.sort())
        return false;
    return advance() || m_repeats.error().isEmpty();
}

bool SeenNames::advance()
{
    QByteArray key;
    m_have = m_repeats.next(key, m_first);
    if (m_have)
        m_line = qFromBigEndian<quint32>(key.constData());
    return m_have;
}

int SeenNames::earlierLine(int line)
{
    while (m_have && m_line < quint32(line))
        advance();
    return m_have && m_line == quint32(line) ? int(m_first) : 0;
}

QString SeenNames::error() const
{
    return m_names.error().isEmpty() ? m_repeats.error() : m_names.error();
}

} // namespace brevasto
