/*
 * Compares what a batch would write with what already stands in the output folder, and writes
 * nothing. begin reads any existing rules file into old rules keyed by name. row then classes each
 * CSV row as added, changed or the same and reports each change to the sink. finish reports as
 * removed every old name that no row gave, and stores the four counts in the outcome. Calls must
 * come in that order: begin, the rows, then finish.
 */
#include "BatchDiff.h"

#include "Links.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace brevasto {

namespace {

QString Shown(const QByteArray &link, int status)
{
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(link)).arg(status);
}

// The link a PHP page of Brevasto's sends visitors to, or an empty text.
QByteArray PhpPageLink(const QByteArray &page)
{
    // Reading starts after the six bytes of $URL="; a page without that text has no link to show.
    const qsizetype start = page.indexOf("$URL=\"");
    if (start < 0)
        return {};
    QByteArray link;
    // A backslash keeps the next byte as it is, so \" yields a quote. The first bare quote ends
    // the link, and a link with no closing quote gives empty.
    for (qsizetype i = start + 6; i < page.size(); ++i) {
        if (page[i] == '\\' && i + 1 < page.size()) {
            link += page[++i];
            continue;
        }
        if (page[i] == '"')
            return link;
        link += page[i];
    }
    return {};
}

} // namespace

BatchDiff::BatchDiff(BatchSink &sink, PageType type, const RulesKind *rules, const QString &folder,
                     const std::string &site)
    : m_sink(sink)
    , m_type(type)
    , m_rules(rules)
    , m_folder(folder)
    , m_site(site)
{}

bool BatchDiff::begin(QString &error)
{
    // Pages need no reading ahead: each is compared when its row comes.
    if (!m_rules)
        return true;
    m_rulesPath = QDir(m_folder).filePath(QString::fromLatin1(m_rules->fileName));
    QFile file(m_rulesPath);
    // With no rules file there are no old rules, so every row counts as added.
    if (!file.exists())
        return true; // nothing stands: every rule is new
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(m_rulesPath, file.errorString());
        return false;
    }
    ReadRules read = ReadRulesFile(m_rules->format, file.readAll());
    // Its names as the rows give them: under the site's folder.
    KeepUnderSite(read, m_rules->format, m_site);
    if (!read.error.isEmpty()) {
        error = QStringLiteral("%1: %2").arg(m_rulesPath, read.error);
        return false;
    }
    // A server applies the first rule of a name; a later one never answers.
    for (const ReadRule &rule : read.rules) {
        if (!m_old.contains(rule.name)) {
            // m_oldOrder keeps the file's order, so removals are reported in the order they stand
            // in it.
            m_oldOrder += rule.name;
            m_old.insert(rule.name, rule);
        }
    }
    if (!read.skipped.isEmpty())
        m_sink.notice(QStringLiteral("%1: %2 parts are no exact-path redirect and are not compared")
                          .arg(m_rulesPath)
                          .arg(read.skipped.size()));
    return true;
}

void BatchDiff::row(const BatchRow &row)
{
    const QString name = QString::fromUtf8(row.name);
    m_given.insert(row.name);
    if (m_rules) {
        // The new rule as a server would read it: written, then read back as the old one is.
        const QByteArray text = QByteArray(m_rules->head.data(), qsizetype(m_rules->head.size()))
                                + QByteArray::fromStdString(Rule(m_rules->format, View(row.name),
                                                                 View(row.link), row.options, m_site))
                                + QByteArray(m_rules->tail.data(), qsizetype(m_rules->tail.size()));
        ReadRules read = ReadRulesFile(m_rules->format, text);
        KeepUnderSite(read, m_rules->format, m_site);
        // value(0) gives a default-built rule when reading back finds none, and that rule is what
        // gets compared.
        const ReadRule now = read.rules.value(0);
        // Looked up by the row's name bytes, the same keys begin stored.
        const auto old = m_old.constFind(row.name);
        if (old == m_old.cend()) {
            ++m_added;
            m_sink.change({BatchChange::Added, row.name, {}, Shown(now.link, now.status)});
        } else if (old->link != now.link || old->status != now.status) {
            ++m_changed;
            m_sink.change(
                {BatchChange::Changed, row.name, Shown(old->link, old->status), Shown(now.link, now.status)});
        } else {
            ++m_same;
        }
        return;
    }
    // A page: the same bytes, or it changes.
    const QString path = QDir(m_folder).filePath(name + QString::fromLatin1(KindOf(m_type).extension));
    const QByteArray page = PageBytes(m_type, row.options, row.link);
    QFile file(path);
    // No page file: the row is added, shown with its trimmed link.
    if (!file.exists()) {
        ++m_added;
        m_sink.change({BatchChange::Added, row.name, {}, QString::fromUtf8(row.link.trimmed())});
        return;
    }
    // A page that cannot be opened reads as empty bytes and is compared as such.
    const QByteArray old = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (old == page) {
        ++m_same;
        return;
    }
    ++m_changed;
    // Only a PHP page of this form yields an old link; any other page shows a placeholder.
    const QByteArray oldLink = PhpPageLink(old);
    m_sink.change({BatchChange::Changed, row.name,
                   oldLink.isEmpty() ? QStringLiteral("(a page that differs)") : QString::fromUtf8(oldLink),
                   QString::fromUtf8(row.link.trimmed())});
}

void BatchDiff::finish(BatchOutcome &outcome)
{
    int removed = 0;
    // Pages never fill m_oldOrder, so removals are found only when a rules file is compared.
    for (const QByteArray &name : std::as_const(m_oldOrder)) {
        if (m_given.contains(name))
            continue;
        ++removed;
        const ReadRule &old = m_old[name];
        m_sink.change({BatchChange::Removed, name, Shown(old.link, old.status), {}});
    }
    outcome.added = m_added;
    outcome.changed = m_changed;
    outcome.removed = removed;
    outcome.same = m_same;
}

} // namespace brevasto
