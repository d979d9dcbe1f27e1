/*
 * A line edit paired with a browse button. The edit's textChanged is passed on as the widget's own
 * signal. The button opens a file-open dialog using the filter converted once at construction and
 * the title given then.
 */
#include "FileNameEdit.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStringList>
#include <QToolButton>

FileNameEdit::FileNameEdit(const QString& windowsFilter, const QString& dialogTitle,
                           QWidget* parent)
    : QWidget(parent), filter_(ConvertFilter(windowsFilter)), title_(dialogTitle) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    edit_ = new QLineEdit(this);
    button_ = new QToolButton(this);
    button_->setText(QStringLiteral("..."));
    // The button takes no focus, so tabbing moves through the text field only.
    button_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(edit_, 1);
    layout->addWidget(button_);
    setFocusProxy(edit_);
    connect(edit_, &QLineEdit::textChanged, this, &FileNameEdit::textChanged);
    connect(button_, &QToolButton::clicked, this, &FileNameEdit::browse);
}

QString FileNameEdit::text() const { return edit_->text(); }
void FileNameEdit::setText(const QString& text) { edit_->setText(text); }

QString FileNameEdit::Unquoted(const QString& name) {
    const QString t = name.trimmed();
    // Quotes are removed only when there are at least two characters and both ends carry the same
    // quote, e.g. "'a b.wav'" gives a b.wav. Without a matching pair the name comes back as given,
    // blanks included.
    if (t.size() >= 2 && (t.front() == u'"' || t.front() == u'\'') && t.back() == t.front())
        return t.mid(1, t.size() - 2);
    return name;
}

QString FileNameEdit::ConvertFilter(const QString& windowsFilter) {
    const QStringList parts = windowsFilter.split(u'|');
    QStringList filters;
    // Parts are taken in description and pattern pairs; a trailing odd part is dropped, so
    // "A|*.a|B" yields only "A (*.a *.A)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            // Each pattern is added as typed, then in lower and upper case, skipping repeats:
            // "*.Wav" gives "*.Wav *.wav *.WAV".
            for (const QString& v : {p.trimmed(), p.trimmed().toLower(), p.trimmed().toUpper()})
                if (!patterns.contains(v)) patterns << v;
        }
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(u' '));
    }
    return filters.join(QStringLiteral(";;"));
}

void FileNameEdit::browse() {
    QString start;
    // The dialog opens in the folder of the current text; empty text leaves the dialog's own
    // starting folder.
    if (!text().isEmpty()) start = QFileInfo(text()).absolutePath();
    const QString picked = QFileDialog::getOpenFileName(this, title_, start, filter_);
    // Cancelling leaves the field as it was.
    if (!picked.isEmpty()) edit_->setText(picked);
}
