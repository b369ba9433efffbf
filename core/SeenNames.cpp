#include "SeenNames.h"

#include <QtEndian>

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
            previous = std::move(name);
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
