/*
 * Turns a plain text edit into an editor of a member list whose rules live in CSQLEditListCore.
 * Every text change copies the text into the core and emits listChanged; only changes made by a
 * key press, outside an accepted completion or a load, ask the core for completions of the entry
 * before the cursor and show them in a popup. Load, CheckList and Save pass through the core on
 * Connection(), which falls back to the base connection when none is set.
 */
#include "sql_edit_list.h"

#include "framework/core/sql_connection.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextBlock>

namespace {
// At most 20 completions are asked of the core per entry.
constexpr int kCompletions = 20;
} // namespace

CSQLEditList::CSQLEditList(QWidget* parent)
    : CxTextEdit(parent), m_completer(new QCompleter(this)),
      m_completions(new QStringListModel(this)) {
    m_completer->setModel(m_completions);
    m_completer->setWidget(this);
    // The model already holds only matching texts from the core, so the popup shows them all
    // unfiltered, and the prefix is cleared before each popup.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this,
            &CSQLEditList::AcceptCompletion);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        m_core.SetText(toPlainText());
        // Completions are offered for what the user types, not for text the
        // program puts in.
        if (m_typing && !m_accepting)
            OfferCompletions();
        emit listChanged();
    });
}

CxSQL* CSQLEditList::Connection() const {
    return m_sql ? m_sql : g_pBaseSQLConnection.get();
}

QString CSQLEditList::CurrentEntry() const {
    const QString text = toPlainText();
    const int end = textCursor().position();
    int start = end;
    // The scan walks back from the cursor to the first separator; whether blanks separate comes
    // from the core, so "Иванов; Пе" gives "Пе".
    while (start > 0 && !CSQLEditListCore::IsSeparator(text[start - 1], m_core.BlanksSeparate()))
        --start;
    return text.mid(start, end - start).trimmed();
}

void CSQLEditList::OfferCompletions() {
    const QString entry = CurrentEntry();
    if (entry.isEmpty() || !m_core.HasKeyColumn()) {
        m_completer->popup()->hide();
        return;
    }
    QStringList texts;
    QString error;
    if (!m_core.Complete(Connection(), entry, kCompletions, &texts, &error) || texts.isEmpty()) {
        m_completer->popup()->hide();
        return;
    }
    m_completions->setStringList(texts);
    m_completer->setCompletionPrefix(QString());
    QRect rect = cursorRect();
    // The popup is at least 200 pixels wide, or as wide as its widest text plus a scroll bar.
    rect.setWidth(qMax(200, m_completer->popup()->sizeHintForColumn(0) +
                                m_completer->popup()->verticalScrollBar()->sizeHint().width()));
    m_completer->complete(rect);
}

void CSQLEditList::AcceptCompletion(const QString& text) {
    QString all = toPlainText();
    const int end = textCursor().position();
    int start = end;
    // This scan is the same as in CurrentEntry, but the blanks after the separator are then
    // skipped so the replacement keeps them.
    while (start > 0 && !CSQLEditListCore::IsSeparator(all[start - 1], m_core.BlanksSeparate()))
        --start;
    // Keep the blank after a separator.
    while (start < end && all[start].isSpace() && all[start] != u'\n')
        ++start;
    // insertText fires textChanged; m_accepting keeps that change from offering completions for
    // the inserted text.
    m_accepting = true;
    QTextCursor cursor = textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.insertText(text + m_autoAdd);
    setTextCursor(cursor);
    m_accepting = false;
    m_completer->popup()->hide();
}

void CSQLEditList::keyPressEvent(QKeyEvent* event) {
    if (m_completer->popup()->isVisible()) {
        switch (event->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // The list of completions takes these keys.
            event->ignore();
            return;
        default:
            break;
        }
    }
    // m_typing is set only around the base key handling, so only changes made by a key press offer
    // completions.
    m_typing = true;
    CxTextEdit::keyPressEvent(event);
    m_typing = false;
}

bool CSQLEditList::Load(qint64 ownerKey, QString* error) {
    if (!m_core.Load(Connection(), ownerKey, error))
        return false;
    // Loaded text must not offer completions, so it is set under m_accepting.
    m_accepting = true;
    setPlainText(m_core.GetText());
    m_accepting = false;
    return true;
}

bool CSQLEditList::CheckList(QString* error) {
    // The core is given the widget's current text before it checks or saves the entries.
    m_core.SetText(toPlainText());
    return m_core.CheckList(Connection(), error);
}

bool CSQLEditList::Save(qint64 ownerKey, QString* error) {
    m_core.SetText(toPlainText());
    return m_core.Save(Connection(), ownerKey, error);
}
