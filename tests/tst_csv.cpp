// The CSV reader of --batch, on the cases of RFC 4180 and on the ways real files break it.

#include "Csv.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Each record as "LINE: field|field|..." or "LINE: !error".
QStringList Described(const QList<brevasto::CsvRecord> &records)
{
    QStringList described;
    for (const brevasto::CsvRecord &record : records) {
        QStringList fields;
        for (const QByteArray &field : record.fields)
            fields += QString::fromUtf8(field);
        described += u"%1: %2"_s.arg(record.line)
                         .arg(record.error.isEmpty() ? fields.join(u'|') : u'!' + record.error);
    }
    return described;
}

// The records of a text fed to the parser in pieces of `piece` bytes, as a file arrives.
QList<brevasto::CsvRecord> ParsedInPieces(const QByteArray &text, qsizetype piece, char separator = ',')
{
    QList<brevasto::CsvRecord> records;
    brevasto::CsvParser parser(separator);
    for (qsizetype at = 0; at < text.size(); at += piece)
        parser.feed(QByteArrayView(text).sliced(at, std::min(piece, text.size() - at)), records);
    parser.finish(records);
    return records;
}

} // namespace

class tst_Csv : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void separator_data();
    void separator();
    void decode_data();
    void decode();
    void longRowsAreRefused();
    void fileReadInPieces();
};

void tst_Csv::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("records");

    QTest::newRow("empty file") << ""_ba << QStringList{};
    QTest::newRow("byte order mark only") << "\xEF\xBB\xBF"_ba << QStringList{};
    QTest::newRow("LF") << "a,b\nc,d\n"_ba << QStringList{u"1: a|b"_s, u"2: c|d"_s};
    QTest::newRow("CR LF") << "a,b\r\nc,d\r\n"_ba << QStringList{u"1: a|b"_s, u"2: c|d"_s};
    QTest::newRow("lone CR") << "a,b\rc,d\r"_ba << QStringList{u"1: a|b"_s, u"2: c|d"_s};
    QTest::newRow("last line without a break") << "a,b\nc,d"_ba << QStringList{u"1: a|b"_s, u"2: c|d"_s};
    QTest::newRow("blank lines") << "\n\r\n\ra,b\n"_ba
                                 << QStringList{u"1: "_s, u"2: "_s, u"3: "_s, u"4: a|b"_s};
    QTest::newRow("quotes doubled") << "\"say \"\"hi\"\"\",b\n"_ba << QStringList{u"1: say \"hi\"|b"_s};
    QTest::newRow("comma inside quotes") << "\"a,b\",c\n"_ba << QStringList{u"1: a,b|c"_s};
    QTest::newRow("line breaks inside quotes")
        << "\"a\nb\r\nc\rd\",e\nf,g\n"_ba << QStringList{u"1: a\nb\r\nc\rd|e"_s, u"5: f|g"_s};
    QTest::newRow("trailing comma") << "a,b,\n"_ba << QStringList{u"1: a|b|"_s};
    QTest::newRow("empty quoted field") << "\"\",b\n"_ba << QStringList{u"1: |b"_s};
    QTest::newRow("text after a closing quote")
        << "\"a\"x,b\nc,d\n"_ba << QStringList{u"1: !text after the closing quote of a field"_s, u"2: c|d"_s};
    QTest::newRow("unclosed quote at the end")
        << "a,b\n\"c,d\n"_ba
        << QStringList{u"1: a|b"_s, u"2: !a quoted field opened on line 2 is never closed"_s};
    QTest::newRow("quote inside an unquoted field") << "a\"b,c\n"_ba << QStringList{u"1: a\"b|c"_s};
    QTest::newRow("byte order mark, then rows")
        << "\xEF\xBB\xBFname,link\n"_ba << QStringList{u"1: name|link"_s};
    QTest::newRow("bytes kept as they are")
        << "\xFF\x00x,\xC3\xA9\n"_ba << QStringList{u"1: \uFFFD\u0000x|\u00E9"_s};
}

