// zandrel-wall: every room's timer on one dashboard, from the rooms' messages on an MQTT broker.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QUuid>
#include <cstdio>

#include "MqttClient.h"
#include "MqttCredentials.h"
#include "Wall.h"
#include "WallRooms.h"

namespace {

constexpr quint16 kDefaultPort = 8770;  // beside the timer's 8765, so both run on one PC
// The room list file may be at most 1 MiB; a larger file is refused with exit code 2 before any of
// it is read.
constexpr qint64 kMaxListBytes = 1024 * 1024;

// Every diagnostic goes to stderr as one prefixed line, so stdout carries only the dashboard's
// address printed at start.
void Say(const QString& text) {
    std::fprintf(stderr, "zandrel-wall: %s\n", text.toUtf8().constData());
}

// Installed: ../share/zandrel/web; a build: the source tree that the build's marker file names.
QString FindWebFolder() {
    // Candidates are tried in order: the installed share folder, then web beside the executable,
    // then the folder named by the marker file; the first holding wall.html wins.
    const QString exeDir = QCoreApplication::applicationDirPath();
    QStringList dirs{QDir::cleanPath(exeDir + QStringLiteral("/../share/zandrel/web")),
                     QDir::cleanPath(exeDir + QStringLiteral("/web"))};
    QFile marker(exeDir + QStringLiteral("/zandrel-source-tree"));
    // Only the marker's first line is read, trimmed of surrounding whitespace, and /web is
    // appended to it.
    if (marker.open(QIODevice::ReadOnly | QIODevice::Text))
        dirs << QString::fromUtf8(marker.readLine()).trimmed() + QStringLiteral("/web");
    for (const QString& dir : dirs)
        if (QFileInfo(QDir(dir), QStringLiteral("wall.html")).isFile()) return dir;
    return {};
}

}  // namespace

