#include "BatchRows.h"

#include "Links.h"

#include <QFile>

#include <algorithm>
#include <utility>

namespace brevasto {

namespace {

// Characters that make text display in another order than it is written, so that a
// name could pass for another ("\u202Egnp.exe" shows as "exe.png").
bool IsBidiControl(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F
           || u == 0x061C;
}

const QList<QByteArray> KnownColumns{"name", "link", "status", "tags", "noindex", "forward"};

} // namespace

QString NameProblem(const QByteArray &bytes, const QString &extension)
{
    // Most names are short printable ASCII that passes every check below: known so at once.
    constexpr qsizetype longest = 255; // a file name on Linux file systems, in bytes
    const auto printable = [](char c) { return c > ' ' && c < 127 && c != '/' && c != '\\'; };
    if (!bytes.isEmpty() && bytes.front() != '.' && bytes.size() + extension.size() <= longest
        && std::all_of(bytes.cbegin(), bytes.cend(), printable))
        return {};
    const QString name = QString::fromUtf8(bytes);
    if (name.toUtf8() != bytes)
        return QStringLiteral("the name is not valid UTF-8");
    if (name.isEmpty())
        return QStringLiteral("the name is empty");
    if (name != name.trimmed())
        return QStringLiteral("the name \"%1\" begins or ends with a blank").arg(name);
    if (name.contains(u'\\'))
        return QStringLiteral("the name \"%1\" holds a path separator").arg(name);
    // "/" alone is the rule of the site's (or --site's folder's) own address.
    const bool rule = extension.isEmpty();
    if (rule && name == u"/")
        return {};
    // A path of several parts, each a name of its own: browsers would make something else
    // of an empty part, "." or "..", and a server of a leading slash. One slash may end a
    // rule's name, as a folder's address does ("old-post/"); a page's name ends in its file's.
    const QStringView parts = rule && name.endsWith(u'/') ? QStringView(name).chopped(1) : QStringView(name);
    for (const QStringView part : parts.split(u'/')) {
        if (part.isEmpty() || part == u"." || part == u"..")
            return QStringLiteral(
                       "the name \"%1\" has an empty part, \".\" or \"..\" between its slashes (write "
                       "go/name, with no slash first)")
                .arg(name);
        if (part.startsWith(u'.'))
            return QStringLiteral("the name \"%1\" starts with a dot").arg(name);
    }
    for (const QChar c : name) {
        if (c.unicode() < 32 || (c.unicode() >= 127 && c.unicode() <= 159))
            return QStringLiteral("the name \"%1\" holds a control character").arg(name);
        if (IsBidiControl(c))
            return QStringLiteral("the name \"%1\" holds a character that changes the direction of text")
                .arg(name);
    }
    if (const qsizetype length = QFile::encodeName(name + extension).size(); length > longest)
        return QStringLiteral("the name is too long for a file name: %1 bytes with its extension, at most %2")
            .arg(length)
            .arg(longest);
    return {};
}

BatchRows::BatchRows(const QString &path, PageType type, const RulesKind *rules, const PageOptions &options,
                     const QString &shownAs, const std::string &site)
    : m_path(shownAs.isEmpty() ? path : shownAs)
    , m_type(type)
    , m_rules(rules)
    , m_options(options)
    , m_extension(rules ? QString() : QString::fromLatin1(KindOf(type).extension))
    , m_site(site)
    , m_file(path, {"name", "link"})
{}

bool BatchRows::open()
{
    if (m_file.open())
        return true;
    // Every name and link would be read wrongly: nothing is written.
    m_error = m_file.badEncoding() ? QStringLiteral("%1: %2; nothing was written").arg(m_path, m_file.error())
                                   : QStringLiteral("cannot read %1: %2").arg(m_path, m_file.error());
    return false;
}

bool BatchRows::readHeader(const CsvRecord &record)
{
    QList<QByteArray> names;
    for (const QByteArray &field : record.fields)
        names += field.trimmed().toLower();
    if (!names.contains("name") || !names.contains("link"))
        return false;
    for (qsizetype column = 0; column < names.size() && m_error.isEmpty(); ++column) {
        // Every row would be read wrongly: nothing is written.
        if (!KnownColumns.contains(names[column]))
            m_error = QStringLiteral("line %1: unknown column \"%2\": the columns are name, link, status, "
                                     "tags, noindex and forward")
                          .arg(record.line)
                          .arg(QString::fromUtf8(record.fields[column]));
        else if (names.indexOf(names[column]) != column)
            m_error = QStringLiteral("line %1: the column \"%2\" is named twice")
                          .arg(record.line)
                          .arg(QString::fromUtf8(names[column]));
    }
    m_columns = {names, names.indexOf("name"), names.indexOf("link")};
    return true;
}

bool BatchRows::next(BatchRow &row)
{
    CsvRecord record;
    while (m_error.isEmpty()) {
        if (!m_file.next(record)) {
            if (!m_file.error().isEmpty())
                m_error = m_file.badEncoding()
                              ? QStringLiteral("%1: %2; nothing was written").arg(m_path, m_file.error())
                              : QStringLiteral("cannot read %1: %2").arg(m_path, m_file.error());
            return false;
        }
        row = BatchRow{record.line, {}, {}, m_options, record.error, record.offset};
        if (!record.error.isEmpty())
            return true;
        if (record.fields.size() == 1 && record.fields[0].isEmpty())
            continue; // a blank line
        // Spreadsheets write empty cells to the width of the widest row: they say nothing.
        while (record.fields.size() > 2 && record.fields.constLast().trimmed().isEmpty())
            record.fields.removeLast();
        // The header row is the first row that is not blank, naming name and link in any
        // order.
        if (!std::exchange(m_seenRow, true) && readHeader(record)) {
            if (!m_error.isEmpty())
                return false;
            continue;
        }
        row.problem = m_columns.apply(std::move(record.fields), row);
        if (!row.problem.isEmpty())
            return true;
        if (m_passed && m_passed(row.line))
            return true;
        if (row.problem.isEmpty())
            row.problem = QString::fromStdString(
                m_rules ? RuleProblem(m_rules->format, View(row.name), View(row.link), row.options, m_site)
                        : OptionsProblem(m_type, row.options));
        if (row.problem.isEmpty())
            row.problem = NameProblem(row.name, m_extension);
        return true;
    }
    return false;
}

// Sets a row's own options from its cells under the header's columns; an empty cell keeps
// the command line's. Returns why a cell cannot be read, or an empty string.
QString BatchColumns::apply(QList<QByteArray> cells, BatchRow &row) const
{
    while (cells.size() > 2 && cells.constLast().trimmed().isEmpty())
        cells.removeLast();
    // A row may leave out the columns after its name and link.
    const qsizetype least = std::max(nameAt, linkAt) + 1;
    if (cells.size() < least || cells.size() > names.size())
        return names.size() == 2 ? QStringLiteral("expected 2 fields (name,link), found %1").arg(cells.size())
                                 : QStringLiteral("expected %1 to %2 fields (%3), found %4")
                                       .arg(least)
                                       .arg(names.size())
                                       .arg(QString::fromLatin1(names.join(',')))
                                       .arg(cells.size());
    row.name = cells[nameAt];
    row.link = cells[linkAt];
    PageOptions &options = row.options;
    for (qsizetype i = 0; i < cells.size() && i < names.size(); ++i) {
        const QByteArray &column = names[i];
        if (i == nameAt || i == linkAt)
            continue;
        const QByteArray cell = cells[i].trimmed();
        if (cell.isEmpty())
            continue;
        if (column == "status") {
            bool number = false;
            options.status = cell.toInt(&number);
            if (!number)
                return QStringLiteral("the status \"%1\" is not a number").arg(QString::fromUtf8(cell));
        } else if (column == "noindex" || column == "forward") {
            const QByteArray answer = cell.toLower();
            bool &flag = column == "noindex" ? options.noindex : options.forward;
            if (answer == "yes" || answer == "true" || answer == "1")
                flag = true;
            else if (answer == "no" || answer == "false" || answer == "0")
                flag = false;
            else
                return QStringLiteral("%1 is yes or no, not \"%2\"")
                    .arg(QString::fromLatin1(column), QString::fromUtf8(cell));
        } else if (QString problem = ReadTags(cell, options.tags); !problem.isEmpty()) {
            return problem;
        }
    }
    return {};
}

QString ReadTags(const QByteArray &text, std::vector<Tag> &tags)
{
    // As a query: key=value pairs joined by "&", each part percent-encoded as needed.
    if (text.isEmpty())
        return {};
    for (const QByteArray &pair : text.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals <= 0)
            return QStringLiteral("the tag \"%1\" is not KEY=VALUE").arg(QString::fromUtf8(pair));
        tags.push_back({QByteArray::fromPercentEncoding(pair.left(equals)).toStdString(),
                        QByteArray::fromPercentEncoding(pair.mid(equals + 1)).toStdString()});
    }
    return {};
}

} // namespace brevasto
