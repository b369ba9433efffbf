#pragma once

#include "Rules.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <string_view>

namespace brevasto {

// One redirect read from a rules file: /name to the link, with its status. The name is
// the path under the site's root ("go/shoes"; Apache's, under the .htaccess's folder).
struct ReadRule
{
    QByteArray name;
    QByteArray link;
    int status = 0;
    int line = 0;    // where it starts in the file
    QByteArray host; // the host it is for, where the file names one
};

// A part of a rules file that is no exact-path redirect (a pattern, a condition, a
// rewrite, another directive), with why.
struct SkippedPart
{
    int line = 0;
    QString why;
};

struct ReadRules
{
    QList<ReadRule> rules;
    QList<SkippedPart> skipped;
    QString error; // the file as a whole cannot be read (JSON that is not)
};

// The format a rules file's name says, as Brevasto names its files (and "Caddyfile",
// "netlify.toml"), or none.
const RulesKind *FormatOfFile(const QString &path);
// The format of a file by its name, then by what it holds where the name is shared
// ("*.conf": nginx's or Apache's).
const RulesKind *FormatOfText(const QString &path, const QByteArray &text);

// The exact-path redirects of a rules file of this format: as Brevasto writes them, and
// as people commonly write simple ones (Apache's Redirect, RedirectPermanent and RedirectTemp,
// a RewriteRule of one literal path; nginx's exact location with a return, and rewrite of
// one literal path; Caddy's redir with a path; _redirects lines without placeholders or
// conditions; vercel.json and firebase.json entries of one literal path). Links come as the
// server sends them.
ReadRules ReadRulesFile(RulesFormat format, const QByteArray &text);

// The rules read as names under a site ("example.com/go/", host and folder as rules are
// written for it): a file at the site's root holds the folder before each name, which is
// taken off; a rule outside the folder, or for another host, is left out with why.
// Apache's .htaccess stands in the folder itself. Without a site, a file of several hosts
// (virtual hosts, server blocks, a bulk list) gives its first host's rules.
void KeepUnderSite(ReadRules &read, RulesFormat format, std::string_view site);

} // namespace brevasto
