/*
 * Sorts entries of key bytes and a number under a memory budget. add() appends each key to one
 * shared buffer and records an Entry for it; once the budget is passed, it sorts the batch and
 * writes it to a temporary file of its own. sort() ends adding: with no file written it sorts in
 * memory, else it writes the rest and heaps each file's first entry. next() then walks the array
 * or merges the files; any error stops both.
 */
#include "ExternalSorter.h"

#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace brevasto {

namespace {

// Each entry costs its bookkeeping besides its key.
constexpr qsizetype EntryCost = 32;

// Keys shorter than eight bytes are padded with zeros. Read big-endian, the number orders like the
// bytes: "ab" gives 0x6162000000000000, below any key that begins with "ac".
quint64 PrefixOf(QByteArrayView key)
{
    unsigned char bytes[sizeof(quint64)] = {};
    std::memcpy(bytes, key.data(), std::min<std::size_t>(sizeof bytes, std::size_t(key.size())));
    return qFromBigEndian<quint64>(bytes);
}

// Orders by key bytes first, and by value only between equal keys.
bool Before(QByteArrayView leftKey, quint32 leftValue, QByteArrayView rightKey, quint32 rightValue)
{
    const int order = leftKey.compare(rightKey);
    return order < 0 || (order == 0 && leftValue < rightValue);
}

} // namespace

// One sorted batch on disk, read back entry by entry: [key size][value][key bytes].
struct ExternalSorter::Run
{
    QTemporaryFile file;
    QByteArray key;
    quint32 value = 0;

    // Reads the next record into key and value; false at end of file, or when the header or key
    // comes back short.
    bool advance()
    {
        quint32 head[2];
        if (file.read(reinterpret_cast<char *>(head), sizeof head) != sizeof head)
            return false;
        key = file.read(head[0]);
        value = head[1];
        return key.size() == qsizetype(head[0]);
    }
};

ExternalSorter::ExternalSorter(qsizetype budget)
    : m_budget(budget)
{}

ExternalSorter::~ExternalSorter() = default;

QByteArrayView ExternalSorter::keyOf(const Entry &entry) const
{
    return QByteArrayView(m_keys.constData() + entry.offset, entry.size);
}

void ExternalSorter::add(QByteArrayView key, quint32 value)
{
    // An empty key gets prefix zero without PrefixOf; offset marks where its bytes will start in
    // m_keys.
    m_entries.push_back({key.isEmpty() ? 0 : PrefixOf(key), m_keys.size(), quint32(key.size()), value});
    m_keys += key;
    // The cost is key bytes plus EntryCost for each entry: 1000 keys of 20 bytes cost 20000 +
    // 32000 bytes. Once an error is set no more spills happen, so later entries stay in memory.
    if (m_keys.size() + qsizetype(m_entries.size()) * EntryCost > m_budget && m_error.isEmpty())
        spill();
}

void ExternalSorter::sortInMemory()
{
    // Prefixes settle most pairs; equal prefixes fall back to the whole key, then the value.
    std::sort(m_entries.begin(), m_entries.end(), [this](const Entry &left, const Entry &right) {
        if (left.prefix != right.prefix)
            return left.prefix < right.prefix;
        return Before(keyOf(left), left.value, keyOf(right), right.value);
    });
}

bool ExternalSorter::spill()
{
    sortInMemory();
    auto run = std::make_unique<Run>();
    if (!run->file.open()) {
        m_error = run->file.errorString();
        return false;
    }
    // Each record is the key size and the value as two native quint32s, then the key bytes, in the
    // order Run::advance reads them.
    for (const Entry &entry : m_entries) {
        const quint32 head[2] = {entry.size, entry.value};
        if (run->file.write(reinterpret_cast<const char *>(head), sizeof head) != sizeof head
            || run->file.write(keyOf(entry).data(), entry.size) != entry.size) {
            m_error = run->file.errorString();
            return false;
        }
    }
    if (!run->file.flush()) {
        m_error = run->file.errorString();
        return false;
    }
    // Memory is freed only after the run is stored; on failure the entries stay and m_error says
    // why.
    m_runs.push_back(std::move(run));
    m_entries.clear();
    m_entries.shrink_to_fit();
    m_keys.clear();
    m_keys.squeeze();
    return true;
}

bool ExternalSorter::sort()
{
    m_sorted = true;
    if (!m_error.isEmpty())
        return false;
    if (m_runs.empty()) {
        sortInMemory();
        return true;
    }
    // Leftover entries become one more run, so the merge sees every entry.
    if (!m_entries.empty() && !spill())
        return false;
    for (const auto &run : m_runs) {
        // Writing left each file at its end, so it is rewound; only runs with a first entry join
        // the heap.
        if (!run->file.seek(0)) {
            m_error = run->file.errorString();
            return false;
        }
        if (run->advance())
            m_heap.push_back(run.get());
    }
    // The arguments are swapped so the standard max-heap keeps the smallest key and value at its
    // front.
    const auto later = [](const Run *left, const Run *right) {
        return Before(right->key, right->value, left->key, left->value);
    };
    std::make_heap(m_heap.begin(), m_heap.end(), later);
    return true;
}

bool ExternalSorter::next(QByteArray &key, quint32 &value)
{
    if (!m_sorted || !m_error.isEmpty())
        return false;
    if (m_runs.empty()) {
        if (m_taken == m_entries.size())
            return false;
        const Entry &entry = m_entries[m_taken++];
        // Into the bytes `key` holds already, when they are its own: no allocation a key.
        const QByteArrayView bytes = keyOf(entry);
        key.resize(bytes.size());
        if (!bytes.isEmpty())
            std::memcpy(key.data(), bytes.data(), std::size_t(bytes.size()));
        value = entry.value;
        return true;
    }
    if (m_heap.empty())
        return false;
    const auto later = [](const Run *left, const Run *right) {
        return Before(right->key, right->value, left->key, left->value);
    };
    // pop_heap moves the smallest run to the back; its entry is handed out before the run reads
    // its next one.
    std::pop_heap(m_heap.begin(), m_heap.end(), later);
    Run *run = m_heap.back();
    key = std::move(run->key);
    value = run->value;
    if (run->advance()) {
        std::push_heap(m_heap.begin(), m_heap.end(), later);
    } else {
        // A read error is recorded, yet this entry is still returned; the next call then returns
        // false.
        if (run->file.error() != QFileDevice::NoError)
            m_error = run->file.errorString();
        m_heap.pop_back();
    }
    return true;
}

} // namespace brevasto
