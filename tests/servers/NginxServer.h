#pragma once

// nginx on the loopback interface, with a server block that includes one file of rules,
// for tests. Its own configuration, logs and temporary folders in a folder of its own.

#include "ConfiguredServer.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

class NginxServer : public ConfiguredServer
{
public:
    // Serves `root` on a free port of 127.0.0.1 with `include` inside its server block.
    // Returns an empty string when it runs, else why not.
    QString start(const QString &root, const QString &include)
    {
        const QString nginx =
            QStandardPaths::findExecutable(QStringLiteral("nginx"), {QStringLiteral("/usr/sbin")});
        if (nginx.isEmpty())
            return QStringLiteral("nginx is not installed (Debian package nginx)");
        if (!m_config.isValid())
            return QStringLiteral("no folder for the configuration");
        const QString folder = m_config.path();
        const QString configFile = m_config.filePath(QStringLiteral("nginx.conf"));
        const auto arguments = [&](quint16 port) {
            QString text = QStringLiteral("daemon off;\nworker_processes 1;\npid %1/nginx.pid;\n"
                                          "error_log %1/error.log;\nevents { worker_connections 64; }\n")
                               .arg(folder);
            text += QStringLiteral("http {\n  access_log off;\n");
            for (const char *temporary : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
                text += QStringLiteral("  %1_temp_path %2/%1;\n").arg(QLatin1String(temporary), folder);
            text +=
                QStringLiteral("  server {\n    listen 127.0.0.1:%1;\n    root \"%2\";\n    include \"%3\";\n"
                               "  }\n}\n")
                    .arg(port)
                    .arg(root, include);
            QFile config(configFile);
            if (config.open(QIODevice::WriteOnly))
                config.write(text.toUtf8());
            // -e: the log of the start, before the configuration is read, is ours too.
            return QStringList{QStringLiteral("-p"), folder,
                               QStringLiteral("-e"), folder + QStringLiteral("/start.log"),
                               QStringLiteral("-c"), configFile};
        };
        return runConfigured(nginx, arguments);
    }
};
