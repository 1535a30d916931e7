#pragma once
// Widgets made after their window join its focus chain at the end (a page
// made when first shown comes after the form's ОК and «Отмена»). These put
// such controls back in the order the user meets them.
#include <QList>

class QWidget;

// The widgets inside root that Tab stops at, in the order of the focus chain.
QList<QWidget*> TabStops(QWidget* root);
// Chains the widgets in the order given (a widget's focus proxy standing for
// it, unless the proxy is a part of the widget: then the widget with its
// parts).
void ChainTabOrder(const QList<QWidget*>& order);
