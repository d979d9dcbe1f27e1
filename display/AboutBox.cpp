/*
 * Builds a fixed-size modal box that stacks the program name in a bold font six points larger than
 * the default, the version line and a note on where to report problems, and closes it with a
 * single OK button.
 */
#include "AboutBox.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("关于"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(QStringLiteral("Zandrel 辩论赛计时器"), this);
    QFont big = name->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    name->setFont(big);
    layout->addWidget(name);

    // The application's version when one is set, else the ZANDREL_VERSION given at build time.
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty()) version = QStringLiteral(ZANDREL_VERSION);
    layout->addWidget(new QLabel(QStringLiteral("版本 %1").arg(version), this));
    layout->addWidget(
        new QLabel(QStringLiteral("问题与建议：请在 Zandrel 项目的问题跟踪处提出。"), this));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // Fixed at the size the layout asks for, so the box cannot be resized.
    setFixedSize(sizeHint());
}
