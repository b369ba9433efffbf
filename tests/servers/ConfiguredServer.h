#pragma once

// A server of the tests' own that keeps its configuration and its error.log in a folder
// of its own.

#include "LoopbackServer.h"

#include <QFile>
#include <QTemporaryDir>

class ConfiguredServer : public LoopbackServer
{
public:
    // Ended before its configuration folder goes.
    ~ConfiguredServer() { stop(); }

    // What the server logged of its errors, for a failing test to show.
    QString errorLog() const
    {
        QFile log(m_config.filePath(QStringLiteral("error.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll().right(4000)) : QString();
    }

protected:
    // As run(), with what the server logged when it does not start.
    QString runConfigured(const QString &program, const std::function<QStringList(quint16)> &arguments)
    {
        const QString failure = run(program, arguments, QProcessEnvironment::systemEnvironment());
        return failure.isEmpty() ? QString() : failure + errorLog();
    }

    QTemporaryDir m_config;
};
