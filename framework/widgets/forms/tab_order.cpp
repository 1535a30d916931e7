#include "tab_order.h"

#include <QWidget>

namespace {
QWidget* FocusTarget(QWidget* w) {
    while (w && w->focusProxy())
        w = w->focusProxy();
    return w;
}
} // namespace

QList<QWidget*> TabStops(QWidget* root) {
    QList<QWidget*> stops;
    for (QWidget* w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain()) {
        if (!root->isAncestorOf(w) || w->focusProxy() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        // A field made of parts (a date and its line) stands for the part
        // that takes its keys: it is chained as a whole.
        QWidget* field = w;
        for (QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
            if (FocusTarget(p) == w)
                field = p;
        if (!stops.contains(field))
            stops << field;
    }
    return stops;
}

void ChainTabOrder(const QList<QWidget*>& order) {
    // A field made of parts whose keys go to one of its own parts (the date
    // and its line) moves as a whole: chaining the part alone leaves the
    // field behind at its old place, where Tab still stops and hands the
    // keys back to the part, so that Tab went round and round without
    // reaching ОК.
    const auto stop = [](QWidget* w) {
        QWidget* target = FocusTarget(w);
        return target && w->isAncestorOf(target) ? w : target;
    };
    for (int i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(stop(order[i]), stop(order[i + 1]));
}
