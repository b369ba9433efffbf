#pragma once

// Netlify's local server (netlify dev, from npm, pinned in tests/npm) on the loopback
// interface, serving a folder with its _redirects, for tests: offline, without edge
// functions (they would fetch their runtime), metrics or a browser.

#include "LoopbackServer.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

class NetlifyServer : public LoopbackServer
{
public:
    ~NetlifyServer() { stop(); }

    // Serves `folder` (with its _redirects) from the npm packages in `tools`. Returns an
    // empty string when it runs, else why not.
    QString start(const QString &tools, const QString &folder)
    {
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        const QString netlify = tools + QStringLiteral("/node_modules/netlify-cli/bin/run.js");
        if (node.isEmpty() || !QFileInfo::exists(netlify))
            return QStringLiteral("Node.js and the npm packages of tests/npm (npm ci --prefix tests/npm; "
                                  "scripts/test.sh does it)");
        if (!m_home.isValid())
            return QStringLiteral("no folder for netlify's own files");
        const auto arguments = [&](quint16 port) {
            return QStringList{netlify,
                               QStringLiteral("dev"),
                               QStringLiteral("--offline"),
                               QStringLiteral("--internal-disable-edge-functions"),
                               QStringLiteral("--dir"),
                               folder,
                               QStringLiteral("--port"),
                               QString::number(port)};
        };
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("NETLIFY_TELEMETRY_DISABLED"), QStringLiteral("1"));
        environment.insert(QStringLiteral("BROWSER"), QStringLiteral("none"));
        environment.insert(QStringLiteral("NO_UPDATE_NOTIFIER"), QStringLiteral("1"));
        // What it would report goes nowhere beyond the loopback interface.
        for (const char *report :
             {"NETLIFY_TEST_TRACK_URL", "NETLIFY_TEST_IDENTIFY_URL", "NETLIFY_TEST_ERROR_REPORT_URL"})
            environment.insert(QString::fromLatin1(report), QStringLiteral("http://127.0.0.1:9/"));
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        // It takes a few seconds to start, and keeps its state where it runs.
        m_startMs = 60000;
        m_workingDirectory = m_home.path();
        return run(node, arguments, environment, true);
    }

private:
    QTemporaryDir m_home;
};
