#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>
#include <QtEndian>
#include <vector>

#include "NetServer.h"
#ifdef ZANDREL_OSC
#include "OscLink.h"
#endif

namespace {

// An OSC string: the bytes, a NUL, padded to four.
QByteArray Padded(const QByteArray& s) {
    QByteArray out = s;
    out.append('\0');
    while (out.size() % 4) out.append('\0');
    return out;
}

// An OSC message encoded by hand, not by the library under test.
QByteArray Osc(const QByteArray& path, const QByteArray& types = {},
               std::vector<qint32> ints = {}) {
    QByteArray out = Padded(path) + Padded("," + types);
    for (qint32 v : ints) {
        char be[4];
        qToBigEndian(v, be);
        out.append(be, 4);
    }
    return out;
}

}  // namespace

class OscTest : public QObject {
    Q_OBJECT

private slots:
#ifndef ZANDREL_OSC
    void withoutLiblo() { QSKIP("built without liblo"); }
#else
    // Tests name loopback addresses only: a sender on this machine is heard, one that is in
    // none of the machine's networks (here: no address at all) is not.
    void onlyTheLocalNetworkIsHeard() {
        const QList<QNetworkAddressEntry> none;
        const std::pair<const char*, bool> cases[] = {
            {"127.0.0.1", true}, {"127.0.0.2", true}, {"::1", true}, {"", false}};
        for (const auto& [address, local] : cases)
            QVERIFY2(OscLink::IsLocal(QHostAddress(QString::fromLatin1(address)), none) == local,
                     address);
    }

    void commandsAndStateOverLoopback() {
        std::vector<NetCommand> run;
        CommandResult answer = CommandResult::Done;
        OscLink osc([&](const NetCommand& c) {
            run.push_back(c);
            return answer;
        });
        QVERIFY(osc.start(0, QHostAddress::LocalHost));
        QUdpSocket surface;
        QVERIFY(surface.bind(QHostAddress::LocalHost, 0));
        auto send = [&](const QByteArray& datagram) {
            surface.writeDatagram(datagram, QHostAddress::LocalHost, osc.port());
        };

        send(Osc("/zandrel/start"));
        QTRY_COMPARE(run.size(), size_t{1});
        QCOMPARE(run[0].command, std::string("start"));
        send(Osc("/zandrel/start", "i", {0}));  // the button's release does nothing
        send(Osc("/zandrel/stage", "i", {3}));
        QTRY_COMPARE(run.size(), size_t{2});
        QCOMPARE(run[1].command, std::string("stage"));
        QCOMPARE(run[1].stage, int64_t{3});
        // Refused or malformed: nothing runs.
        for (const QByteArray& bad :
             {Osc("/zandrel/stage"), Osc("/zandrel/stage", "i", {31}), Osc("/zandrel/fly"),
              Osc("/other/start"), QByteArray("garbage!"), QByteArray(3, 'x'),
              Osc("/zandrel/start").left(10), QByteArray(5000, '/')})
            send(bad);
        send(Osc("/zandrel/pause"));
        QTRY_COMPARE(run.size(), size_t{3});
        QCOMPARE(run[2].command, std::string("pause"));

        // Every change goes back to the senders.
        ClockSnapshot snapshot;
        snapshot.stage = 4;
        snapshot.stageName = "自由辩论";
        snapshot.clocks[0].shown = true;
        snapshot.clocks[0].left = 1234;
        snapshot.clocks[0].total = 1800;
        osc.publish(snapshot);
        QTRY_VERIFY(surface.hasPendingDatagrams());
        const QByteArray state = surface.receiveDatagram().data();
        QVERIFY(state.startsWith(Padded("/zandrel/state")));
        QVERIFY(state.contains(Padded(",issiisisisisi")));
        QVERIFY(state.contains(Padded("自由辩论")));
        QVERIFY(state.contains(Padded("02:03.4")));
        // A command the clock refuses is answered with the state as it stands.
        answer = CommandResult::NotNow;
        send(Osc("/zandrel/next"));
        QTRY_VERIFY(surface.hasPendingDatagrams());
        QVERIFY(surface.receiveDatagram().data().startsWith(Padded("/zandrel/state")));
    }

    void portInUseIsRefused() {
        OscLink first([](const NetCommand&) { return CommandResult::Done; });
        QVERIFY(first.start(0, QHostAddress::LocalHost));
        OscLink second([](const NetCommand&) { return CommandResult::Done; });
        QString error;
        QVERIFY(!second.start(first.port(), QHostAddress::LocalHost, &error));
        QVERIFY(!error.isEmpty());
    }
#endif
};

QTEST_GUILESS_MAIN(OscTest)
#include "osc_test.moc"
