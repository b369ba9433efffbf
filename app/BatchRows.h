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

private:
    bool readHeader(const CsvRecord &record);
    QString applyColumns(const QList<QByteArray> &cells, BatchRow &row) const;

    QString m_path;
    PageType m_type;
    const RulesKind *m_rules;
    PageOptions m_options;
    QString m_extension;
    std::string m_site; // host and folder, for rules that name them
    CsvFile m_file;
    qsizetype m_nameAt = 0;
    qsizetype m_linkAt = 1;
    // The header's columns by position; without a header, name,link.
    QList<QByteArray> m_columns{"name", "link"};
    bool m_seenRow = false;
    std::function<bool(int line)> m_passed;
    QString m_error;
};

// Why a name cannot be a file name in the output folder with this extension, or an empty
// string.
QString NameProblem(const QByteArray &bytes, const QString &extension);

} // namespace brevasto
