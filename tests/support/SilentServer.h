#pragma once
#include <QLocalSocket>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

// A TCP listener on 127.0.0.1 for tests of a server that stops answering.
// It accepts every connection; with a PostgreSQL socket given it passes the
// bytes through both ways until silence(), after which it takes in
// everything and answers nothing, as a host that hangs would. Without one
// it is silent from the start.
class SilentServer : public QObject {
public:
    explicit SilentServer(const QString &serverSocket = {})
        : serverSocket_(serverSocket)
    {
        listener_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&listener_, &QTcpServer::newConnection, this, [this] { accept(); });
    }

    QString conninfo(const QString &rest) const
    {
        return QStringLiteral("host=127.0.0.1 port=%1 %2").arg(listener_.serverPort()).arg(rest);
    }
    void silence() { silent_ = true; }
    void speak() { silent_ = false; }
    int connections() const { return int(links_.size()); }
    // Bytes taken in and left unanswered.
    qint64 swallowed() const { return swallowed_; }

private:
    struct Link {
        QPointer<QTcpSocket> client;
        std::unique_ptr<QLocalSocket> server;
    };

    void accept()
    {
        while (QTcpSocket *client = listener_.nextPendingConnection()) {
            auto link = std::make_unique<Link>();
            link->client = client;
            if (!serverSocket_.isEmpty() && !silent_) {
                link->server = std::make_unique<QLocalSocket>();
                link->server->connectToServer(serverSocket_);
                link->server->waitForConnected(2000);
                QLocalSocket *server = link->server.get();
                QObject::connect(client, &QTcpSocket::readyRead, this, [this, client, server] {
                    const QByteArray bytes = client->readAll();
                    if (!silent_)
                        server->write(bytes);
                    else
                        swallowed_ += bytes.size();
                });
                QObject::connect(server, &QLocalSocket::readyRead, this, [this, client, server] {
                    const QByteArray bytes = server->readAll();
                    if (!silent_ && client)
                        client->write(bytes);
                });
            } else {
                QObject::connect(client, &QTcpSocket::readyRead, this, [this, client] { swallowed_ += client->readAll().size(); });
            }
            links_.push_back(std::move(link));
        }
    }

    QString serverSocket_;
    QTcpServer listener_;
    bool silent_ = false;
    qint64 swallowed_ = 0;
    std::vector<std::unique_ptr<Link>> links_;
};
