/*
 * Connects the main window to a local web server, and in OSC builds also to an OSC link, so that
 * the clock feed goes out and remote commands come back. The constructor gives both a callback
 * into TfrmMain::RunNetworkCommand and ties them to the window's snapshotChanged signal, so every
 * new snapshot is published. SetEnabled starts or stops them from the [NETWORK] settings and emits
 * changed, which listeners such as the info dialog use to refresh or close. Address, PIN and QR
 * code are read from the running server and from the first usable IPv4 address.
 */
#include "NetworkLink.h"

#include <qrencode.h>

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QNetworkInterface>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>

#include "DataDirs.h"
#include "Keys.h"
#include "MessageBox.h"
#include "NetServer.h"
#ifdef ZANDREL_OSC
#include "OscLink.h"
#endif
#include "SettingsFile.h"
#include "main.h"

namespace net = keys::network;

// Candidate folders for the pages, in search order: the installed share folder, a web folder
// beside the executable, then the source tree's web folder when BuildSourceTree returns a
// non-empty path.
QStringList NetworkLink::WebFolders() {
    const QString exeDir = QCoreApplication::applicationDirPath();
    QStringList dirs{QDir::cleanPath(exeDir + QStringLiteral("/../share/zandrel/web")),
                     QDir::cleanPath(exeDir + QStringLiteral("/web"))};
    const QString tree = BuildSourceTree(exeDir);
    if (!tree.isEmpty()) dirs << tree + QStringLiteral("/web");
    return dirs;
}

namespace {

// Returns the first candidate that holds a file named index.html, or an empty string when none
// does; a folder without that file is skipped.
QString FindWebFolder() {
    for (const QString& dir : NetworkLink::WebFolders())
        if (QFileInfo(QDir(dir), QStringLiteral("index.html")).isFile()) return dir;
    return {};
}

}  // namespace

NetworkLink::NetworkLink(TfrmMain& main)
    : QObject(&main),
      main_(main),
      showPin_(QCoreApplication::arguments().contains(QStringLiteral("--show-pin"))) {
    // The server is a child of this object, so Qt deletes it with the link; each command it
    // receives is handed to the main window's RunNetworkCommand, and that result goes back to the
    // server.
    server_ = new NetServer(
        FindWebFolder(), [this](const NetCommand& c) { return main_.RunNetworkCommand(c); }, this);
    // This connection lasts as long as the link, including while the server is stopped.
    connect(&main, &TfrmMain::snapshotChanged, server_, &NetServer::publish);
#ifdef ZANDREL_OSC
    osc_ = new OscLink([this](const NetCommand& c) { return main_.RunNetworkCommand(c); }, this);
    connect(&main, &TfrmMain::snapshotChanged, osc_, &OscLink::publish);
#endif
    // A new PIN is printed only when the program was started with --show-pin, and it is flushed at
    // once so a process reading the output sees it; changed is emitted in every case.
    connect(server_, &NetServer::pinChanged, this, [this](const QString& pin) {
        // The operator's own terminal, for a room without a screen to read it from.
        if (showPin_) {
            std::printf("PIN %s\n", pin.toLatin1().constData());
            std::fflush(stdout);
        }
        emit changed();
    });
}

NetworkLink::~NetworkLink() = default;

bool NetworkLink::Available() { return true; }

void NetworkLink::SetStyle(const HallStyle& style) { server_->setStyle(style); }

void NetworkLink::LoadSettings() {
    // This only switches the server on: with Enabled missing or false, nothing is started and
    // nothing is stopped.
    const bool on = main_.Settings().ReadFlag(net::kSection, net::kEnabled, false);
    if (on) SetEnabled(true);
}

bool NetworkLink::SetEnabled(bool on) {
    SettingsFile& s = main_.Settings();
    // Switching off stops the listeners, stores Enabled as false and always reports success.
    if (!on) {
        server_->stop();
#ifdef ZANDREL_OSC
        osc_->stop();
#endif
        s.WriteFlag(net::kSection, net::kEnabled, false);
        emit changed();
        return true;
    }
    // Style and the last snapshot are handed to the server before it listens, so both are in place
    // before any client connects.
    server_->setStyle(main_.Style());
    server_->publish(main_.LastSnapshot());
    const int stored = s.ReadNumber(net::kSection, net::kPort, net::kDefaultPort);
    // A stored port outside 1..65535 falls back to the default: 0 or 70000 gives kDefaultPort,
    // while 8080 stays 8080.
    const quint16 port = stored > 0 && stored < 65536 ? static_cast<quint16>(stored)
                                                      : static_cast<quint16>(net::kDefaultPort);
    QString error;
    // On failure the box names the port and the server's error text, changed still fires so
    // listeners update, and the stored Enabled flag is left untouched.
    if (!server_->start(port, QHostAddress::Any, &error)) {
        ShowMessageBox(main_.DialogParent(), QStringLiteral("网络"),
                       QStringLiteral("网络服务无法启动：端口 %1 已被占用或不可用（%2）。\n\n"
                                      "计时器照常运行，只是没有网络画面和遥控。"
                                      "请关闭占用这个端口的程序，或在 kvora.ini 的 [NETWORK] "
                                      "Port 中换一个端口，再从菜单“网络”打开。")
                           .arg(port)
                           .arg(error),
                       MessageIcon::Warning);
        emit changed();
        return false;
    }
    // The flag is written only when it is not already true, so starting from the settings does not
    // rewrite an unchanged value.
    if (!s.ReadFlag(net::kSection, net::kEnabled, false))
        s.WriteFlag(net::kSection, net::kEnabled, true);
#ifdef ZANDREL_OSC
    const int oscPort = s.ReadNumber(net::kSection, net::kOscPort, 0);
    // OSC starts only when OscPort holds 1..65535, so the default 0 leaves it off. An OSC failure
    // shows a box but does not change the returned result, because the web server is already
    // listening.
    if (oscPort > 0 && oscPort < 65536) {
        osc_->publish(main_.LastSnapshot());
        if (!osc_->start(static_cast<quint16>(oscPort), QHostAddress::Any, &error))
            ShowMessageBox(main_.DialogParent(), QStringLiteral("网络"),
                           QStringLiteral("OSC 无法启动：UDP 端口 %1 已被占用或不可用（%2）。\n\n"
                                          "网页画面和遥控照常可用。")
                               .arg(oscPort)
                               .arg(error),
                           MessageIcon::Warning);
    }
#endif
    emit changed();
    return true;
}

