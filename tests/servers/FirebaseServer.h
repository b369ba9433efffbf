#pragma once

// Firebase's hosting emulator's server, superstatic (from npm, pinned in tests/npm), on
// the loopback interface, serving the redirects of a firebase.json, for tests.

#include "NodeToolServer.h"

class FirebaseServer : public NodeToolServer
{
public:
    // Serves `folder` with the redirects of `firebaseJson`, from the npm packages in
    // `tools`. Returns an empty string when it runs, else why not.
    QString start(const QString &tools, const QString &firebaseJson, const QString &folder)
    {
        if (!QFileInfo::exists(tools + QStringLiteral("/node_modules/superstatic")))
            return ToolsMissing();
        const auto arguments = [&](quint16 port) {
            return QStringList{firebaseJson, QString::number(port), folder};
        };
        return startTool(tools, QStringLiteral("firebase-serve.js"), arguments, {});
    }
};
