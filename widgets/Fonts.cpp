/*
 * Registers three substitution lists: Song names go to the Ming face, Kai names to the Kai face,
 * and every other listed name straight to the fallback.
 */
#include "Fonts.h"

#include <QFont>
#include <QStringList>

void RegisterFontSubstitutions() {
    const QString fallback = QString::fromLatin1(kFallbackFace);
    const QStringList ming{QStringLiteral("AR PL UMing CN"), fallback};
    const QStringList kai{QStringLiteral("AR PL UKai CN"), fallback};
    // No Arphic face is tried for these names, only the fallback.
    const QStringList hei{fallback};

    // fromUtf8 is needed because the names are Chinese string literals.
    for (const char* name : {"宋体", "SimSun", "新宋体", "NSimSun"})
        QFont::insertSubstitutions(QString::fromUtf8(name), ming);
    for (const char* name : {"楷体_GB2312", "楷体", "KaiTi", "KaiTi_GB2312", "华文楷体", "STKaiti"})
        QFont::insertSubstitutions(QString::fromUtf8(name), kai);
    for (const char* name :
         {"黑体", "SimHei", "微软雅黑", "Microsoft YaHei", "仿宋_GB2312", "仿宋", "FangSong",
          "隶书", "LiSu", "幼圆", "YouYuan", "Tahoma", "MS Sans Serif", "System"})
        QFont::insertSubstitutions(QString::fromUtf8(name), hei);
}
