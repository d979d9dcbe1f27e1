#include "Help.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QStringList HelpDocuments() {
    QStringList documents;
    const QString exeDir = QCoreApplication::applicationDirPath();
    if (!exeDir.isEmpty()) {
        documents << QDir(exeDir).absoluteFilePath(
            QStringLiteral("../share/zandrel/help/index.html"));
    }
#ifdef ZANDREL_HELP_SOURCE_DIR
    documents << QStringLiteral(ZANDREL_HELP_SOURCE_DIR "/index.html");
#endif
    return documents;
}

QString FindHelpDocument(const QString& currentDir, const QStringList& documents) {
    const QFileInfo chm(QDir(currentDir), QStringLiteral("帮助.chm"));
    if (chm.isFile()) return chm.absoluteFilePath();
    for (const QString& document : documents) {
        const QFileInfo info(document);
        if (info.isFile()) return QDir::cleanPath(info.absoluteFilePath());
    }
    return {};
}
