#pragma once

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

// Debian's mosquitto on loopback, on a port and with a configuration of its own.
class MosquittoBroker {
public:
    // `extra`: more configuration lines (a password file, say).
    explicit MosquittoBroker(QString extra = {}) : extra_(std::move(extra)) {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port_ = probe.serverPort();
    }
    ~MosquittoBroker() { Stop(); }

    quint16 Port() const { return port_; }
    QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    QString Path(const QString& name) const { return dir_.filePath(name); }

    // True once it takes connections.
    bool Start() {
        QFile conf(dir_.filePath(QStringLiteral("mosquitto.conf")));
        if (!conf.open(QIODevice::WriteOnly)) return false;
        // As root it would become the "mosquitto" user, who cannot read the test's files.
        const QString user = ::geteuid() == 0 ? QStringLiteral("user root\n") : QString();
        conf.write(QStringLiteral("listener %1 127.0.0.1\npersistence false\n%2%3\n")
                       .arg(port_)
                       .arg(user)
                       .arg(extra_.isEmpty() ? QStringLiteral("allow_anonymous true") : extra_)
                       .toUtf8());
        conf.close();
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral("mosquitto"), {QStringLiteral("-c"), conf.fileName()});
        if (!process_.waitForStarted(5000)) return false;
        for (int i = 0; i < 100; ++i) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port_);
            if (probe.waitForConnected(100)) return true;
            QTest::qWait(50);
        }
        return false;
    }
    void Stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(2000);
    }
    QByteArray Output() { return process_.readAll(); }

private:
    QTemporaryDir dir_;
    QString extra_;
    quint16 port_ = 0;
    QProcess process_;
};
