/*
 * Turns a CSV file's bytes into records in bounded memory. CsvDecoder makes the bytes UTF-8 piece
 * by piece; CsvFile reads the file, finds the separator in the decoded start, and feeds the text
 * to a CsvParser, a state machine over bytes that emits each record with its line and its offset
 * in the text. CsvFile::next hands out records from a batch refilled a megabyte of file at a time,
 * and a decoding failure ends reading for good. ParseCsv and CsvRecordAt run the same parser over
 * text already in memory.
 */
#include "Csv.h"

#include <algorithm>
#include <cstring>

namespace brevasto {

namespace {

// The separator a first line "sep=X" names, with the length of that line and its break.
// `text` must hold the first line's 7 bytes after `from`, or end sooner.
std::pair<char, qsizetype> SeparatorLine(QByteArrayView text, qsizetype from)
{
    // For "sep=;\r\n" from 0, the byte at 5 is a CR, the named separator is ';' and the length is
    // 7; "sep=;x" is no separator line.
    if (text.size() < from + 5 || !text.sliced(from, 4).startsWith("sep="))
        return {0, 0};
    qsizetype end = from + 5;
    if (end < text.size() && text[end] != '\r' && text[end] != '\n')
        return {0, 0};
    // A quote or a line break cannot part fields.
    const char named = text[from + 4];
    if (named == '"' || named == '\r' || named == '\n')
        return {0, 0};
    if (end < text.size() && text[end] == '\r')
        ++end;
    if (end < text.size() && text[end] == '\n')
        ++end;
    return {named, end - from};
}

constexpr QByteArrayView ByteOrderMark = "\xEF\xBB\xBF";
// The byte order mark and "sep=X\r\n": enough of the start to know both.
constexpr qsizetype HeadBytes = 3 + 7;
// Each field costs its bookkeeping besides its bytes: a row of nothing but separators
// must not hold memory without bound either.
constexpr qsizetype FieldCost = 32;

} // namespace

CsvParser::CsvParser(char separator)
    : m_separator(separator)
{}

CsvParser CsvParser::atRecord(char separator)
{
    CsvParser parser(separator);
    parser.m_state = State::FieldStart;
    return parser;
}

void CsvParser::feed(QByteArrayView bytes, QList<CsvRecord> &records)
{
    // Nothing is parsed until HeadBytes have come, since a byte order mark or sep= line could
    // still be cut between pieces.
    if (m_state == State::Head) {
        m_head += bytes;
        if (m_head.size() < HeadBytes)
            return;
        // These bytes are already in m_head, which consume parses first; passing them again would
        // read them twice.
        bytes = {};
    }
    consume(bytes, records);
}

void CsvParser::finish(QList<CsvRecord> &records)
{
    // In Head state this parses a text shorter than HeadBytes; otherwise no bytes are read.
    consume({}, records);
    switch (m_state) {
    // AfterCr means the last record already ended with its CR, and Head cannot remain after the
    // consume above.
    case State::Head:
    case State::AfterCr:
        break;
    case State::FieldStart:
        // For "a," the record gets "a" and ""; after a final line break nothing is open and no
        // record is added.
        if (m_inRecord) { // after a separator: one more empty field
            endField();
            records += std::exchange(m_record, {});
        }
        break;
    case State::Unquoted:
    // A closing quote at the very end of the text ends its field as usual.
    case State::QuoteInQuoted:
        endField();
        records += std::exchange(m_record, {});
        break;
    case State::Quoted:
        m_record.error = QStringLiteral("a quoted field opened on line %1 is never closed").arg(m_opened);
        records += std::exchange(m_record, {});
        break;
    // The record holds only its error; its fields were dropped.
    case State::Garbage:
        records += std::exchange(m_record, {});
        break;
    }
    // With no record open, a second finish appends nothing.
    m_state = State::AfterCr; // nothing more
    m_inRecord = false;
}

void CsvParser::consume(QByteArrayView bytes, QList<CsvRecord> &records)
{
    if (m_state == State::Head) {
        // Called with the head complete, or at the end of the text.
        const QByteArray head = std::exchange(m_head, {});
        qsizetype at = head.startsWith(ByteOrderMark) ? ByteOrderMark.size() : 0;
        if (const auto [named, length] = SeparatorLine(head, at); length > 0) {
            at += length;
            ++m_line;
        }
        m_state = State::FieldStart;
        // Offsets stay positions in the whole text: after "sep=;\r\n" the first record's offset is
        // 7.
        m_streamAt = at;
        consume(QByteArrayView(head).sliced(at), records);
    }

    const qint64 base = m_streamAt;
    m_streamAt += bytes.size();
    const char *data = bytes.data();
    const qsizetype size = bytes.size();
    const char separator = m_separator;
    qsizetype at = 0;
    while (at < size) {
        const char c = data[at];
        switch (m_state) {
        case State::Head:
            break;
        // A CR ends a record at once; an LF right after it is the same break, so "\r\n" counts one
        // line even when split between pieces.
        case State::AfterCr:
            m_state = State::FieldStart;
            if (c == '\n')
                ++at;
            break;
        case State::FieldStart:
            // A record's line and offset are those of its first byte. A blank line becomes a
            // record of one empty field.
            if (!m_inRecord) {
                m_inRecord = true;
                m_record.line = m_line;
                m_record.offset = base + at;
                m_recordBytes = 0;
            }
            // A quote opens a quoted field only at a field's start; inside unquoted text it is
            // kept as a byte.
            if (c == '"') {
                m_opened = m_line;
                m_state = State::Quoted;
                ++at;
            } else {
                m_state = State::Unquoted;
            }
            break;
        case State::Unquoted: {
            qsizetype end = at;
            while (end < size && data[end] != separator && data[end] != '\n' && data[end] != '\r')
                ++end;
            append(bytes.sliced(at, end - at));
            at = end;
            // The piece ended inside the field, which stays in m_field until more bytes come.
            if (at == size)
                break;
            endField();
            if (data[at] == separator) {
                m_state = State::FieldStart;
                ++at;
            } else {
                endRecord(data[at++], records);
            }
            break;
        }
        case State::Quoted: {
            // A CR at the end of the last piece counted no line yet: an LF now counts it below,
            // any other byte means the CR was a line of its own.
            if (m_crInQuotes) {
                m_crInQuotes = false;
                if (c != '\n')
                    ++m_line;
            }
            qsizetype end = at;
            while (end < size && data[end] != '"' && data[end] != '\n' && data[end] != '\r')
                ++end;
            append(bytes.sliced(at, end - at));
            at = end;
            if (at == size)
                break;
            // Whether the quote closes the field or is the first of a "" pair is decided by the
            // next byte.
            if (data[at] == '"') {
                m_state = State::QuoteInQuoted;
            } else {
                if (data[at] == '\n')
                    ++m_line;
                else
                    m_crInQuotes = true;
                // A line break inside quotes is part of the field's text.
                append(bytes.sliced(at, 1));
            }
            ++at;
            break;
        }
        case State::QuoteInQuoted:
            if (c == '"') {
                append("\"");
                m_state = State::Quoted;
                ++at;
            } else if (c == separator) {
                endField();
                m_state = State::FieldStart;
                ++at;
            } else if (c == '\n' || c == '\r') {
                endField();
                endRecord(c, records);
                ++at;
            } else {
                // For "ab"c the record is given with this error, and the rest of its line is
                // skipped.
                fail(QStringLiteral("text after the closing quote of a field"));
                m_state = State::Garbage;
            }
            break;
        case State::Garbage:
            while (at < size && data[at] != '\n' && data[at] != '\r')
                ++at;
            if (at < size)
                endRecord(data[at++], records);
            break;
        }
    }
}

void CsvParser::append(QByteArrayView bytes)
{
    m_recordBytes += bytes.size();
    // Bytes are counted even after an error, so a record that goes on is skipped without being
    // held.
    if (m_recordBytes > MostCsvRecordBytes)
        fail(QStringLiteral("the row holds more than %1 MiB; no name or link is that long")
                 .arg(MostCsvRecordBytes / (1024 * 1024)));
    if (!m_record.error.isEmpty())
        return;
    // Most fields come whole in one piece: made at their size at once.
    if (m_field.isEmpty())
        m_field = bytes.toByteArray();
    else
        m_field += bytes;
}

void CsvParser::endField()
{
    m_recordBytes += FieldCost;
    // An empty append reports the same limit without repeating its message.
    if (m_recordBytes > MostCsvRecordBytes)
        append({});
    if (!m_record.error.isEmpty())
        return;
    // Records mostly have as many fields as the one before.
    if (m_record.fields.isEmpty())
        m_record.fields.reserve(m_lastFields);
    m_record.fields += std::exchange(m_field, {});
}

void CsvParser::endRecord(char lineEnd, QList<CsvRecord> &records)
{
    // Clamped to 1..16, so a single wide row cannot make every later record reserve much.
    m_lastFields = std::clamp<qsizetype>(m_record.fields.size(), 1, 16);
    records += std::exchange(m_record, {});
    m_field.clear();
    m_inRecord = false;
    ++m_line;
    // After a CR the parser waits to swallow an LF that may follow.
    m_state = lineEnd == '\r' ? State::AfterCr : State::FieldStart;
}

void CsvParser::fail(const QString &error)
{
    // The first reason stands; what the record held is of no more use.
    if (m_record.error.isEmpty()) {
        m_record.error = error;
        m_record.fields.clear();
        m_field.clear();
    }
}

QList<CsvRecord> ParseCsv(const QByteArray &text, char separator)
{
    QList<CsvRecord> records;
    CsvParser parser(separator);
    parser.feed(text, records);
    parser.finish(records);
    return records;
}

std::optional<CsvRecord> CsvRecordAt(QByteArrayView text, char separator, bool textEnds)
{
    QList<CsvRecord> records;
    CsvParser parser = CsvParser::atRecord(separator);
    parser.feed(text, records);
    // A record that ends with the text and no line break is complete only through finish.
    if (records.isEmpty() && textEnds)
        parser.finish(records);
    if (records.isEmpty())
        return std::nullopt;
    // Only the first record is given, whatever else the text completes.
    return records.takeFirst();
}

QByteArray CsvDecoder::start(QByteArrayView bytes)
{
    m_pending += bytes;
    // Two bytes are needed to tell a UTF-16 byte order mark; fewer wait in m_pending.
    if (m_pending.size() < 2)
        return {};
    if (m_pending.startsWith("\xFF\xFE") || m_pending.startsWith("\xFE\xFF")) {
        m_encoding = Encoding::Utf16;
        m_utf16 = QStringDecoder(m_pending.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                                  : QStringDecoder::Utf16BE);
        // The byte order mark is not text and is dropped.
        const QByteArray rest = std::exchange(m_pending, {}).sliced(2);
        return decode(rest);
    }
    // Anything else is read as UTF-8; a UTF-8 byte order mark stays in the text for the parser to
    // skip.
    m_encoding = Encoding::Utf8;
    return decode(std::exchange(m_pending, {}));
}

QByteArray CsvDecoder::decode(QByteArrayView bytes)
{
    switch (m_encoding) {
    case Encoding::Unknown:
        return start(bytes);
    case Encoding::Utf16: {
        // Counted so that finish can refuse an odd number of bytes.
        m_utf16Bytes += bytes.size();
        QString text = m_highSurrogate + m_utf16(bytes);
        m_highSurrogate.clear();
        // A high surrogate at the end waits for its pair in the next piece.
        if (!text.isEmpty() && text.back().isHighSurrogate()) {
            m_highSurrogate = text.back();
            text.chop(1);
        }
        // Qt's decoder lets an unpaired surrogate through, which no text has.
        for (qsizetype i = 0; i < text.size() && !m_utf16Broken; ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            else
                m_utf16Broken = text[i].isSurrogate();
        }
        // Once failed, every later call gives no text.
        m_failed = m_failed || m_utf16Broken || m_utf16.hasError();
        return m_failed ? QByteArray() : text.toUtf8();
    }
    case Encoding::Utf8:
        break;
    }
    // Should the file prove not to be UTF-8, these bytes tell which encoding it looks like.
    m_windows = m_windows || std::any_of(bytes.begin(), bytes.end(), [](char c) {
                    const auto code = static_cast<unsigned char>(c);
                    return code >= 0x80 && code <= 0x9F;
                });
    if (m_failed)
        return {};
    QByteArray text = std::exchange(m_pending, {});
    text += bytes;
    // A character cut at the end waits for its other bytes.
    qsizetype cut = text.size();
    // If the text ends E2 82, the continuation 82 is passed, E2 starts a 3-byte character, and
    // both bytes wait; an ASCII last byte cuts nothing.
    for (qsizetype back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto code = static_cast<unsigned char>(text[text.size() - back]);
        if ((code & 0xC0) == 0x80)
            continue; // a continuation byte
        const qsizetype length = code >= 0xF0 ? 4 : code >= 0xE0 ? 3 : code >= 0xC0 ? 2 : 1;
        if (length > back)
            cut = text.size() - back;
        break;
    }
    m_pending = text.sliced(cut);
    text.truncate(cut);
    // On invalid UTF-8 the file fails and held bytes are dropped.
    if (QByteArrayView(text).isValidUtf8())
        return text;
    m_failed = true;
    m_pending.clear();
    return {};
}

QByteArray CsvDecoder::finish()
{
    // With fewer than two bytes the file is taken as UTF-8, and the held byte is checked as such.
    if (m_encoding == Encoding::Unknown)
        m_encoding = Encoding::Utf8; // fewer than two bytes
    if (m_encoding == Encoding::Utf16) {
        // An odd byte count or a lone high surrogate at the end cannot be UTF-16 text.
        if (!m_highSurrogate.isEmpty() || m_utf16Bytes % 2 != 0)
            m_utf16Broken = m_failed = true;
        return {};
    }
    QByteArray rest = std::exchange(m_pending, {});
    if (m_failed || QByteArrayView(rest).isValidUtf8())
        return m_failed ? QByteArray() : rest;
    // The file ends inside a character.
    m_failed = true;
    return {};
}

QString CsvDecoder::error() const
{
    if (!m_failed)
        return {};
    if (m_encoding == Encoding::Utf16)
        return QStringLiteral("the file begins as UTF-16 text but is not");
    return QStringLiteral("the file is not UTF-8 text; it looks like %1. Export it from your spreadsheet "
                          "as CSV in UTF-8 (LibreOffice: Character set \"Unicode (UTF-8)\"; Excel: \"CSV "
                          "UTF-8 (Comma delimited)\")")
        .arg(m_windows ? QStringLiteral("Windows-1252 (Western European)")
                       : QStringLiteral("Latin-1 (ISO 8859-1)"));
}

QString DecodeCsv(QByteArray &bytes)
{
    CsvDecoder decoder;
    QByteArray text = decoder.decode(bytes);
    text += decoder.finish();
    if (decoder.failed())
        return decoder.error();
    // The bytes are replaced only when the whole file decodes.
    bytes = std::move(text);
    return {};
}

char CsvSeparator(const QByteArray &text, const QList<QByteArray> &header)
{
    const qsizetype start = text.startsWith(ByteOrderMark) ? ByteOrderMark.size() : 0;
    if (const auto [named, length] = SeparatorLine(text, start); length > 0)
        return named;
    // The header stands in the first lines: a file of any size is read no further.
    const QByteArray head = text.left(64 * 1024);
    // Each separator is tried on the first record that is not blank, and only on it: "name;link"
    // under ',' is one field, so ';' is the one found.
    for (const char separator : {',', ';', '\t'}) {
        for (const CsvRecord &record : ParseCsv(head, separator)) {
            if (record.fields.size() == 1 && record.fields[0].trimmed().isEmpty())
                continue; // blank
            QList<QByteArray> names;
            for (const QByteArray &field : record.fields)
                names += field.trimmed().toLower();
            if (std::all_of(header.cbegin(), header.cend(),
                            [&names](const QByteArray &wanted) { return names.contains(wanted); }))
                return separator;
            break;
        }
    }
    return ',';
}

CsvFile::CsvFile(const QString &path, const QList<QByteArray> &header)
    : m_file(path)
    , m_header(header)
{}

// Reads up to 64 KiB of decoded text, finds the separator in it, then feeds that same text to the
// parser, so nothing read is lost.
bool CsvFile::open()
{
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_error = m_file.errorString();
        return false;
    }
    // The separator is found in the file's start, which is then read as the rest is.
    QByteArray head;
    constexpr qsizetype headSize = 64 * 1024;
    while (head.size() < headSize && !m_ended) {
        const QByteArray bytes = m_file.read(headSize);
        if (bytes.isEmpty()) {
            if (m_file.error() != QFileDevice::NoError) {
                m_error = m_file.errorString();
                return false;
            }
            m_ended = true;
            head += m_decoder.finish();
        } else {
            head += m_decoder.decode(bytes);
        }
        if (m_decoder.failed())
            return !failEncoding();
    }
    m_separator = CsvSeparator(head, m_header);
    m_parser.emplace(m_separator);
    // The copy gets the text before any record's offset can refer to it.
    keep(head);
    m_parser->feed(head, m_ready);
    // At the end the parser is finished and dropped, so fill reads no more.
    if (m_ended) {
        m_parser->finish(m_ready);
        m_parser.reset();
    }
    return true;
}

