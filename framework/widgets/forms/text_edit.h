#pragma once
// A field of several lines of plain text that takes no more than its column
// holds, and no line longer than it can show for editing again
// (kLongestLineShown): typing stops at the limit, and a paste or drop that
// would pass it brings in only what fits, with a tip at the field that says
// how much the field holds. A stored text that is too long to lay out at once (longer
// than the limit, or with a line of many thousands of characters) is shown
// by its beginning, read-only, with a note saying so, and is kept exactly as
// stored: the field gives nothing back to save.
//
// Tab and Shift+Tab leave the field, as they leave every other field of a
// form; Ctrl+Tab types a tab character where one is wanted.
#include <QPlainTextEdit>

class CxTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CxTextEdit(QWidget* parent = nullptr);

    // The most characters the field takes; -1: no limit of its own.
    void SetTextLimit(int limit) { m_limit = limit; }
    int TextLimit() const { return m_limit; }

    // Shows a stored text (see above); the field is as new, not modified.
    void SetStoredText(const QString& text);
    // Whether the field shows only the beginning of a stored text it keeps.
    bool KeepsStoredText() const { return m_keepsStored; }

    // The longest line shown in full; a stored text with a longer one is
    // shown by its beginning.
    static constexpr int kLongestLineShown = 20000;

    // A paste or a drop: what fits comes in.
    void insertFromMimeData(const QMimeData* source) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Characters that may still come in place of the selection.
    qsizetype Room() const;
    void TellLimit();
    void TellLineLimit();
    // The characters before the selection on its first line; *after gets
    // those after it on its last line.
    qsizetype LineRoom(qsizetype* after) const;

    int m_limit = -1;
    bool m_keepsStored = false;
};
