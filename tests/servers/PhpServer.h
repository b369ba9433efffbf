#pragma once

// PHP's built-in web server on the loopback interface, serving a folder, for tests.

#include "LoopbackServer.h"

#include <QStandardPaths>

class PhpServer : public LoopbackServer
{
    static QProcessEnvironment Environment()
    {
        // Browsers open many connections at once; one worker would answer them in turn. The
        // workers are forked: they end with the server's process group.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PHP_CLI_SERVER_WORKERS"), QStringLiteral("4"));
        return environment;
    }

public:
    // Serves `root` on a free port of 127.0.0.1, through `router` (a PHP script) when given.
    // Returns an empty string when it runs, else why not.
    QString start(const QString &root, const QString &router = {})
    {
        const QString php = QStandardPaths::findExecutable(QStringLiteral("php"));
        if (php.isEmpty())
            return QStringLiteral("php is not installed (Debian package php-cli)");
        return run(
            php,
            [&](quint16 port) {
                QStringList arguments{QStringLiteral("-n"), QStringLiteral("-S"),
                                      QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("-t"), root};
                if (!router.isEmpty())
                    arguments += router;
                return arguments;
            },
            Environment());
    }
};
