/*
 * Keeps the registered menu descriptions in one process-wide table keyed by id and builds them
 * into QMenu trees on request. Load makes a new menu and fills it through AppendItem, which
 * recurses into popups. Each action keeps its stored caption in a property, while the caption it
 * shows is cut at U+0001 and translated. ItemText and ItemID read those values back from a built
 * action.
 */
#include "menu_resource.h"

#include "framework/core/translation.h"

#include <QAction>
#include <QHash>
#include <QKeySequence>
#include <QMenu>

namespace {
QHash<int, QList<CxMenuItem>>& Resources() {
    // Allocated once and never freed, so the table is still there while other statics are torn
    // down.
    static auto* resources = new QHash<int, QList<CxMenuItem>>;
    return *resources;
}
const char* const kFullText = "cxFullText";
} // namespace

CxMenuItem CxMenuItem::Command(unsigned id, const QString& text, const QString& shortcut) {
    CxMenuItem item;
    item.id = id;
    item.text = text;
    item.shortcut = shortcut;
    return item;
}

CxMenuItem CxMenuItem::Separator() {
    return CxMenuItem();
}

CxMenuItem CxMenuItem::Popup(const QString& text, const QList<CxMenuItem>& items) {
    CxMenuItem item;
    item.text = text;
    item.isPopup = true;
    item.items = items;
    return item;
}

void CxMenuResources::Register(int id, const QList<CxMenuItem>& items) {
    // A second registration under the same id replaces the earlier items.
    Resources().insert(id, items);
}

bool CxMenuResources::Has(int id) {
    return Resources().contains(id);
}

QAction* CxMenuResources::AppendItem(QMenu* menu, const CxMenuItem& item) {
    if (item.isPopup) {
        auto* popup = new QMenu(ShownText(item.text), menu);
        popup->menuAction()->setProperty(kFullText, item.text);
        for (const CxMenuItem& sub : item.items)
            AppendItem(popup, sub);
        menu->addMenu(popup);
        return popup->menuAction();
    }
    // Only an item with neither id nor text becomes a separator; a command with id 0 and some text
    // still becomes an action.
    if (item.id == 0 && item.text.isEmpty())
        return menu->addSeparator();
    auto* action = new QAction(ShownText(item.text), menu);
    action->setProperty(kFullText, item.text);
    action->setData(item.id);
    if (!item.shortcut.isEmpty()) {
        action->setShortcut(QKeySequence(item.shortcut, QKeySequence::PortableText));
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    menu->addAction(action);
    return action;
}

QMenu* CxMenuResources::Load(int id, QWidget* parent) {
    const auto found = Resources().constFind(id);
    if (found == Resources().constEnd())
        return nullptr;
    auto* menu = new QMenu(parent);
    for (const CxMenuItem& item : *found)
        AppendItem(menu, item);
    return menu;
}

QString CxMenuResources::DisplayText(const QString& text) {
    // For example, "Save" then U+0001 then "Save document" gives "Save"; text without U+0001 comes
    // back whole.
    const qsizetype cut = text.indexOf(QChar(1));
    return cut < 0 ? text : text.left(cut);
}

QString CxMenuResources::ShownText(const QString& text) {
    const QString shown = DisplayText(text);
    // A placeholder that the menu's builder replaces ("<DIR>") is never
    // shown, so it is not offered for translation.
    if (shown.startsWith(u'<'))
        return shown;
    QString plain = shown;
    plain.remove(u'&');
    const QString translated = CxTr()(plain, "CxMenuResources::Load");
    // An untranslated caption keeps its "&" mnemonic, but a translation is shown as it stands and
    // carries no mnemonic over.
    return translated == plain ? shown : translated;
}

QString CxMenuResources::ItemText(const QAction* action) {
    const QVariant full = action->property(kFullText);
    return full.isValid() ? full.toString() : action->text();
}

unsigned CxMenuResources::ItemID(const QAction* action) {
    // Popups and separators give 0 whatever their data holds.
    return action->menu() || action->isSeparator() ? 0 : action->data().toUInt();
}
