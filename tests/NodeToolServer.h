#pragma once

// A server that a Node.js tool of tests/npm runs on the loopback interface, for tests: in a
// home folder of its own (it keeps its state there), with a few seconds to start.

#include "LoopbackServer.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

class NodeToolServer : public LoopbackServer
{
public:
    ~NodeToolServer() { stop(); }

protected:
    // Runs `script` (under the npm packages of `tools`) with the arguments made for a free
    // port and `variables` set. Returns an empty string when it listens, else why not.
    QString startTool(const QString &tools, const QString &script,
                      const std::function<QStringList(quint16)> &arguments,
                      const QList<std::pair<QString, QString>> &variables)
    {
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        const QString path = tools + u'/' + script;
        if (node.isEmpty() || !QFileInfo::exists(path))
            return QStringLiteral("Node.js and the npm packages of tests/npm (npm ci --prefix tests/npm; "
                                  "scripts/test.sh does it)");
        if (!m_home.isValid())
            return QStringLiteral("no home folder for %1").arg(script);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        for (const auto &[name, value] : variables)
            environment.insert(name, value);
        m_startMs = 60000;
        m_workingDirectory = m_home.path();
        return run(
            node, [&](quint16 port) { return QStringList{path} + arguments(port); }, environment, true);
    }

private:
    QTemporaryDir m_home;
};
