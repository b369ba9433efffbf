#pragma once

// Caddy on the loopback interface, with a site block that imports one file of rules, for
// tests. Its configuration, data and logs in a folder of its own; no admin endpoint, no
// certificates.

#include "ConfiguredServer.h"

#include <QFile>
#include <QStandardPaths>

class CaddyServer : public ConfiguredServer
{
public:
    // Serves `root` on a free port of 127.0.0.1 with `import` inside its site block, and
    // answers 404 to everything else. Returns an empty string when it runs, else why not.
    QString start(const QString &root, const QString &import)
    {
        const QString caddy = QStandardPaths::findExecutable(QStringLiteral("caddy"));
        if (caddy.isEmpty())
            return QStringLiteral("caddy is not installed (Debian package caddy)");
        if (!m_config.isValid())
            return QStringLiteral("no folder for the configuration");
        const QString configFile = m_config.filePath(QStringLiteral("Caddyfile"));
        const auto arguments = [&](quint16 port) {
            const QString text =
                QStringLiteral("{\n\tadmin off\n\tauto_https off\n\tlog {\n\t\toutput file \"%1\"\n\t}\n}\n"
                               "http://127.0.0.1:%2 {\n\troot * \"%3\"\n\timport \"%4\"\n\trespond 404\n}\n")
                    .arg(m_config.filePath(QStringLiteral("error.log")))
                    .arg(port)
                    .arg(root, import);
            QFile config(configFile);
            if (config.open(QIODevice::WriteOnly))
                config.write(text.toUtf8());
            return QStringList{QStringLiteral("run"), QStringLiteral("--config"), configFile,
                               QStringLiteral("--adapter"), QStringLiteral("caddyfile")};
        };
        // Caddy keeps its data under the user's folders: here, under the test's.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_config.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("HOME"), m_config.path());
        const QString failure = run(caddy, arguments, environment);
        return failure.isEmpty() ? QString() : failure + errorLog();
    }
};
