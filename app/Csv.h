#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace brevasto {

// One record of a CSV file: its fields, the line it starts on, and what was wrong with
// it when it could not be read.
struct CsvRecord
{
    QList<QByteArray> fields;
    int line = 0;
    QString error;
};

// Splits CSV text (RFC 4180: fields parted by `separator`, double quotes around a field
// that holds separators, quotes or line breaks, "" for a quote inside one) into records.
// Line breaks may be CR LF, LF or a lone CR. A first line "sep=X", as spreadsheets write
// it to name their separator, is no record. A record with broken quoting is returned with
// an error and reading goes on at the next line.
QList<CsvRecord> ParseCsv(const QByteArray &text, char separator = ',');

// A CSV file's bytes as spreadsheets export them, made UTF-8 in place: UTF-8 with or
// without a byte order mark stays, UTF-16 (little or big endian) with one is decoded.
// Anything else is refused: the reason, naming the encoding the bytes look like and how
// to export UTF-8, or an empty string.
QString DecodeCsv(QByteArray &bytes);

// The separator of UTF-8 CSV text: the one a first line "sep=X" names; else the one of
// comma, semicolon and tab that makes the first row that is not blank hold every one of
// `header` (as names, in any order and case); else a comma.
char CsvSeparator(const QByteArray &text, const QList<QByteArray> &header);

} // namespace brevasto
