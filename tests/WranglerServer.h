#pragma once

// Cloudflare Pages' local server (wrangler pages dev, from npm, pinned in tests/npm) on the
// loopback interface, serving a folder with its _redirects, for tests. It asks nothing of
// the network: no metrics, no update check, no request metadata from Cloudflare.

#include "LoopbackServer.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

class WranglerServer : public LoopbackServer
{
public:
    ~WranglerServer() { stop(); }

    // Serves `folder` (with its _redirects) from the npm packages in `tools`. Returns an
    // empty string when it runs, else why not.
    QString start(const QString &tools, const QString &folder)
    {
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        const QString wrangler = tools + QStringLiteral("/node_modules/wrangler/bin/wrangler.js");
        if (node.isEmpty() || !QFileInfo::exists(wrangler))
            return QStringLiteral("Node.js and the npm packages of tests/npm (npm ci --prefix tests/npm; "
                                  "scripts/test.sh does it)");
        if (!m_home.isValid())
            return QStringLiteral("no folder for wrangler's own files");
        const auto arguments = [&](quint16 port) {
            // A date its runtime knows: without one it takes today's, which may be newer.
            return QStringList{wrangler,
                               QStringLiteral("pages"),
                               QStringLiteral("dev"),
                               folder,
                               QStringLiteral("--ip"),
                               QStringLiteral("127.0.0.1"),
                               QStringLiteral("--port"),
                               QString::number(port),
                               QStringLiteral("--compatibility-date=2026-05-01")};
        };
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("WRANGLER_SEND_METRICS"), QStringLiteral("false"));
        environment.insert(QStringLiteral("WRANGLER_HIDE_BANNER"),
                           QStringLiteral("true")); // and its update check
        environment.insert(QStringLiteral("CLOUDFLARE_CF_FETCH_ENABLED"), QStringLiteral("false"));
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        // Its runtime takes a few seconds to start, and keeps its state where it runs.
        m_startMs = 60000;
        m_workingDirectory = m_home.path();
        return run(node, arguments, environment, true);
    }

private:
    QTemporaryDir m_home;
};
