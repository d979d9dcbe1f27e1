/*
 * Finds where the program's data and settings live. BuildSourceTree reads the marker file beside a
 * program. DataDirs lists the candidate data folders, with the build tree found beside the running
 * program as the last candidate. SettingsDir chooses the folder whose kvora.ini is used.
 */
#include "DataDirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString BuildSourceTree(const QString& programDir) {
    if (programDir.isEmpty()) return {};
    QFile file(QDir(programDir).filePath(QString::fromLatin1(kSourceTreeFile)));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    // Only the marker's first line is used, trimmed of surrounding blanks.
    const QString tree = QString::fromUtf8(file.readLine()).trimmed();
    if (tree.isEmpty() || !QFileInfo(tree).isDir()) return {};
    return QDir::cleanPath(tree);
}

QStringList DataDirs(const QString& exeDir, const QString& name) {
    QStringList dirs;
    if (!exeDir.isEmpty()) {
        dirs << QDir::cleanPath(QDir(exeDir).filePath(QStringLiteral("../share/zandrel/") + name));
        dirs << QDir::cleanPath(QDir(exeDir).filePath(name));
    }
    // The running program's own build, whatever `exeDir` the caller was given.
    const QString tree = BuildSourceTree(QCoreApplication::applicationDirPath());
    if (!tree.isEmpty()) dirs << tree + QStringLiteral("/resources/") + name;
    return dirs;
}

QString SettingsDir(const QString& currentDir, const QString& exeDir) {
    const auto hasSettings = [](const QString& dir) {
        return !dir.isEmpty() && QFileInfo(QDir(dir), QStringLiteral("kvora.ini")).isFile();
    };
    // Neither folder holding kvora.ini gives currentDir, only exeDir holding it gives the cleaned
    // exeDir, and both holding it gives currentDir.
    if (hasSettings(currentDir) || !hasSettings(exeDir)) return currentDir;
    return QDir::cleanPath(exeDir);
}
