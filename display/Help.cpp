/*
 * Finds the help document and opens files through the desktop's xdg-open. HelpDocuments builds one
 * index.html path per directory that DataDirs returns for "help". FindHelpDocument prefers 帮助.chm
 * in the given directory and otherwise takes the first listed path that exists. DesktopOpener
 * starts one QProcess child per Open call and shows an error box when that process cannot start or
 * ends badly; its destructor ends any child still running without reporting it.
 */
#include "Help.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <utility>

#include "DataDirs.h"
#include "MessageBox.h"

QStringList HelpDocuments() {
    QStringList documents;
    for (const QString& dir :
         DataDirs(QCoreApplication::applicationDirPath(), QStringLiteral("help")))
        documents << dir + QStringLiteral("/index.html");
    return documents;
}

QString FindHelpDocument(const QString& currentDir, const QStringList& documents) {
    const QFileInfo chm(QDir(currentDir), QStringLiteral("帮助.chm"));
    // The chm is checked before any listed path, so it wins whenever it is present.
    if (chm.isFile()) return chm.absoluteFilePath();
    for (const QString& document : documents) {
        const QFileInfo info(document);
        // cleanPath folds ".." segments, such as those in <exe dir>/../share, into a plain path.
        if (info.isFile()) return QDir::cleanPath(info.absoluteFilePath());
    }
    return {};
}

DesktopOpener::DesktopOpener(std::function<QWidget*()> boxParent, QObject* parent)
    : QObject(parent), boxParent_(std::move(boxParent)) {}

DesktopOpener::~DesktopOpener() {
    for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        // Disconnected first, so the finished signal that kill raises reaches no lambda and shows
        // no box.
        process->disconnect(this);
        if (process->state() == QProcess::NotRunning) continue;
        // Only the opener ends: a browser it already started keeps running.
        process->kill();
        // Waits at most one second per process.
        process->waitForFinished(1000);
    }
}

void DesktopOpener::Open(const QString& file, const QString& failure) {
    const QString text = failure.arg(QDir::toNativeSeparators(file));
    // Parented to the opener so the destructor finds it among its direct children.
    auto* process = new QProcess(this);
    // Its messages go to the terminal; no pipe is left for a long-lived browser to fill.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    connect(process, &QProcess::errorOccurred, this,
            [this, process, text](QProcess::ProcessError e) {
                if (e != QProcess::FailedToStart) return;  // a crash is told by finished
                // deleteLater, because the process must not be deleted inside its own signal.
                process->deleteLater();
                Report(text);
            });
    connect(process, &QProcess::finished, this,
            [this, process, text](int code, QProcess::ExitStatus status) {
                process->deleteLater();
                // For example, xdg-open exiting with code 3 because no application takes the file
                // shows the box.
                if (code != 0 || status != QProcess::NormalExit) Report(text);
            });
    process->start(QStringLiteral("xdg-open"), {file});
}

void DesktopOpener::Report(const QString& text) {
    // The parent is asked for only when the box is shown; an empty function gives a parentless
    // box.
    ShowMessageBox(boxParent_ ? boxParent_() : nullptr, QStringLiteral("错误"), text,
                   MessageIcon::Error);
}
