#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The help document's places after 帮助.chm: the one installed with the program
// (<exe dir>/../share/zandrel/help/index.html), then the source tree's for a program run from
// its build directory.
QStringList HelpDocuments();

// 帮助.chm in `currentDir` when it is there, otherwise the first of `documents` that exists;
// empty when there is none.
QString FindHelpDocument(const QString& currentDir, const QStringList& documents);

// Opens files with the desktop's opener (xdg-open) and shows an "错误" box when that fails.
// xdg-open starts even where nothing can open the file (no browser after a fresh install), so
// only its exit status tells; it is awaited in the background, for no clock may stop meanwhile.
class DesktopOpener : public QObject {
public:
    // `boxParent` gives the window a failure box belongs to when the box is shown.
    explicit DesktopOpener(std::function<QWidget*()> boxParent, QObject* parent = nullptr);
    // Openers still running are ended without a box: the window they would report to is going.
    ~DesktopOpener() override;

    // `failure` is the box's text, with %1 for the file's name.
    void Open(const QString& file, const QString& failure);

private:
    void Report(const QString& text);

    std::function<QWidget*()> boxParent_;
};