bool NetworkLink::Running() const { return server_->isListening(); }

quint16 NetworkLink::OscPort() const {
#ifdef ZANDREL_OSC
    return osc_->port();
#else
    return 0;
#endif
}
quint16 NetworkLink::Port() const { return server_->port(); }
QString NetworkLink::Pin() const { return Running() ? server_->pin() : QString(); }

QString NetworkLink::Address() const {
    if (!Running()) return {};
    // The host comes from LocalIPv4 because the server binds to Any, which is not an address a
    // client can open.
    return QStringLiteral("http://%1:%2/").arg(LocalIPv4()).arg(Port());
}

QString NetworkLink::LocalIPv4() {
    // Interfaces are checked in the order Qt lists them. The first one that is up, running and not
    // loopback, and that has an IPv4 address that is neither loopback nor link-local, gives the
    // result.
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        const auto flags = nic.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
            (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
            const QHostAddress a = entry.ip();
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback() &&
                !a.isLinkLocal())
                return a.toString();
        }
    }
    return QStringLiteral("127.0.0.1");
}

QImage NetworkLink::QrCode(const QString& text, int scale) {
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library pick the smallest size that fits, with medium error correction,
    // 8-bit mode and case kept; the unique_ptr frees the code on every return path.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code || scale < 1) return {};
    constexpr int kQuiet = 4;  // modules of white around the code, as readers need
    // A 25-module code at scale 6 gives (25 + 8) × 6 = 198 pixels a side.
    const int side = (code->width + 2 * kQuiet) * scale;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Only bit 0 of each module byte is read: when it is set, the module is dark and gets a black
    // scale-by-scale square.
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                painter.fillRect((x + kQuiet) * scale, (y + kQuiet) * scale, scale, scale,
                                 Qt::black);
    return image;
}

void NetworkLink::ShowInfo() {
    // Not modal: while it is open the clock and the remote go on as before.
    auto* dialog = new QDialog(main_.DialogParent());
    // The dialog deletes itself when closed and also closes on changed, so each call builds a
    // fresh one from the current state.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("NetworkInfo"));
    dialog->setWindowTitle(QStringLiteral("网络"));
    auto* layout = new QVBoxLayout(dialog);
    auto* text = new QLabel(dialog);
    text->setObjectName(QStringLiteral("NetworkAddress"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = text->font();
    font.setPixelSize(20);
    text->setFont(font);
    layout->addWidget(text);
    if (Running()) {
        // Address ends in a slash, so "%1remote" gives the remote page under the same host and
        // port.
        text->setText(QStringLiteral("观众画面：%1\n遥控：%1remote\n配对码：%2\n\n"
                                     "配对码只给计时员看，每次打开网络都会换。")
                          .arg(Address(), Pin()));
        auto* qr = new QLabel(dialog);
        qr->setObjectName(QStringLiteral("NetworkQr"));
        qr->setPixmap(QPixmap::fromImage(QrCode(Address(), 6)));
        layout->addWidget(qr, 0, Qt::AlignHCenter);
    } else {
        text->setText(QStringLiteral("网络服务没有打开。请在右键菜单中选中“网络”。"));
    }
    auto* close = new QPushButton(QStringLiteral("关闭"), dialog);
    // The button takes no focus, so keys pressed in the dialog reach the main window's actions
    // added below.
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QPushButton::clicked, dialog, &QDialog::close);
    layout->addWidget(close, 0, Qt::AlignRight);
    // Every key of the main window works here too.
    dialog->addActions(main_.actions());
    // A new PIN or a stop makes what it says wrong.
    connect(this, &NetworkLink::changed, dialog, &QDialog::close);
    dialog->show();
}
