/*
 * Compares what a batch run would write with what already stands in the output folder, and writes
 * nothing. begin() runs once and, for a rules format, reads the existing rules file, keeping the
 * first rule of each name in m_old and the order those names first appear in m_oldOrder. row() is
 * then called for each row the caller accepts: it counts that row as added, changed or the same,
 * and prints "+" or "~" lines. finish() comes last: it prints "-" for every old name no row gave,
 * then a summary, and turns the counts into the exit status. Pages have no m_oldOrder, so none are
 * ever listed as removed.
 */
#include "BatchDiff.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace brevasto {

namespace {

// A rule as the listing shows it: its link, then its status in brackets. For example, link L with
// status 301 gives "L (301)".
QString Shown(const QByteArray &link, int status)
{
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(link)).arg(status);
}

// The link a PHP page of Brevasto's sends visitors to, or an empty text.
QByteArray PhpPageLink(const QByteArray &page)
{
    // The link starts 6 bytes after the marker, which is the marker's length. A backslash takes
    // the next byte as it stands, so an escaped quote stays in the link and only an unescaped
    // quote ends it. For example, $URL="a\"b" gives a"b. If there is no marker or no closing
    // quote, the result is empty, and row() shows that as "(a page that differs)".
    const qsizetype start = page.indexOf("$URL=\"");
    if (start < 0)
        return {};
    QByteArray link;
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

BatchDiff::BatchDiff(const Console &console, PageType type, const RulesKind *rules, const QString &folder,
                     const std::string &site)
    : m_console(console)
    , m_type(type)
    , m_rules(rules)
    , m_folder(folder)
    , m_site(site)
{}

bool BatchDiff::begin(QString &error)
{
    // Pages need nothing read up front: each page is compared when its row comes.
    if (!m_rules)
        return true;
    m_rulesPath = QDir(m_folder).filePath(QString::fromLatin1(m_rules->fileName));
    QFile file(m_rulesPath);
    // With no rules file, m_old stays empty, so row() counts every name as added and finish()
    // lists nothing as removed.
    if (!file.exists())
        return true; // nothing stands: every rule is new
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(m_rulesPath, file.errorString());
        return false;
    }
    const ReadRules read = ReadRulesFile(m_rules->format, file.readAll());
    if (!read.error.isEmpty()) {
        error = QStringLiteral("%1: %2").arg(m_rulesPath, read.error);
        return false;
    }
    // A server applies the first rule of a name; a later one never answers.
    for (const ReadRule &rule : read.rules) {
        // m_oldOrder keeps the file's order, so finish() lists removed rules in the order the file
        // holds them.
        if (!m_old.contains(rule.name)) {
            m_oldOrder += rule.name;
            m_old.insert(rule.name, rule);
        }
    }
    // Parts of the file that are not exact-path redirects only draw a warning; begin() still
    // succeeds and compares the rest.
    if (!read.skipped.isEmpty())
        m_console.complain(QStringLiteral("%1: %2 parts are no exact-path redirect and are not compared")
                               .arg(m_rulesPath)
                               .arg(read.skipped.size()));
    return true;
}

void BatchDiff::row(const BatchRow &row)
{
    const QString name = QString::fromUtf8(row.name);
    // Only rows the caller passes on are recorded here. Any old name that never reaches m_given is
    // listed as removed by finish().
    m_given.insert(row.name);
    if (m_rules) {
        // The new rule as a server would read it: written, then read back as the old one is.
        const QByteArray text = QByteArray(m_rules->head.data(), qsizetype(m_rules->head.size()))
                                + QByteArray::fromStdString(Rule(m_rules->format, View(row.name),
                                                                 View(row.link), row.options, m_site))
                                + QByteArray(m_rules->tail.data(), qsizetype(m_rules->tail.size()));
        const ReadRules read = ReadRulesFile(m_rules->format, text);
        // QList::value gives a default ReadRule when the round trip yields no rule, so an empty
        // link and a default status are what gets compared then.
        const ReadRule now = read.rules.value(0);
        const auto old = m_old.constFind(row.name);
        if (old == m_old.cend()) {
            ++m_added;
            m_console.say(m_console.out, QStringLiteral("+ %1: %2").arg(name, Shown(now.link, now.status)));
        } else if (old->link != now.link || old->status != now.status) {
            ++m_changed;
            m_console.say(m_console.out,
                          QStringLiteral("~ %1: %2 -> %3")
                              .arg(name, Shown(old->link, old->status), Shown(now.link, now.status)));
        } else {
            ++m_same;
        }
        return;
    }
    // A page: the same bytes, or it changes.
    const QString path = QDir(m_folder).filePath(name + QString::fromLatin1(KindOf(m_type).extension));
    const QByteArray page = PageBytes(m_type, row.options, row.link);
    QFile file(path);
    if (!file.exists()) {
        ++m_added;
        m_console.say(m_console.out,
                      QStringLiteral("+ %1: %2").arg(name, QString::fromUtf8(row.link.trimmed())));
        return;
    }
    // A page that exists but cannot be opened reads as empty, so it counts as changed unless the
    // new page is empty as well.
    const QByteArray old = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (old == page) {
        ++m_same;
        return;
    }
    ++m_changed;
    const QByteArray oldLink = PhpPageLink(old);
    m_console.say(m_console.out, QStringLiteral("~ %1: %2 -> %3")
                                     .arg(name,
                                          oldLink.isEmpty() ? QStringLiteral("(a page that differs)")
                                                            : QString::fromUtf8(oldLink),
                                          QString::fromUtf8(row.link.trimmed())));
}

int BatchDiff::finish(bool refusedRows)
{
    // For pages m_oldOrder is empty, so removed stays 0.
    int removed = 0;
    for (const QByteArray &name : std::as_const(m_oldOrder)) {
        if (m_given.contains(name))
            continue;
        ++removed;
        // Each name in m_oldOrder was inserted into m_old together with it, so this lookup always
        // finds a rule.
        const ReadRule &old = m_old[name];
        m_console.say(m_console.out,
                      QStringLiteral("- %1: %2").arg(QString::fromUtf8(name), Shown(old.link, old.status)));
    }
    m_console.say(m_console.out, QStringLiteral("%1 added, %2 changed, %3 removed, %4 the same")
                                     .arg(m_added)
                                     .arg(m_changed)
                                     .arg(removed)
                                     .arg(m_same));
    // Any difference at all gives Failure. For example, 1 added and 0 refused rows gives Failure;
    // 0 added, 0 changed, 0 removed and no refused rows gives Success.
    return m_added + m_changed + removed == 0 && !refusedRows ? Success : Failure;
}

} // namespace brevasto
