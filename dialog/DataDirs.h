#pragma once

#include <QString>
#include <QStringList>

// The file a build writes beside each of its programs, naming the source tree: a program run
// from its build tree finds its data there without any path of the build machine compiled in.
inline constexpr char kSourceTreeFile[] = "zandrel-source-tree";

// The source tree that `programDir`'s kSourceTreeFile names, when that is an existing directory;
// empty otherwise, as for an installed program.
QString BuildSourceTree(const QString& programDir);

// The places of the program's own data `name` ("help", "presets"), in the order to look:
// the installation's <exeDir>/../share/zandrel/<name>, then <exeDir>/<name> as in the unpacked
// Windows zip, then, for a program run from its build tree, the source tree's resources/<name>.
QStringList DataDirs(const QString& exeDir, const QString& name);

// The folder whose kvora.ini the program uses: `currentDir` when it has one; else `exeDir` when
// that has one, so a portable copy works however it is started (a shortcut or a command line
// elsewhere); else `currentDir`, where a new one is made.
QString SettingsDir(const QString& currentDir, const QString& exeDir);
