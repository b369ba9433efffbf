#include "Csv.h"

#include <QStringDecoder>

#include <algorithm>

namespace brevasto {

namespace {

// The separator a first line "sep=X" names, with the length of that line and its break.
std::pair<char, qsizetype> SeparatorLine(const QByteArray &text, qsizetype from)
{
    if (text.size() < from + 5 || !text.mid(from, 4).startsWith("sep="))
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

} // namespace

QString DecodeCsv(QByteArray &bytes)
{
    const auto utf16 = [&bytes](QStringDecoder::Encoding encoding, const char *name) {
        QStringDecoder decode(encoding, QStringDecoder::Flag::Stateless);
        const QString text = decode(QByteArrayView(bytes).sliced(2));
        // Qt's decoder lets an unpaired surrogate through, which no text has.
        bool broken = decode.hasError() || bytes.size() % 2 != 0;
        for (qsizetype i = 0; i < text.size() && !broken; ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            else
                broken = text[i].isSurrogate();
        }
        if (broken)
            return QStringLiteral("the file begins as %1 text but is not").arg(QLatin1String(name));
        bytes = text.toUtf8();
        return QString();
    };
    if (bytes.startsWith("\xFF\xFE"))
        return utf16(QStringDecoder::Utf16LE, "UTF-16");
    if (bytes.startsWith("\xFE\xFF"))
        return utf16(QStringDecoder::Utf16BE, "UTF-16");
    if (bytes.isValidUtf8()) // checked in place: a file of any size is not copied for it
        return {};
    // Bytes 0x80 to 0x9F are printable in Windows-1252 (€, quotes, dashes) and control
    // characters in Latin-1, where no one writes them.
    const bool windows = std::any_of(bytes.cbegin(), bytes.cend(), [](char c) {
        const auto code = static_cast<unsigned char>(c);
        return code >= 0x80 && code <= 0x9F;
    });
    return QStringLiteral("the file is not UTF-8 text; it looks like %1. Export it from your spreadsheet "
                          "as CSV in UTF-8 (LibreOffice: Character set \"Unicode (UTF-8)\"; Excel: \"CSV "
                          "UTF-8 (Comma delimited)\")")
        .arg(windows ? QStringLiteral("Windows-1252 (Western European)")
                     : QStringLiteral("Latin-1 (ISO 8859-1)"));
}

char CsvSeparator(const QByteArray &text, const QList<QByteArray> &header)
{
    const qsizetype start = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (const auto [named, length] = SeparatorLine(text, start); length > 0)
        return named;
    // The header stands in the first lines: a file of any size is read no further.
    const QByteArray head = text.left(64 * 1024);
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

QList<CsvRecord> ParseCsv(const QByteArray &text, char separator)
{
    QList<CsvRecord> records;
    qsizetype at = text.startsWith("\xEF\xBB\xBF") ? 3 : 0; // a UTF-8 byte order mark
    int line = 1;
    const qsizetype size = text.size();
    if (const auto [named, length] = SeparatorLine(text, at); length > 0) {
        at += length;
        ++line;
    }

    // A line ends with CR LF, LF, or a lone CR (as old Mac files have it).
    const auto atLineEnd = [&](qsizetype i) { return i >= size || text[i] == '\n' || text[i] == '\r'; };
    const auto skipLineEnd = [&](qsizetype &i) {
        if (i < size && text[i] == '\r')
            ++i;
        else if (i < size && text[i] == '\n')
            ++i;
        if (i > 0 && text[i - 1] == '\r' && i < size && text[i] == '\n')
            ++i;
        ++line;
    };

    while (at < size) {
        CsvRecord record;
        record.line = line;
        QByteArray field;
        for (;;) {
            if (at < size && text[at] == '"') {
                // A quoted field runs to the next quote that is not doubled.
                const int opened = line;
                ++at;
                bool closed = false;
                while (at < size) {
                    if (text[at] == '"') {
                        if (at + 1 < size && text[at + 1] == '"') {
                            field += '"';
                            at += 2;
                            continue;
                        }
                        ++at;
                        closed = true;
                        break;
                    }
                    if (text[at] == '\n' || (text[at] == '\r' && (at + 1 >= size || text[at + 1] != '\n')))
                        ++line;
                    field += text[at++];
                }
                if (!closed) {
                    record.error =
                        QStringLiteral("a quoted field opened on line %1 is never closed").arg(opened);
                    records += record;
                    return records;
                }
                if (!atLineEnd(at) && text[at] != separator) {
                    record.error = QStringLiteral("text after the closing quote of a field");
                    while (!atLineEnd(at))
                        ++at;
                    skipLineEnd(at);
                    records += record;
                    break;
                }
            } else {
                while (!atLineEnd(at) && text[at] != separator)
                    field += text[at++];
            }
            record.fields += field;
            field.clear();
            if (at < size && text[at] == separator) {
                ++at;
                continue;
            }
            skipLineEnd(at);
            records += record;
            break;
        }
    }
    return records;
}

} // namespace brevasto
