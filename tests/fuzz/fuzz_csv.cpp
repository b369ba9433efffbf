// The CSV reader on any bytes, as --batch reads a file (decoded, its separator found): it
// ends, and records it read without error, written back with RFC 4180 quoting and that
// separator and read again, are the same records.

#include "Csv.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray text(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (!brevasto::DecodeCsv(text).isEmpty())
        return 0;
    const char separator = brevasto::CsvSeparator(text, {"name", "link"});
    const QList<brevasto::CsvRecord> records = brevasto::ParseCsv(text, separator);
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
