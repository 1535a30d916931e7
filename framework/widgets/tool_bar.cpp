/*
 * Builds the frame's tool bar from groups of items, turning each item into a QAction with its
 * icon, caption and tip. A separator goes in front of every group but the first. A plain item
 * keeps its command id in the action's data(). An item with menu entries becomes a drop-down
 * button whose menu actions hold the entry ids. The bar owns the groups it is given and deletes
 * them with itself.
 */
#include "tool_bar.h"

#include "icons.h"
#include "menu_resource.h"

#include <QAction>
#include <QFont>
#include <QMenu>
#include <QToolButton>

namespace {
// A caption of several words goes on two lines under its icon, split at the
// blank nearest the middle, so the buttons stay narrow.
QString ButtonText(const QString& caption) {
    // Short captions stay on one line; an empty caption comes back as it is.
    if (caption.size() <= 10)
        return caption;
    qsizetype best = -1;
    // Picks the blank nearest the middle, and the earlier one on a tie. For example, "Create
    // backup copy" (18 characters, middle 9) has blanks at 6 and 13, so 6 wins and gives
    // "Create\nbackup copy".
    for (qsizetype i = 0; i < caption.size(); ++i)
        if (caption[i] == u' ' &&
            (best < 0 || qAbs(i - caption.size() / 2) < qAbs(best - caption.size() / 2)))
            best = i;
    // A long caption with no blank is not split.
    if (best < 0)
        return caption;
    return caption.left(best) + u'\n' + caption.mid(best + 1);
}
} // namespace

CxToolBar::CxToolBar(QWidget* parent) : QToolBar(parent) {
    setIconSize(QSize(24, 24));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Captions under the icons in a slightly smaller type keep the whole bar
    // on one line of an ordinary screen.
    QFont small = font();
    // A 10-point font, for example, becomes 9 points.
    small.setPointSizeF(small.pointSizeF() * 0.9);
    setFont(small);
}

CxToolBar::~CxToolBar() {
    // Each group's destructor deletes its items; the actions and menus are children of the bar and
    // go with it.
    qDeleteAll(m_groups);
}

void CxToolBar::AddToolGroup(CxToolBarGroup* group) {
    // m_groups is empty only before the first group, so only that group gets no separator.
    if (!m_groups.isEmpty())
        addSeparator();
    m_groups.append(group);
    for (const CxToolBarItem* item : group->Items()) {
        // The display text is made once and used for the action text, the tip and the wrapped icon
        // text.
        const QString caption = CxMenuResources::DisplayText(item->Caption());
        auto* action = new QAction(CxIcons::Get(item->IconID()), caption, this);
        action->setToolTip(caption);
        action->setIconText(ButtonText(caption));
        if (item->MenuItems().isEmpty()) {
            action->setData(item->ID());
        } else {
            auto* menu = new QMenu(caption, this);
            for (const CxToolBarItem::MenuItem& entry : item->MenuItems())
                menu->addAction(CxMenuResources::DisplayText(entry.caption))->setData(entry.id);
            action->setMenu(menu);
        }
        addAction(action);
        // widgetForAction only finds the button once addAction has made it, so this must come
        // after addAction. The item's style then overrides the bar-wide style for this one button.
        if (auto* button = qobject_cast<QToolButton*>(widgetForAction(action))) {
            button->setToolButtonStyle((item->Style() & ITEM_TEXT) ? Qt::ToolButtonTextUnderIcon
                                                                   : Qt::ToolButtonIconOnly);
            // A drop-down action carries no command, so a click on the button opens the menu at
            // once.
            if (action->menu())
                button->setPopupMode(QToolButton::InstantPopup);
        }
    }
}

QList<QAction*> CxToolBar::CommandActions() const {
    QList<QAction*> list;
    // Drop-down buttons are kept too, even though their data() is never set.
    for (QAction* action : actions())
        if (!action->isSeparator())
            list << action;
    return list;
}