void tst_Csv::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, records);

    const QList<brevasto::CsvRecord> parsed = brevasto::ParseCsv(text);
    QCOMPARE(Described(parsed), records);
    // Cut anywhere, as a file is read: a CR LF, a doubled quote, the byte order mark, the
    // sep= line.
    for (const qsizetype piece : {1, 2, 3, 5})
        QCOMPARE(Described(ParsedInPieces(text, piece)), records);
    // Each record read again on its own from where it starts, as the batch window shows
    // a row.
    for (qsizetype i = 0; i < parsed.size(); ++i) {
        const brevasto::CsvRecord &record = parsed[i];
        if (!record.error.isEmpty())
            continue;
        const std::optional<brevasto::CsvRecord> again =
            brevasto::CsvRecordAt(QByteArrayView(text).sliced(record.offset), ',', true);
        QVERIFY2(again.has_value(), qPrintable(u"line %1"_s.arg(record.line)));
        QCOMPARE(again->fields, record.fields);
        // The text cut before its last byte: a record that a later one follows is still
        // whole; the last may not be, and is then not taken for whole.
        const QByteArray cut = text.sliced(record.offset).chopped(text.size() > record.offset ? 1 : 0);
        const std::optional<brevasto::CsvRecord> part = brevasto::CsvRecordAt(cut, ',', false);
        if (i + 1 < parsed.size())
            QVERIFY2(part.has_value(), qPrintable(u"line %1"_s.arg(record.line)));
        if (part.has_value())
            QCOMPARE(part->fields, record.fields);
    }
}

void tst_Csv::separator_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<char>("separator");
    QTest::addColumn<QStringList>("records"); // as ParseCsv reads them with it

    QTest::newRow("comma") << "name,link\na,b\n"_ba << ',' << QStringList{u"1: name|link"_s, u"2: a|b"_s};
    QTest::newRow("semicolon") << "name;link\na;b,c\n"_ba << ';'
                               << QStringList{u"1: name|link"_s, u"2: a|b,c"_s};
    QTest::newRow("tab, quoted, any case")
        << "\"Link\"\t\" Name \"\na\tb\n"_ba << '\t' << QStringList{u"1: Link| Name "_s, u"2: a|b"_s};
    QTest::newRow("after blank lines and a byte order mark")
        << "\xEF\xBB\xBF\n\nname;link\n"_ba << ';' << QStringList{u"1: "_s, u"2: "_s, u"3: name|link"_s};
    // Excel's line naming the separator is no record; the lines after it keep their numbers.
    QTest::newRow("sep= line") << "sep=;\r\nname;link\r\na;b\r\n"_ba << ';'
                               << QStringList{u"2: name|link"_s, u"3: a|b"_s};
    QTest::newRow("sep= line naming a tab") << "sep=\t\nx\ty\n"_ba << '\t' << QStringList{u"2: x|y"_s};
    QTest::newRow("no header: a comma") << "a;b\n"_ba << ',' << QStringList{u"1: a;b"_s};
    QTest::newRow("a semicolon inside a comma file's link")
        << "name,link\na,http://x/?p=1;q=2\n"_ba << ','
        << QStringList{u"1: name|link"_s, u"2: a|http://x/?p=1;q=2"_s};
}

void tst_Csv::separator()
{
    QFETCH(QByteArray, text);
    QFETCH(char, separator);
    QFETCH(QStringList, records);

    QCOMPARE(brevasto::CsvSeparator(text, {"name", "link"}), separator);
    QCOMPARE(Described(brevasto::ParseCsv(text, separator)), records);
    for (const qsizetype piece : {1, 4})
        QCOMPARE(Described(ParsedInPieces(text, piece, separator)), records);
}

void tst_Csv::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("utf8"); // after decoding
    QTest::addColumn<QString>("error");   // the start of the reason, or empty

    QTest::newRow("UTF-8") << "a,\xC3\xA9\n"_ba
                           << "a,\xC3\xA9\n"_ba << QString();
    QTest::newRow("UTF-8 with a byte order mark") << "\xEF\xBB\xBF"
                                                     "a\n"_ba
                                                  << "\xEF\xBB\xBF"
                                                     "a\n"_ba
                                                  << QString();
    QTest::newRow("UTF-16 LE") << "\xFF\xFE"
                                  "a\0\xE9\0\n\0"_ba
                               << "a\xC3\xA9\n"_ba << QString();
    QTest::newRow("UTF-16 BE") << "\xFE\xFF"
                                  "\0a\0\xE9\0\n"_ba
                               << "a\xC3\xA9\n"_ba << QString();
    QTest::newRow("UTF-16 LE, a lone surrogate")
        << "\xFF\xFE"
           "\x00\xD8"_ba
        << QByteArray() << u"the file begins as UTF-16 text but is not"_s;
    QTest::newRow("Windows-1252") << "caf\xE9,\x80\n"_ba << QByteArray()
                                  << u"the file is not UTF-8 text; it looks like Windows-1252"_s;
    QTest::newRow("Latin-1") << "caf\xE9\n"_ba << QByteArray()
                             << u"the file is not UTF-8 text; it looks like Latin-1"_s;
}

