#include "text_edit.h"

#include "framework/core/translation.h"
#include "framework/widgets/errors/error_tip.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

namespace {
// Whether some line of the text is longer than the limit, without making a
// list of its lines.
bool HasLineLongerThan(const QString& text, int limit) {
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        if (end - start > limit)
            return true;
        start = end + 1;
    }
    return false;
}
} // namespace

CxTextEdit::CxTextEdit(QWidget* parent) : QPlainTextEdit(parent) {}

void CxTextEdit::SetStoredText(const QString& text) {
    const bool tooLong = m_limit >= 0 && text.size() > m_limit;
    m_keepsStored = tooLong || HasLineLongerThan(text, kLongestLineShown);
    setReadOnly(m_keepsStored);
    if (!m_keepsStored) {
        setPlainText(text);
        setToolTip(QString());
        return;
    }
    // The beginning, in lines short enough to lay out; the rest stays in
    // the database as it is.
    QString shown = text.left(kLongestLineShown);
    const QString note =
        CxTr()("Текст слишком длинный, чтобы показать его здесь: {length} знаков. "
               "Показано начало; текст хранится без изменений, изменить его в этом "
               "поле нельзя.",
               "msgLongTextShown")
            .replace(QLatin1String("{length}"), QString::number(text.size()));
    setPlainText(note + QStringLiteral("\n\n") + shown + QStringLiteral(" …"));
    setToolTip(note);
}

qsizetype CxTextEdit::Room() const {
    if (m_limit < 0)
        return -1;
    const QTextCursor cursor = textCursor();
    const qsizetype used =
        document()->characterCount() - 1 - (cursor.selectionEnd() - cursor.selectionStart());
    return qMax<qsizetype>(0, m_limit - used);
}

void CxTextEdit::TellLimit() {
    ShowErrorTip(this,
                 CxTr()("Поле вмещает не больше %1 знаков; лишнее не вставлено.", "msgFieldHolds")
                     .arg(m_limit));
}

void CxTextEdit::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || !source)
        return;
    const qsizetype room = Room();
    if (room < 0 || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QString text = source->text();
    if (text.size() > room) {
        text.truncate(room);
        textCursor().insertText(text);
        ensureCursorVisible();
        TellLimit();
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void CxTextEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    const bool newLine = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!isReadOnly() && !typed.isEmpty() && (typed.at(0).isPrint() || newLine) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const qsizetype room = Room();
        if (room >= 0 && typed.size() > room) {
            TellLimit();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}
