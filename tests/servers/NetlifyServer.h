#pragma once

// Netlify's local server (netlify dev, from npm, pinned in tests/npm) on the loopback
// interface, serving a folder with its _redirects, for tests: offline, without edge
// functions (they would fetch their runtime), metrics or a browser, and what it would
// report sent to the loopback interface.

#include "NodeToolServer.h"

class NetlifyServer : public NodeToolServer
{
public:
    // Serves `folder` (with its _redirects) from the npm packages in `tools`. Returns an
    // empty string when it runs, else why not.
    QString start(const QString &tools, const QString &folder)
    {
        const auto arguments = [&](quint16 port) {
            return QStringList{QStringLiteral("dev"),
                               QStringLiteral("--offline"),
                               QStringLiteral("--internal-disable-edge-functions"),
                               QStringLiteral("--dir"),
                               folder,
                               QStringLiteral("--port"),
                               QString::number(port)};
        };
        const QString nowhere = QStringLiteral("http://127.0.0.1:9/");
        return startTool(tools, QStringLiteral("node_modules/netlify-cli/bin/run.js"), arguments,
                         {{QStringLiteral("NETLIFY_TELEMETRY_DISABLED"), QStringLiteral("1")},
                          {QStringLiteral("BROWSER"), QStringLiteral("none")},
                          {QStringLiteral("NO_UPDATE_NOTIFIER"), QStringLiteral("1")},
                          {QStringLiteral("NETLIFY_TEST_TRACK_URL"), nowhere},
                          {QStringLiteral("NETLIFY_TEST_IDENTIFY_URL"), nowhere},
                          {QStringLiteral("NETLIFY_TEST_ERROR_REPORT_URL"), nowhere}});
    }
};
