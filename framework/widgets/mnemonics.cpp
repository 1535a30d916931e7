#include "mnemonics.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QHash>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTextDocument>
#include <QToolButton>

namespace {
const char* const kNoMnemonic = "cxNoMnemonic";

// The page of a tab widget (or another stack) that a widget stands on: the
// nearest child of a stack above it, else the root.
QWidget* PageOf(QWidget* widget, QWidget* root) {
    for (QWidget* p = widget->parentWidget(); p && p != root; p = p->parentWidget())
        if (qobject_cast<QStackedWidget*>(p->parentWidget()))
            return p;
    return root;
}

bool IsPage(QWidget* widget) {
    return qobject_cast<QStackedWidget*>(widget->parentWidget()) != nullptr;
}

bool HasLetter(const QString& text) {
    for (const QChar c : text)
        if (c.isLetter())
            return true;
    return false;
}

// The caption a widget shows for its mnemonic: a label that names a field
// the keys can go to, a button that shows its text. Empty for anything else.
QString CaptionOf(QWidget* widget) {
    if (widget->property(kNoMnemonic).toBool())
        return {};
    QString text;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        QWidget* buddy = label->buddy();
        if (!buddy || (buddy->focusPolicy() == Qt::NoFocus && !buddy->focusProxy()))
            return {};
        const bool rich =
            label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (rich)
            return {};
        text = label->text();
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        auto* tool = qobject_cast<QToolButton*>(button);
        if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return {};
        // The parts of other controls (a calendar's month buttons) are theirs.
        for (QWidget* p = widget->parentWidget(); p; p = p->parentWidget())
            if (qobject_cast<QCalendarWidget*>(p))
                return {};
        text = button->text();
    } else {
        return {};
    }
    return HasLetter(text) ? text : QString();
}

void SetCaption(QWidget* widget, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
}
} // namespace

QChar CxMnemonics::Letter(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] != u'&')
            return text[i + 1].toUpper();
        ++i; // "&&" is an ampersand shown
    }
    return {};
}

QString CxMnemonics::WithMnemonic(const QString& text, QSet<QChar>* used) {
    // The first letters of the words first, then any letter.
    QList<qsizetype> candidates;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].isLetter() && (i == 0 || !text[i - 1].isLetterOrNumber()))
            candidates << i;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].isLetter() && !candidates.contains(i))
            candidates << i;
    for (const qsizetype i : candidates) {
        const QChar letter = text[i].toUpper();
        if (used->contains(letter))
            continue;
        used->insert(letter);
        QString marked = text;
        marked.insert(i, u'&');
        return marked;
    }
    return text;
}

QSet<QChar> CxMnemonics::MenuBarLetters(QWidget* widget) {
    QSet<QChar> letters;
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        auto* window = qobject_cast<QMainWindow*>(w);
        // menuWidget() makes no menu bar where there is none.
        auto* bar = window ? qobject_cast<QMenuBar*>(window->menuWidget()) : nullptr;
        if (!bar)
            continue;
        for (const QAction* action : bar->actions())
            if (const QChar letter = Letter(action->text()); !letter.isNull())
                letters.insert(letter);
        break;
    }
    return letters;
}

void CxMnemonics::Assign(QWidget* root) {
    Assign(root, MenuBarLetters(root));
}

void CxMnemonics::Assign(QWidget* root, const QSet<QChar>& reserved) {
    if (!root)
        return;
    // The captions still without a letter, by the page they stand on, in the
    // order they were made (which is the order they read); the letters
    // captions already have are nobody else's.
    QList<QWidget*> pages{root};
    QHash<QWidget*, QList<QWidget*>> open;
    QSet<QChar> taken = reserved;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (IsPage(widget))
            pages << widget;
        const QString text = CaptionOf(widget);
        QWidget* page = PageOf(widget, root);
        if (text.isEmpty() || !widget->isVisibleTo(page))
            continue;
        if (const QChar letter = Letter(text); !letter.isNull())
            taken.insert(letter);
        else
            open[page] << widget;
    }
    // A page shows with the pages it stands on (outer pages come first):
    // it takes none of their letters.
    QHash<QWidget*, QSet<QChar>> used;
    for (QWidget* page : std::as_const(pages)) {
        QSet<QChar> letters = page == root ? taken : used.value(PageOf(page, root), taken);
        for (QWidget* widget : open.value(page))
            SetCaption(widget, WithMnemonic(CaptionOf(widget), &letters));
        used.insert(page, letters);
    }
}