// Exits with 2 for a bad command line, credentials file or room list, and with 1 when the pages
// are missing, the port cannot be opened or the broker client fails to start; otherwise with the
// event loop's code once the client has stopped.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zandrel-wall"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZANDREL_VERSION));

    QCommandLineParser cli;
    cli.setApplicationDescription(
        QStringLiteral("Every room's Zandrel timer on one dashboard, through an MQTT broker."));
    cli.addHelpOption();
    cli.addVersionOption();
    const QCommandLineOption brokerOpt(QStringLiteral("broker"),
                                       QStringLiteral("The broker, HOST or HOST:PORT (1883)."),
                                       QStringLiteral("HOST[:PORT]"));
    const QCommandLineOption portOpt(
        QStringLiteral("port"), QStringLiteral("The dashboard's TCP port (%1).").arg(kDefaultPort),
        QStringLiteral("N"), QString::number(kDefaultPort));
    const QCommandLineOption listenOpt(QStringLiteral("listen"),
                                       QStringLiteral("The address to serve on (every address)."),
                                       QStringLiteral("ADDRESS"));
    const QCommandLineOption roomsOpt(QStringLiteral("rooms"),
                                      QStringLiteral("The room list: room,venue per line (CSV)."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption credOpt(QStringLiteral("credentials"),
                                     QStringLiteral("User name, password and CA file (%1).")
                                         .arg(QString::fromStdString(DefaultMqttCredentialsPath())),
                                     QStringLiteral("FILE"));
    const QCommandLineOption tlsOpt(QStringLiteral("tls"),
                                    QStringLiteral("Speak TLS to the broker (port 8883)."));
    cli.addOptions({brokerOpt, portOpt, listenOpt, roomsOpt, credOpt, tlsOpt});
    cli.process(app);

    if (!cli.isSet(brokerOpt)) {
        Say(QStringLiteral("--broker HOST[:PORT] is needed (see --help)"));
        return 2;
    }
    MqttOptions options;
    // The TLS flag is set first because it is handed to the address parser; the help texts name
    // 1883 for plain and 8883 for TLS.
    options.tls = cli.isSet(tlsOpt);
    if (!ParseBrokerAddress(cli.value(brokerOpt).toStdString(), &options.host, &options.port,
                            options.tls)) {
        Say(QStringLiteral("not a broker address: ") + cli.value(brokerOpt));
        return 2;
    }
    bool portOk = false;
    // Zero and values above 65535 are refused, so "0" or "70000" exits with code 2, as does any
    // text that is not an unsigned number.
    const uint port = cli.value(portOpt).toUInt(&portOk);
    if (!portOk || port == 0 || port > 65535) {
        Say(QStringLiteral("not a port: ") + cli.value(portOpt));
        return 2;
    }
    // Without --listen the wall serves on every address, printed below as 0.0.0.0.
    QHostAddress listen = QHostAddress::Any;
    if (cli.isSet(listenOpt) && !listen.setAddress(cli.value(listenOpt))) {
        Say(QStringLiteral("not an address: ") + cli.value(listenOpt));
        return 2;
    }

    const std::string credPath =
        cli.isSet(credOpt) ? cli.value(credOpt).toStdString() : DefaultMqttCredentialsPath();
    MqttCredentials credentials;
    std::string why;
    // A missing file is accepted only at the default path, and the broker is then used without
    // credentials; a missing file named with --credentials, or any refused or unreadable one,
    // exits with code 2.
    switch (ReadMqttCredentials(credPath, &credentials, &why)) {
        case CredentialsStatus::Missing:
            if (cli.isSet(credOpt)) {
                Say(QStringLiteral("no credentials file ") + QString::fromStdString(credPath));
                return 2;
            }
            break;
        case CredentialsStatus::Read:
            options.username = credentials.username;
            options.password = credentials.password;
            options.caFile = credentials.caFile;
            break;
        case CredentialsStatus::Refused:
        case CredentialsStatus::Unreadable:
            Say(QString::fromStdString(credPath) + QStringLiteral(": ") +
                QString::fromStdString(why));
            return 2;
    }
    // Each run gets a fresh client id from a random UUID in its 32-hex-digit form without braces.
    options.clientId = "zandrel-wall-" + QUuid::createUuid().toString(QUuid::Id128).toStdString();

    const QString web = FindWebFolder();
    if (web.isEmpty()) {
        Say(QStringLiteral("the dashboard's pages (web/wall.html) are not installed"));
        return 1;
    }
    Wall wall(web);
    if (cli.isSet(roomsOpt)) {
        QFile file(cli.value(roomsOpt));
        // Problems in individual lines do not stop the start: each is reported with the file name,
        // and only the good rooms reach the wall.
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxListBytes) {
            Say(cli.value(roomsOpt) + QStringLiteral(": cannot be read, or over 1 MiB"));
            return 2;
        }
        const QByteArray bytes = file.readAll();
        const RoomList list =
            ReadRoomList(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        for (const std::string& problem : list.problems)
            Say(cli.value(roomsOpt) + QStringLiteral(", ") + QString::fromStdString(problem));
        wall.setList(list.rooms);
    }
    QString error;
    // The dashboard port is opened before the broker client starts, so a taken port ends the
    // program before any broker connection is tried.
    if (!wall.listen(static_cast<quint16>(port), listen, &error)) {
        Say(QStringLiteral("port %1: ").arg(port) + error);
        return 1;
    }

    MqttClient client(options);
    // The wall is attached to the client before start is called.
    wall.follow(&client);
    if (!client.start(&error)) {
        Say(QStringLiteral("broker: ") + error);
        return 1;
    }
    QObject::connect(&client, &MqttClient::connectedChanged, [&](bool connected) {
        Say(connected ? QStringLiteral("connected to the broker")
                      : QStringLiteral("lost the broker; reconnecting"));
    });
    // Flushed at once because stdout is fully buffered when it is a pipe or file, and a reader
    // waits for this line.
    std::printf("zandrel-wall: http://%s:%u/\n",
                listen == QHostAddress::Any ? "0.0.0.0" : listen.toString().toUtf8().constData(),
                wall.port());
    std::fflush(stdout);
    const int code = app.exec();
    // Reached only after the event loop ends; the client is stopped before the objects go out of
    // scope.
    client.stop();
    return code;
}
