#pragma once

#include <QDialog>

// The small modal box of the "关于" command: program name, version and where to reach us.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);
};
