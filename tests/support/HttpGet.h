#pragma once

// One plain HTTP request to a server of the tests on 127.0.0.1, and its answer as it came.

#include "LoopbackServer.h"

#include <QHash>
#include <QList>
#include <QtNetwork>

struct Response
{
    int status = 0;
    QList<QByteArray> locations;
    QHash<QByteArray, QList<QByteArray>> headers; // by lower-case name
    QByteArray raw;
};

// One HTTP/1.0 request on a plain socket, so the header bytes arrive exactly as the server
// sent them, with no client decoding or redirect following in between.
inline Response Get(quint16 port, const QByteArray &path)
{
    Response response;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(LoopbackServer::WaitMs))
        return response;
    // As a browser names the host, with its port: a server makes its own addresses of it.
    socket.write("GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1:" + QByteArray::number(port)
                 + "\r\nConnection: close\r\n\r\n");
    QDeadlineTimer deadline(LoopbackServer::WaitMs);
    // Until the server closes, or the answer is whole by its own length (a server of
    // Node.js keeps the connection open).
    const auto whole = [&response] {
        const qsizetype end = response.raw.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        const QByteArray head = response.raw.left(end).toLower();
        const qsizetype length = head.indexOf("\ncontent-length:");
        if (length >= 0)
            return response.raw.size() - end - 4
                   >= head.mid(length + 16, head.indexOf('\n', length + 1) - length - 16)
                          .trimmed()
                          .toLongLong();
        return head.contains("\ntransfer-encoding: chunked") && response.raw.endsWith("0\r\n\r\n");
    };
    while (socket.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired() && !whole()) {
        socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        response.raw += socket.readAll();
    }
    response.raw += socket.readAll();

    const qsizetype end = response.raw.indexOf("\r\n\r\n");
    const QList<QByteArray> lines = response.raw.left(end).split('\n');
    if (end < 0 || lines.isEmpty())
        return response;
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    response.status = statusLine.value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        line.chop(line.endsWith('\r') ? 1 : 0);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        // Only the optional blanks of HTTP around a field value are not part of it.
        QByteArray value = line.mid(colon + 1);
        while (value.startsWith(' ') || value.startsWith('\t'))
            value.remove(0, 1);
        while (value.endsWith(' ') || value.endsWith('\t'))
            value.chop(1);
        response.headers[line.left(colon).toLower()] += value;
        if (line.left(colon).compare("location", Qt::CaseInsensitive) == 0)
            response.locations += value;
    }
    return response;
}
