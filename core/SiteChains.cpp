#include "SiteChains.h"

#include "Page.h"

namespace brevasto {

namespace {

// The place an address stands for, as far as a redirect goes: host, port and path; the
// scheme and the query do not take a visitor elsewhere on the same site.
QString Place(const QUrl &url)
{
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    return url.host(QUrl::FullyDecoded).toLower() + u':' + QString::number(port == defaultPort ? 0 : port)
           + url.path(QUrl::FullyDecoded);
}

} // namespace

SiteChains::SiteChains(const QUrl &site, const QString &extension)
    : m_site(site)
    , m_extension(extension)
{}

QString SiteChains::siteProblem(const QUrl &site)
{
    if (!site.isValid() || (site.scheme() != QLatin1String("http") && site.scheme() != QLatin1String("https"))
        || site.host().isEmpty())
        return QStringLiteral("--site takes the address of the folder the names are published in, such as "
                              "https://example.com/go/");
    return {};
}

QUrl SiteChains::readSite(const QByteArray &text, QString &problem)
{
    QUrl site = QUrl::fromEncoded(text, QUrl::StrictMode);
    problem = siteProblem(site);
    if (problem.isEmpty() && !site.path().endsWith(u'/'))
        site.setPath(site.path() + u'/');
    return site;
}

std::string SiteChains::hostAndFolder(const QUrl &site)
{
    return site.isEmpty() ? std::string()
                          : (site.host(QUrl::FullyEncoded) + site.path(QUrl::FullyEncoded)).toStdString();
}

void SiteChains::add(const QByteArray &name, int line, const QByteArray &link)
{
    if (m_byName.contains(name))
        return;
    m_byName.insert(name, m_rows.size());
    m_rows += Row{name, link, line};
}

void SiteChains::find()
{
    // Each row's published address, and where its link leads, as a browser resolves it on
    // the row's own page.
    QHash<QString, qsizetype> byPlace;
    QList<QUrl> addresses;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        // A name's folders stay folders; "/" is the site's (or its folder's) own address.
        const QByteArray &name = m_rows[i].name;
        const QUrl address =
            name == "/" ? m_site
                        : m_site.resolved(
                            QUrl(QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(name), "/"))
                                 + m_extension));
        addresses += address;
        byPlace.insert(Place(address), i);
    }
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const std::string clean = AsciiLink(CleanLink(
            TrimLink(std::string_view(m_rows[i].link.constData(), std::size_t(m_rows[i].link.size())))));
        const QUrl target = addresses[i].resolved(QUrl::fromEncoded(QByteArray::fromStdString(clean)));
        if (target.scheme() != QLatin1String("http") && target.scheme() != QLatin1String("https"))
            continue;
        m_rows[i].next = byPlace.value(Place(target), -1);
    }
    // Every row leads to one other at most: follow each path until it ends or comes back.
    enum State { Unseen, OnPath, Done };
    QList<State> states(m_rows.size(), Unseen);
    for (qsizetype start = 0; start < m_rows.size(); ++start) {
        if (m_rows[start].next < 0 || states[start] == Done)
            continue;
        QList<qsizetype> path;
        qsizetype at = start;
        while (at >= 0 && states[at] == Unseen) {
            states[at] = OnPath;
            path += at;
            at = m_rows[at].next;
        }
        const auto names = [&](qsizetype from, qsizetype to, qsizetype then) {
            QStringList shown;
            for (qsizetype i = from; i < to; ++i)
                shown += QString::fromUtf8(m_rows[path[i]].name);
            if (then >= 0)
                shown += QString::fromUtf8(m_rows[then].name);
            return shown.join(QStringLiteral(" -> "));
        };
        if (at >= 0 && states[at] == OnPath) {
            // A loop: the rows from `at` on come back to it; those before it lead into it.
            const qsizetype loopStart = path.indexOf(at);
            for (qsizetype i = 0; i < path.size(); ++i) {
                const qsizetype from = i < loopStart ? i : loopStart;
                m_verdicts[m_rows[path[i]].line].loop =
                    i < loopStart ? names(i, path.size(), at) : names(from, path.size(), at);
            }
        } else if (at >= 0 && !m_verdicts.value(m_rows[at].line).loop.isEmpty()) {
            // Into a loop found before.
            for (qsizetype i = 0; i < path.size(); ++i)
                m_verdicts[m_rows[path[i]].line].loop = names(i, path.size(), -1) + QStringLiteral(" -> ")
                                                        + m_verdicts.value(m_rows[at].line).loop;
        } else {
            // A chain: it ends at the last row on the path (or one done before).
            const qsizetype end = at >= 0 ? at : path.constLast();
            const QByteArray finalLink = at >= 0 && !m_verdicts.value(m_rows[at].line).finalLink.isEmpty()
                                             ? m_verdicts.value(m_rows[at].line).finalLink
                                             : m_rows[end].link;
            for (qsizetype i = 0; i < path.size(); ++i) {
                if (m_rows[path[i]].next < 0)
                    continue; // the end itself
                Verdict &verdict = m_verdicts[m_rows[path[i]].line];
                verdict.chain = names(i, path.size(), at);
                verdict.finalLink = finalLink;
            }
        }
        for (const qsizetype i : std::as_const(path))
            states[i] = Done;
    }
}

SiteChains::Verdict SiteChains::verdict(int line) const
{
    return m_verdicts.value(line);
}

} // namespace brevasto
