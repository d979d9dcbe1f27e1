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
// the installation's <exeDir>/../share/zandrel/<name>, then, for a program run from its build
// tree, the source tree's resources/<name>.
QStringList DataDirs(const QString& exeDir, const QString& name);
