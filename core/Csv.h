#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringDecoder>

#include <optional>

namespace brevasto {

// One record of a CSV file: its fields, the line it starts on, and what was wrong with
// it when it could not be read.
struct CsvRecord
{
    QList<QByteArray> fields;
    int line = 0;
    QString error;
    qint64 offset = 0; // where the record starts in the text, as UTF-8
};

// The most a record may hold: no name or link comes near it, and a file whose quoting
// went wrong early is read on without holding the rest of it in memory.
inline constexpr qsizetype MostCsvRecordBytes = 8 * 1024 * 1024;

// Reads CSV text (RFC 4180: fields parted by a separator, double quotes around a field
// that holds separators, quotes or line breaks, "" for a quote inside one) piece by piece
// as it arrives, in memory bounded by the longest record. Line breaks may be CR LF, LF or
// a lone CR. A UTF-8 byte order mark and a first line "sep=X", as spreadsheets write it
// to name their separator, are no record. A record with broken quoting is given with an
// error, and reading goes on at the next line.
class CsvParser
{
public:
    explicit CsvParser(char separator = ',');

    // A parser that starts inside the text, at a record's first byte: no byte order mark
    // or "sep=" line is looked for there.
    static CsvParser atRecord(char separator);

    // Takes the next bytes of the text; the records they complete are appended.
    void feed(QByteArrayView bytes, QList<CsvRecord> &records);
    // The text has ended: the last record, if it is still open, is appended.
    void finish(QList<CsvRecord> &records);

private:
    enum class State { Head, FieldStart, Unquoted, Quoted, QuoteInQuoted, Garbage, AfterCr };

    void consume(QByteArrayView bytes, QList<CsvRecord> &records);
    void append(QByteArrayView bytes);
    void endField();
    void endRecord(char lineEnd, QList<CsvRecord> &records);
    void fail(const QString &error);

    char m_separator;
    State m_state = State::Head;
    QByteArray m_head; // the first bytes, until the byte order mark and a sep= line are known
    CsvRecord m_record;
    QByteArray m_field;
    qsizetype m_lastFields = 2;
    bool m_inRecord = false;
    bool m_crInQuotes = false; // a CR inside quotes, a line of its own unless LF follows
    qsizetype m_recordBytes = 0;
    int m_line = 1;
    int m_opened = 0;      // the line the open quoted field began on
    qint64 m_streamAt = 0; // the text's bytes consumed before the current piece
};

// Splits the whole of a CSV text into records, as CsvParser reads it.
QList<CsvRecord> ParseCsv(const QByteArray &text, char separator = ',');

// The record that starts at the beginning of `text`, when `text` holds the whole of it;
// nothing when the record goes on past it.
std::optional<CsvRecord> CsvRecordAt(QByteArrayView text, char separator, bool textEnds);

// A CSV file's bytes as spreadsheets export them, made UTF-8 piece by piece: UTF-8 with or
// without a byte order mark passes as it is, UTF-16 (little or big endian) with one is
// decoded. Anything else is refused with the reason, which names the encoding the bytes
// look like and how to export UTF-8.
class CsvDecoder
{
public:
    // The next bytes of the file as UTF-8; a character cut at the end waits for the rest.
    QByteArray decode(QByteArrayView bytes);
    // The file has ended: the rest of its text.
    QByteArray finish();
    // True as soon as the bytes so far show that the file cannot be read as text.
    bool failed() const { return m_failed; }
    // True when the text differs from the file's bytes (UTF-16 made UTF-8).
    bool transcodes() const { return m_encoding == Encoding::Utf16; }
    // Why it cannot, after finish(); with the bytes seen so far before.
    QString error() const;

private:
    enum class Encoding { Unknown, Utf8, Utf16 };

    QByteArray start(QByteArrayView bytes);

    Encoding m_encoding = Encoding::Unknown;
    QByteArray m_pending; // the start of the file, or of a character cut between pieces
    QStringDecoder m_utf16;
    QString m_highSurrogate; // the first half of a pair cut between pieces
    qint64 m_utf16Bytes = 0;
    bool m_failed = false;
    bool m_utf16Broken = false;
    bool m_windows = false; // a byte 0x80 to 0x9F seen: printable in Windows-1252 only
};

// The bytes of a file decoded as CsvDecoder does it, whole; the reason it cannot be read,
// or an empty string.
QString DecodeCsv(QByteArray &bytes);

// The separator of UTF-8 CSV text: the one a first line "sep=X" names; else the one of
// comma, semicolon and tab that makes the first row that is not blank hold every one of
// `header` (as names, in any order and case); else a comma. Only the start of the text is
// looked at.
char CsvSeparator(const QByteArray &text, const QList<QByteArray> &header);

// A CSV file read record by record, decoded and with its separator found, in bounded
// memory whatever its size.
class CsvFile
{
public:
    // `header`: the names the header row holds, by which the separator is found.
    CsvFile(const QString &path, const QList<QByteArray> &header);

    // False with the reason in error() when the file cannot be opened.
    bool open();
    // The next record; false at the end of the file or when it cannot be read on (see
    // error()).
    bool next(CsvRecord &record);
    // Why the file could not be read: opened, read, or decoded. Empty when it was.
    QString error() const { return m_error; }
    // True when the error is the file's encoding: none of it can be trusted.
    bool badEncoding() const { return m_badEncoding; }
    // The separator found; known once the file is open.
    char separator() const { return m_separator; }
    // Records' offsets count the text as UTF-8. When that is not the file's own bytes,
    // the text read so far is also written to `copy`, where the offsets find it; set
    // before open().
    void copyTextTo(QIODevice *copy) { m_copy = copy; }
    // True when the text was written to the copy: the file's bytes are not its text.
    bool copied() const { return m_copied; }

private:
    void keep(const QByteArray &text);

    bool fill();
    bool failEncoding();

    QFile m_file;
    QList<QByteArray> m_header;
    CsvDecoder m_decoder;
    std::optional<CsvParser> m_parser;
    QList<CsvRecord> m_ready;
    qsizetype m_taken = 0;
    bool m_ended = false;
    QString m_error;
    bool m_badEncoding = false;
    char m_separator = ',';
    QIODevice *m_copy = nullptr;
    bool m_copied = false;
};

} // namespace brevasto
