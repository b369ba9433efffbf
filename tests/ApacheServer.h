/*
 * Runs Apache with mod_php for tests, using a configuration written into a temporary folder owned
 * by the object. start picks a free loopback port, writes the configuration for it, starts Apache
 * in the foreground, and polls until the port accepts connections, making up to five attempts.
 * port is 0 until start succeeds. stop terminates the process and, if that fails, kills it; the
 * destructor calls stop.
 */
#pragma once

// Apache 2.4 with mod_php on the loopback interface, serving a folder, for tests: how
// publishers' hosts run PHP pages. Its own configuration in a folder of its own.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

class ApacheServer
{
public:
    // Bounds each wait: starting, listening, terminating and killing.
    static constexpr int WaitMs = 10000;

    ~ApacheServer() { stop(); }

    // Serves `root` on a free port of 127.0.0.1. Returns an empty string when it runs,
    // else why not.
    QString start(const QString &root)
    {
        // Because a path list is given, only /usr/sbin is searched, not PATH.
        const QString apache =
            QStandardPaths::findExecutable(QStringLiteral("apache2"), {QStringLiteral("/usr/sbin")});
        const QString modules = QStringLiteral("/usr/lib/apache2/modules");
        // The first matching file by name is the one loaded.
        const QStringList php = QDir(modules).entryList({QStringLiteral("libphp*.so")});
        if (apache.isEmpty() || php.isEmpty())
            return QStringLiteral(
                "Apache with mod_php is not installed (Debian packages apache2, libapache2-mod-php)");
        // Created with the object and removed with it, together with the configuration, the PID
        // file and the error log.
        if (!m_config.isValid())
            return QStringLiteral("no folder for the configuration");

        // Started as root, Apache serves as www-data, which must be able to read the pages.
        const bool root_ = ::geteuid() == 0;
        // Only the root folder's own mode (0755) changes; the files inside keep theirs.
        if (root_)
            QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                            | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                            | QFile::ExeOther);

        // The port is found by binding to port 0 and then released, so another process may take it
        // before Apache binds; the loop retries with a new port.
        for (int attempt = 0; attempt < 5; ++attempt) {
            QTcpServer finder;
            if (!finder.listen(QHostAddress::LocalHost, 0))
                return finder.errorString();
            const quint16 port = finder.serverPort();
            finder.close();

            // Rewritten on each attempt for the new port.
            const QString configFile = m_config.filePath(QStringLiteral("apache2.conf"));
            QFile config(configFile);
            if (!config.open(QIODevice::WriteOnly))
                return config.errorString();
            const auto module = [&modules](const char *name, const QString &file) {
                return QStringLiteral("LoadModule %1 %2/%3\n").arg(QLatin1String(name), modules, file);
            };
            QString text =
                QStringLiteral("ServerName 127.0.0.1\nListen 127.0.0.1:%1\n").arg(port)
                + QStringLiteral("PidFile %1/apache2.pid\nErrorLog %1/error.log\n").arg(m_config.path())
                + module("mpm_prefork_module", QStringLiteral("mod_mpm_prefork.so"))
                + module("authz_core_module", QStringLiteral("mod_authz_core.so"))
                + module("mime_module", QStringLiteral("mod_mime.so")) + module("php_module", php.first())
                + QStringLiteral(
                      "TypesConfig /etc/mime.types\n"
                      "StartServers 2\nMinSpareServers 1\nMaxSpareServers 2\n"
                      "DocumentRoot \"%1\"\n"
                      "<Directory \"%1\">\n  Require all granted\n</Directory>\n"
                      "<FilesMatch \"\\.php$\">\n  SetHandler application/x-httpd-php\n</FilesMatch>\n")
                      .arg(root);
            // Added only when running as root.
            if (root_)
                text += QStringLiteral("User www-data\nGroup www-data\n");
            config.write(text.toUtf8());
            config.close();

            // Merged so that the final readAll returns stdout and stderr together.
            m_process.setProcessChannelMode(QProcess::MergedChannels);
            // A process group of its own: Apache ends by signalling its whole group.
            m_process.setChildProcessModifier([] {
                ::setpgid(0, 0);
                ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            });
            // FOREGROUND keeps Apache from detaching, so it stays the child that QProcess watches
            // and stop can end.
            m_process.start(apache, {QStringLiteral("-f"), configFile, QStringLiteral("-DFOREGROUND")});
            if (!m_process.waitForStarted(WaitMs))
                return m_process.errorString();
            // Polls every 50 ms and gives up early if Apache exits.
            QDeadlineTimer deadline(WaitMs);
            while (!deadline.hasExpired() && m_process.state() == QProcess::Running && !listening(port))
                QTest::qWait(50);
            if (m_process.state() == QProcess::Running && listening(port)) {
                m_port = port;
                return {};
            }
            // Clears a failed attempt before the next one.
            stop();
        }
        // After five failed attempts, the reason returned is Apache's output followed by its error
        // log; if the log cannot be opened, only the output is returned.
        QFile log(m_config.filePath(QStringLiteral("error.log")));
        log.open(QIODevice::ReadOnly);
        return QString::fromLocal8Bit(m_process.readAll() + log.readAll());
    }

    quint16 port() const { return m_port; }

    void stop()
    {
        // Does nothing when nothing runs, so the destructor may follow an explicit stop.
        if (m_process.state() == QProcess::NotRunning)
            return;
        // Sends SIGTERM and kills the process only if it has not finished within WaitMs.
        m_process.terminate();
        if (!m_process.waitForFinished(WaitMs)) {
            m_process.kill();
            m_process.waitForFinished(WaitMs);
        }
    }

private:
    // A connection accepted within 200 ms counts as listening.
    static bool listening(quint16 port)
    {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        return probe.waitForConnected(200);
    }

    QTemporaryDir m_config;
    QProcess m_process;
    quint16 m_port = 0;
};
