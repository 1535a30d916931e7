#include "error_tip.h"

#include "framework/core/strings/cx_string.h"
#include "framework/core/translation.h"

#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QToolTip>
#include <QWidget>

namespace {
const char* kTip = "cxErrorTip";
const char* kSheet = "cxErrorSheet";

// Takes the mark away once the user edits the control.
class ErrorMarkWatcher : public QObject {
public:
    explicit ErrorMarkWatcher(QWidget* control) : QObject(control) {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) {
            auto* control = static_cast<QWidget*>(watched);
            // After this event: the mark may delete this watcher.
            QMetaObject::invokeMethod(
                control, [c = QPointer<QWidget>(control)] { ClearErrorTip(c); },
                Qt::QueuedConnection);
        }
        return false;
    }
};

// The control's own watcher. The watcher has no meta-object of its own, so
// findChild<ErrorMarkWatcher*> would take any child of the control (a line
// edit's text engine, a combo box's line edit) for it.
ErrorMarkWatcher* Watcher(QWidget* control) {
    for (QObject* child : control->children())
        if (auto* watcher = dynamic_cast<ErrorMarkWatcher*>(child))
            return watcher;
    return nullptr;
}

QString TipText(const QString& text, const QString& title) {
    QString html = VisibleControls(text).toHtmlEscaped();
    html.replace(u'\n', QStringLiteral("<br>"));
    if (title.isEmpty())
        return html;
    return QStringLiteral("<b>%1</b><br>%2").arg(VisibleControls(title).toHtmlEscaped(), html);
}

void Mark(QWidget* control) {
    if (!Watcher(control))
        new ErrorMarkWatcher(control);
    // A push button given a style sheet of its own is drawn as a bare box
    // and shrinks to its text: the tip alone speaks for it.
    if (qobject_cast<QPushButton*>(control))
        return;
    if (!control->property(kSheet).isValid())
        control->setProperty(kSheet, control->styleSheet());
    const QString type = QString::fromLatin1(control->metaObject()->className());
    control->setStyleSheet(control->property(kSheet).toString() +
                           QStringLiteral("%1 { border: 1px solid #d02020; }").arg(type));
}
} // namespace

void ShowErrorTip(QWidget* control, const QString& text, const QString& title) {
    if (!control)
        return;
    ShowErrorTip(control, control->rect(), text, title);
}

namespace {
// Where the tip of a control goes: under it, but beside a choice of radio
// buttons, whose options below the first one it would cover.
QPoint TipPosition(QWidget* control, const QRect& place) {
    auto* radio = qobject_cast<QRadioButton*>(control);
    QWidget* parent = control->parentWidget();
    if (!radio || !parent)
        return control->mapToGlobal(place.bottomLeft());
    QRect options = radio->geometry();
    for (QRadioButton* other : parent->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
        if (other->isVisible() && other->group() == radio->group())
            options |= other->geometry();
    // A button's width may reach past its text: the tip starts after the
    // widest text of the choice.
    int right = options.left();
    for (QRadioButton* other : parent->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
        if (other->isVisible() && other->group() == radio->group())
            right = qMax(right, other->x() + qMin(other->width(), other->sizeHint().width()));
    return parent->mapToGlobal(QPoint(right + 8, options.top()));
}
} // namespace

void ShowErrorTip(QWidget* control, const QRect& place, const QString& text, const QString& title) {
    if (!control)
        return;
    // The text may quote what a user typed: shown, not obeyed.
    control->setProperty(kTip, VisibleControls(title.isEmpty() ? text : title + u'\n' + text));
    Mark(control);
    if (control->isVisible())
        QToolTip::showText(TipPosition(control, place), TipText(text, title), control, place, 8000);
}

void ShowRequiredTip(QWidget* control, const QString& name) {
    ShowErrorTip(control, CxTr()("Поле должно быть заполнено.", "msgRequiredField"), name);
}

void ClearErrorTip(QWidget* control) {
    if (!control || !control->property(kTip).isValid())
        return;
    control->setProperty(kTip, QVariant());
    if (control->property(kSheet).isValid())
        control->setStyleSheet(control->property(kSheet).toString());
    control->setProperty(kSheet, QVariant());
    delete Watcher(control);
}
