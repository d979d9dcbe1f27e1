#pragma once

#include <QString>
#include <QStringList>

// The help document's places after 帮助.chm: the one installed with the program
// (<exe dir>/../share/zandrel/help/index.html), then the source tree's for a program run from
// its build directory.
QStringList HelpDocuments();

// 帮助.chm in `currentDir` when it is there, otherwise the first of `documents` that exists;
// empty when there is none.
QString FindHelpDocument(const QString& currentDir, const QStringList& documents);
