/*
 * Implements the limited plain-text field. SetStoredText decides whether a stored text can be
 * edited or only shown by its beginning, read-only, and records that in m_keepsStored. Room
 * measures what may still come in place of the selection against the field's limit, and LineRoom
 * measures what stays on the cursor's line. keyPressEvent and insertFromMimeData use both to
 * refuse a key or cut a paste down. TellLimit and TellLineLimit then put the reason in a tip at
 * the field.
 */
#include "text_edit.h"

#include "framework/core/record/column_limits.h"
#include "framework/core/translation.h"
#include "framework/widgets/errors/error_tip.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {
// Whether some line of the text is longer than the limit, without making a
// list of its lines.
bool HasLineLongerThan(const QString& text, int limit) {
    // The loop runs while start is not past the end, so an empty text, or a text ending in a new
    // line, still checks its empty last line. Example: "ab\ncd" with limit 1 finds end 2 at once,
    // and 2 - 0 > 1 returns true.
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

CxTextEdit::CxTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
}

void CxTextEdit::SetStoredText(const QString& text) {
    // Only a field with a limit of its own (m_limit >= 0) can find a text too long overall; a
    // single long line is enough in any field.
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
        CxTr()("Текст слишком длинный, чтобы показать его здесь: {length}. Показано начало; "
               "текст хранится без изменений, изменить его в этом поле нельзя.",
               "msgLongTextShown")
            .replace(QLatin1String("{length}"), CxCharacterCount(text.size()));
    // The note comes first and " …" last. The field is read-only, so this text is never edited or
    // given back as the record's value.
    setPlainText(note + QStringLiteral("\n\n") + shown + QStringLiteral(" …"));
    setToolTip(note);
}

qsizetype CxTextEdit::Room() const {
    if (m_limit < 0)
        return -1;
    const QTextCursor cursor = textCursor();
    // characterCount counts one more than the text (the final paragraph separator), hence the 1.
    // The selection is subtracted because what comes in replaces it. Example: limit 10, text
    // "hello" (count 6), 2 characters selected: used is 3, room is 7.
    const qsizetype used =
        document()->characterCount() - 1 - (cursor.selectionEnd() - cursor.selectionStart());
    // Clamped at 0 for a text that already holds more than the limit.
    return qMax<qsizetype>(0, m_limit - used);
}

void CxTextEdit::TellLimit() {
    ShowErrorTip(this,
                 CxTr()("Поле вмещает не больше %1 знаков; лишнее не вставлено.", "msgFieldHolds")
                     .arg(m_limit));
}

void CxTextEdit::TellLineLimit() {
    ShowErrorTip(this, CxTr()("Строка поля вмещает не больше %1 знаков: более длинную строку "
                              "нельзя было бы изменить потом. Лишнее не вставлено.",
                              "msgFieldLineHolds")
                           .arg(kLongestLineShown));
}

qsizetype CxTextEdit::LineRoom(qsizetype* after) const {
    // The characters of the cursor's line(s) that stay beside what comes
    // in place of the selection.
    const QTextCursor cursor = textCursor();
    // The paragraphs that hold the start and the end of the selection; they are the same block
    // when the selection is within one line.
    const QTextBlock first = document()->findBlock(cursor.selectionStart());
    const QTextBlock last = document()->findBlock(cursor.selectionEnd());
    const qsizetype before = cursor.selectionStart() - first.position();
    *after = last.position() + last.length() - 1 - cursor.selectionEnd();
    return before;
}

void CxTextEdit::insertFromMimeData(const QMimeData* source) {
    // A read-only field, such as one keeping a stored text, takes nothing.
    if (isReadOnly() || !source)
        return;
    if (!source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QString text = source->text();
    bool cut = false;
    // Every line stays short enough to edit again when the text is opened
    // anew (see SetStoredText).
    qsizetype after = 0;
    const qsizetype before = LineRoom(&after);
    QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        // The first pasted line joins the characters before the selection and the last joins those
        // after it; a one-line paste loses both. Example: before 19990 and after 5 leave a single
        // line room 5, so a 20-character line is cut to 5.
        qsizetype room = kLongestLineShown;
        if (i == 0)
            room -= before;
        if (i == lines.size() - 1)
            room -= after;
        room = qMax<qsizetype>(0, room);
        if (lines[i].size() > room) {
            lines[i].truncate(room);
            cut = true;
        }
    }
    // Remembered apart because the overall cut below sets cut too; the line tip is the one shown
    // when both apply.
    const bool lineCut = cut;
    if (lineCut)
        text = lines.join(u'\n');
    const qsizetype room = Room();
    if (room >= 0 && text.size() > room) {
        text.truncate(room);
        cut = true;
    }
    // Nothing had to be cut, so the base class inserts the data as it came.
    if (!cut) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // Replaces the selection with the shortened text.
    textCursor().insertText(text);
    ensureCursorVisible();
    if (lineCut)
        TellLineLimit();
    else
        TellLimit();
}

void CxTextEdit::keyPressEvent(QKeyEvent* event) {
    // The keypad modifier is ignored, so Ctrl+Tab counts wherever the key comes from.
    if (event->key() == Qt::Key_Tab &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        // Tab leaves the field: Ctrl+Tab is the tab character.
        if (isReadOnly())
            return;
        const qsizetype room = Room();
        qsizetype after = 0;
        // Room -1 (no limit) passes. The tab adds one character to the line, beside the characters
        // kept before and after the selection.
        if (room == 0)
            TellLimit();
        else if (LineRoom(&after) + after + 1 > kLongestLineShown)
            TellLineLimit();
        else
            insertPlainText(QStringLiteral("\t"));
        return;
    }
    const QString typed = event->text();
    const bool newLine = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only printable text or Enter without Ctrl or Alt is measured. Navigation, deletion and
    // shortcuts go to the base class unchecked.
    if (!isReadOnly() && !typed.isEmpty() && (typed.at(0).isPrint() || newLine) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const qsizetype room = Room();
        // Enter counts as well, so a full field refuses a new line.
        if (room >= 0 && typed.size() > room) {
            TellLimit();
            return;
        }
        qsizetype after = 0;
        // A new line splits the line instead of lengthening it, so it skips the line check.
        if (!newLine && LineRoom(&after) + after + typed.size() > kLongestLineShown) {
            TellLineLimit();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}
