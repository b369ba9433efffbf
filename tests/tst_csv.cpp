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

} // namespace

class tst_Csv : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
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
}

QTEST_APPLESS_MAIN(tst_Csv)
#include "tst_csv.moc"
