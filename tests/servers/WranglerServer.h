#pragma once

// Cloudflare Pages' local server (wrangler pages dev, from npm, pinned in tests/npm) on the
// loopback interface, serving a folder with its _redirects, for tests. It asks nothing of
// the network: no metrics, no update check, no request metadata from Cloudflare.

#include "NodeToolServer.h"

class WranglerServer : public NodeToolServer
{
public:
    // Serves `folder` (with its _redirects) from the npm packages in `tools`. Returns an
    // empty string when it runs, else why not.
    QString start(const QString &tools, const QString &folder)
    {
        const auto arguments = [&](quint16 port) {
            // A date its runtime knows: without one it takes today's, which may be newer.
            return QStringList{QStringLiteral("pages"),
                               QStringLiteral("dev"),
                               folder,
                               QStringLiteral("--ip"),
                               QStringLiteral("127.0.0.1"),
                               QStringLiteral("--port"),
                               QString::number(port),
                               QStringLiteral("--compatibility-date=2026-05-01")};
        };
        return startTool(tools, QStringLiteral("node_modules/wrangler/bin/wrangler.js"), arguments,
                         {{QStringLiteral("WRANGLER_SEND_METRICS"), QStringLiteral("false")},
                          // and its update check
                          {QStringLiteral("WRANGLER_HIDE_BANNER"), QStringLiteral("true")},
                          {QStringLiteral("CLOUDFLARE_CF_FETCH_ENABLED"), QStringLiteral("false")}});
    }
};