void tst_Csv::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, utf8);
    QFETCH(QString, error);

    // Fed byte by byte, as a file's reads may cut a character or a byte order mark.
    brevasto::CsvDecoder decoder;
    QByteArray inPieces;
    for (const char byte : std::as_const(bytes))
        inPieces += decoder.decode(QByteArrayView(&byte, 1));
    inPieces += decoder.finish();

    const QString found = brevasto::DecodeCsv(bytes);
    if (error.isEmpty()) {
        QCOMPARE(found, QString());
        QCOMPARE(bytes, utf8);
        QVERIFY(!decoder.failed());
        QCOMPARE(inPieces, utf8);
    } else {
        QVERIFY2(found.startsWith(error), qPrintable(found));
        QVERIFY(decoder.failed());
        QCOMPARE(decoder.error(), found);
    }
}

void tst_Csv::longRowsAreRefused()
{
    // A row is held in memory while it is read: one beyond the limit is refused, and the
    // rows after it are read; a quote never closed still says so, however long the rest.
    const QByteArray huge(brevasto::MostCsvRecordBytes, 'x');
    QCOMPARE(Described(ParsedInPieces("a,b\n\"" + huge + "\",c\nd,e\n", 64 * 1024)),
             QStringList({u"1: a|b"_s, u"2: !the row holds more than 8 MiB; no name or link is that long"_s,
                          u"3: d|e"_s}));
    QCOMPARE(
        Described(ParsedInPieces("a," + huge + "\nd,e\n", 64 * 1024)),
        QStringList({u"1: !the row holds more than 8 MiB; no name or link is that long"_s, u"2: d|e"_s}));
    QCOMPARE(
        Described(ParsedInPieces(QByteArray(brevasto::MostCsvRecordBytes / 32, ',') + "\nd,e\n", 4096)),
        QStringList({u"1: !the row holds more than 8 MiB; no name or link is that long"_s, u"2: d|e"_s}));
    QCOMPARE(Described(ParsedInPieces("a,\"" + huge + "\nd,e\n", 64 * 1024)),
             QStringList({u"1: !a quoted field opened on line 1 is never closed"_s}));
    // Just within the limit, a row is read whole.
    const QByteArray fits(brevasto::MostCsvRecordBytes - 2 * 32 - 1, 'y');
    const QList<brevasto::CsvRecord> read = ParsedInPieces("a," + fits + "\n", 64 * 1024);
    QCOMPARE(read.size(), 1);
    QCOMPARE(read[0].error, QString());
    QCOMPARE(read[0].fields, QList<QByteArray>({"a", fits}));
}

void tst_Csv::fileReadInPieces()
{
    // A file larger than one read: UTF-16 decoded across the reads, the separator found
    // in its start, every record and line number as the whole text gives them.
    QByteArray text = "sep=;\r\nname;link\r\n";
    for (int row = 0; row < 40000; ++row)
        text += "caf\xC3\xA9-" + QByteArray::number(row) + ";\"http://a.example/?q=" + QByteArray::number(row)
                + "\r\nx\"\r\n";
    const QString utf16 = QString::fromUtf8(text);
    QByteArray bytes = "\xFF\xFE";
    bytes += QByteArrayView(reinterpret_cast<const char *>(utf16.utf16()), utf16.size() * 2);
    QTemporaryDir dir;
    QFile file(dir.filePath(u"links.csv"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    QVERIFY(bytes.size() > 2 * 1024 * 1024);

    brevasto::CsvFile csv(file.fileName(), {"name", "link"});
    QVERIFY(csv.open());
    QList<brevasto::CsvRecord> read;
    for (brevasto::CsvRecord record; csv.next(record);)
        read += record;
    QCOMPARE(csv.error(), QString());
    QCOMPARE(Described(read), Described(brevasto::ParseCsv(text, ';')));
    QCOMPARE(read.size(), 40001);
    QCOMPARE(read.last().line, 2 + 2 * 40000 - 1);

    // A byte that is no UTF-8 far into a file ends the reading, and the encoding the
    // bytes look like is named.
    QByteArray latin = "name,link\n";
    for (int row = 0; row < 100000; ++row)
        latin += "page-" + QByteArray::number(row) + ",http://a.example/\n";
    latin += "caf\xE9,http://a.example/\n";
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(latin), latin.size());
    file.close();
    brevasto::CsvFile broken(file.fileName(), {"name", "link"});
    QVERIFY(broken.open());
    brevasto::CsvRecord record;
    int records = 0;
    while (broken.next(record))
        ++records;
    QVERIFY(records < 100000);
    QVERIFY(broken.badEncoding());
    QVERIFY2(broken.error().startsWith(u"the file is not UTF-8 text; it looks like Latin-1"_s),
             qPrintable(broken.error()));
}

QTEST_APPLESS_MAIN(tst_Csv)
#include "tst_csv.moc"
