#pragma once

#include "Csv.h"
#include "Page.h"
#include "Rules.h"

#include <functional>

namespace brevasto {

// One row of a batch file, read and checked for what the row alone shows.
struct BatchRow
{
    int line = 0;
    QByteArray name;
    QByteArray link;
    PageOptions options; // the command line's, with the row's own cells applied
    QString problem;     // why the row is refused, or empty
    qint64 offset = 0;   // where its record starts in the file's text
};

// The columns of a batch file, by position: the header's, or name,link without one.
struct BatchColumns
{
    QList<QByteArray> names{"name", "link"};
    qsizetype nameAt = 0;
    qsizetype linkAt = 1;

    // Puts a record's cells into `row`: its name, its link, and its own options over the
    // command line's. Returns why the row cannot be read so, or an empty string.
    QString apply(QList<QByteArray> fields, BatchRow &row) const;
};

// The rows of a batch file (a CSV file of name and link, and optional columns), one by
// one, in bounded memory: the header row found by its names, each row's cells put under
// their columns, and each row checked for its name, its options and, for rules, whether
// the format can send its link on. Repeated names and what stands on disk are for the
// writer to judge.
class BatchRows
{
public:
    // `rules`: the rules format written, or none for pages of `type`. `shownAs`: the name
    // messages give the file, when it is read from a copy.
    BatchRows(const QString &path, PageType type, const RulesKind *rules, const PageOptions &options,
              const QString &shownAs = {}, const std::string &site = {});

    // False with error() when the file cannot be read.
    bool open();
    // The next row; false at the end, or when the file cannot be read on (see error()).
    bool next(BatchRow &row);
    // Rows that an earlier reading of the same file found free of problems: their name,
    // options and link are not checked again.
    void skipChecksOf(std::function<bool(int line)> passed) { m_passed = std::move(passed); }
    // Why the file as a whole cannot be read, as a message that starts with its path or
    // line; empty when it was read to the end.
    QString error() const { return m_error; }

    // What a row's record at its offset is read with, once the header was read.
    const BatchColumns &columns() const { return m_columns; }
    char separator() const { return m_file.separator(); }
    // See CsvFile: where the text goes when it is not the file's own bytes.
    void copyTextTo(QIODevice *copy) { m_file.copyTextTo(copy); }
    bool copied() const { return m_file.copied(); }

private:
    bool readHeader(const CsvRecord &record);

    QString m_path;
    PageType m_type;
    const RulesKind *m_rules;
    PageOptions m_options;
    QString m_extension;
    std::string m_site; // host and folder, for rules that name them
    CsvFile m_file;
    BatchColumns m_columns;
    bool m_seenRow = false;
    std::function<bool(int line)> m_passed;
    QString m_error;
};

// Adds the tags of a tags cell ("utm_source=news&utm_medium=email", each part
// percent-encoded as needed) to `tags`; returns why they cannot be read, or an empty
// string. No text is no tags.
QString ReadTags(const QByteArray &text, std::vector<Tag> &tags);

// Why a name cannot be a file name in the output folder with this extension, or an empty
// string. A name may be a path of several parts ("go/shoes"); a rule's (no extension) may
// end in one slash, or be "/" alone, the site's own address.
QString NameProblem(const QByteArray &bytes, const QString &extension);

} // namespace brevasto