bool CsvFile::failEncoding()
{
    // Read to the end only to say which encoding the file looks like.
    while (!m_ended && m_file.error() == QFileDevice::NoError) {
        const QByteArray bytes = m_file.read(1024 * 1024);
        m_ended = bytes.isEmpty();
        m_decoder.decode(bytes);
    }
    m_decoder.finish();
    m_error = m_decoder.error();
    m_badEncoding = true;
    // Records already parsed are dropped: none of a badly encoded file is handed out.
    m_ready.clear();
    m_parser.reset();
    return false;
}

bool CsvFile::fill()
{
    m_ready.clear();
    m_taken = 0;
    // A record longer than one read may take several reads before any record is ready.
    while (m_ready.isEmpty()) {
        if (!m_error.isEmpty() || !m_parser)
            return false;
        const QByteArray bytes = m_file.read(1024 * 1024);
        if (bytes.isEmpty() && m_file.error() != QFileDevice::NoError) {
            m_error = m_file.errorString();
            return false;
        }
        // An empty read without an error is the end of the file.
        m_ended = bytes.isEmpty();
        const QByteArray text = m_ended ? m_decoder.finish() : m_decoder.decode(bytes);
        if (m_decoder.failed())
            return failEncoding();
        keep(text);
        m_parser->feed(text, m_ready);
        if (m_ended) {
            m_parser->finish(m_ready);
            m_parser.reset();
        }
    }
    return true;
}

void CsvFile::keep(const QByteArray &text)
{
    // Only UTF-16 files are copied: for UTF-8 the file's own bytes are the text the offsets count.
    if (!m_copy || !m_decoder.transcodes())
        return;
    m_copied = true;
    // A short write keeps its reason; the next fill then stops reading.
    if (m_copy->write(text) != text.size() && m_error.isEmpty())
        m_error = m_copy->errorString();
}

bool CsvFile::next(CsvRecord &record)
{
    if (m_taken == m_ready.size() && !fill())
        return false;
    record = std::move(m_ready[m_taken++]);
    return true;
}

} // namespace brevasto
