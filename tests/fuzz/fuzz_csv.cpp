// The CSV reader on any bytes, as --batch reads a file (decoded, its separator found): it
// ends; decoded and parsed in pieces, as a file arrives, the bytes give what they give
// whole; and records read without error, written back with RFC 4180 quoting and that
// separator and read again, are the same records.

#include "Csv.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray text(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // The piece size comes from the input itself, so that every cut is tried.
    const qsizetype piece = size > 0 ? data[0] % 7 + 1 : 1;
    brevasto::CsvDecoder decoder;
    QByteArray decoded;
    for (qsizetype at = 0; at < text.size(); at += piece)
        decoded += decoder.decode(QByteArrayView(text).sliced(at, std::min(piece, text.size() - at)));
    decoded += decoder.finish();
    const QString error = brevasto::DecodeCsv(text);
    if (error != decoder.error() || (error.isEmpty() && decoded != text))
        std::abort();
    if (!error.isEmpty())
        return 0;
    const char separator = brevasto::CsvSeparator(text, {"name", "link"});
    const QList<brevasto::CsvRecord> records = brevasto::ParseCsv(text, separator);
    QList<brevasto::CsvRecord> inPieces;
    brevasto::CsvParser parser(separator);
    for (qsizetype at = 0; at < text.size(); at += piece)
        parser.feed(QByteArrayView(text).sliced(at, std::min(piece, text.size() - at)), inPieces);
    parser.finish(inPieces);
    if (inPieces.size() != records.size())
        std::abort();
    for (qsizetype i = 0; i < records.size(); ++i)
        if (inPieces[i].line != records[i].line || inPieces[i].error != records[i].error
            || inPieces[i].fields != records[i].fields)
            std::abort();
    QByteArray written;
    for (const brevasto::CsvRecord &record : records) {
        if (!record.error.isEmpty())
            return 0;
        QList<QByteArray> quoted;
        for (QByteArray field : record.fields)
            quoted += '"' + field.replace('"', "\"\"") + '"';
        written += quoted.join(separator) + "\r\n";
    }
    const QList<brevasto::CsvRecord> again = brevasto::ParseCsv(written, separator);
    if (again.size() != records.size())
        std::abort();
    for (qsizetype i = 0; i < records.size(); ++i)
        if (!again[i].error.isEmpty() || again[i].fields != records[i].fields)
            std::abort();
    return 0;
}
