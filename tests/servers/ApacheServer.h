#pragma once

// Apache 2.4 with mod_php on the loopback interface, serving a folder, for tests: how
// publishers' hosts run PHP pages, with the folder's .htaccess read for mod_rewrite's
// rules as they are there too. Its own configuration in a folder of its own.

#include "ConfiguredServer.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

class ApacheServer : public ConfiguredServer
{
public:
    // Serves `root` on a free port of 127.0.0.1. Returns an empty string when it runs,
    // else why not.
    QString start(const QString &root)
    {
        const QString apache =
            QStandardPaths::findExecutable(QStringLiteral("apache2"), {QStringLiteral("/usr/sbin")});
        const QString modules = QStringLiteral("/usr/lib/apache2/modules");
        const QStringList php = QDir(modules).entryList({QStringLiteral("libphp*.so")});
        if (apache.isEmpty() || php.isEmpty())
            return QStringLiteral(
                "Apache with mod_php is not installed (Debian packages apache2, libapache2-mod-php)");
        if (!m_config.isValid())
            return QStringLiteral("no folder for the configuration");

        // Started as root, Apache serves as www-data, which must be able to read the pages.
        const bool asRoot = ::geteuid() == 0;
        if (asRoot)
            QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                            | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                            | QFile::ExeOther);

        const QString configFile = m_config.filePath(QStringLiteral("apache2.conf"));
        const auto arguments = [&](quint16 port) {
            const auto module = [&modules](const char *name, const QString &file) {
                return QStringLiteral("LoadModule %1 %2/%3\n").arg(QLatin1String(name), modules, file);
            };
            QString text =
                QStringLiteral("ServerName 127.0.0.1\nListen 127.0.0.1:%1\n").arg(port)
                + QStringLiteral("PidFile %1/apache2.pid\nErrorLog %1/error.log\n").arg(m_config.path())
                + module("mpm_prefork_module", QStringLiteral("mod_mpm_prefork.so"))
                + module("authz_core_module", QStringLiteral("mod_authz_core.so"))
                + module("mime_module", QStringLiteral("mod_mime.so")) + module("php_module", php.first())
                + module("rewrite_module", QStringLiteral("mod_rewrite.so"))
                + QStringLiteral(
                      "TypesConfig /etc/mime.types\n"
                      "StartServers 2\nMinSpareServers 1\nMaxSpareServers 2\n"
                      "DocumentRoot \"%1\"\n"
                      "<Directory \"%1\">\n  Require all granted\n  AllowOverride FileInfo\n</Directory>\n"
                      "<FilesMatch \"\\.php$\">\n  SetHandler application/x-httpd-php\n</FilesMatch>\n")
                      .arg(root);
            if (asRoot)
                text += QStringLiteral("User www-data\nGroup www-data\n");
            QFile config(configFile);
            if (config.open(QIODevice::WriteOnly))
                config.write(text.toUtf8());
            return QStringList{QStringLiteral("-f"), configFile, QStringLiteral("-DFOREGROUND")};
        };
        return runConfigured(apache, arguments);
    }
};
