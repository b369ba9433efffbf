#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <string>

namespace brevasto {

// Where a batch's pages or rules will be published, and what that makes of links that
// lead to the site itself: a row whose link a browser resolves to another row's address is
// a chain (a visitor is redirected twice); a row that comes back to itself, directly or
// through others, is a loop (the visitor never lands). Each row's name and link are kept.
class SiteChains
{
public:
    // `site`: the folder the names are published in; `extension`: the pages' (".php"), or
    // none for rules.
    SiteChains(const QUrl &site, const QString &extension);

    // A row the batch writes, in the order of the file; a later row of the same name is
    // not the one published.
    void add(const QByteArray &name, int line, const QByteArray &link);
    // Every row is added: finds the chains and loops.
    void find();

    struct Verdict
    {
        QString loop;         // the loop the row leads into ("a -> b -> a"), or empty
        QString chain;        // the rows its link leads through ("a -> b"), or empty
        QByteArray finalLink; // where a chain ends: the last row's link
    };
    Verdict verdict(int line) const;

    // A site a batch can publish in: an absolute http or https folder address.
    static QString siteProblem(const QUrl &site);
    // The site as the user gives it, read strictly, its path ending in '/' (the folder the
    // names stand in); with `problem` set when it is none a batch can publish in.
    static QUrl readSite(const QByteArray &text, QString &problem);
    // Host and folder ("example.com/go/"), as rules that name them write them; empty for
    // no site.
    static std::string hostAndFolder(const QUrl &site);

private:
    struct Row
    {
        QByteArray name;
        QByteArray link;
        int line = 0;
        qsizetype next = -1; // the row its link leads to
    };

    QUrl m_site;
    QString m_extension;
    QList<Row> m_rows;
    QHash<QByteArray, qsizetype> m_byName;
    QHash<int, Verdict> m_verdicts;
};

} // namespace brevasto
