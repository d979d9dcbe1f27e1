#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

// A file-name field: text plus a browse button that opens the file-open dialog. The field holds
// exactly what was picked or typed; nothing is shortened or resolved.
class FileNameEdit : public QWidget {
    Q_OBJECT
public:
    // windowsFilter: "Description|*.a;*.b|Description|*.c", as the stored form of the filters.
    FileNameEdit(const QString& windowsFilter, const QString& dialogTitle,
                 QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // The name to store: the text without blanks and one pair of matching quotes around it
    // ("C:\a b.wav" typed with its quotes, as a Windows file dialog copies it).
    QString fileName() const { return Unquoted(text()); }
    static QString Unquoted(const QString& name);
    QString filter() const { return filter_; }
    QString dialogTitle() const { return title_; }
    QLineEdit* lineEdit() const { return edit_; }
    QToolButton* browseButton() const { return button_; }

    // "WAV Files(*.wav)|*.WAV" -> "WAV Files(*.wav) (*.WAV *.wav)": the description stays, and each
    // pattern is matched in both cases since file names on Linux are case-sensitive.
    static QString ConvertFilter(const QString& windowsFilter);

signals:
    void textChanged(const QString& text);

private:
    void browse();

    QLineEdit* edit_;
    QToolButton* button_;
    QString filter_;
    QString title_;
};
