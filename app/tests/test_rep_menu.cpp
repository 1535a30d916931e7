// Building the main menu: the report and directory items go in only where
// the report placeholder stands; merging matches popups by caption, never
// plain items. Captions compare as read, without their mnemonic marks.
#include "app/command_ids.h"
#include "app/rep_menu.h"
#include "framework/widgets/menu_resource.h"
#include "framework/widgets/message_box.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <memory>

namespace {
using M = CxMenuItem;

// Lists a menu's entries in order, with each separator written as "-" and each caption passed
// through CxButtonText, so an expected list can be written as plain captions.
QStringList Texts(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : CxButtonText(action->text()));
    return texts;
}

// Makes a fresh top-level menu, owned by the returned pointer, and appends the items in the given
// order through CxMenuResources::AppendItem.
std::unique_ptr<QMenu> Build(const QList<CxMenuItem>& items) {
    auto menu = std::make_unique<QMenu>();
    for (const CxMenuItem& item : items)
        CxMenuResources::AppendItem(menu.get(), item);
    return menu;
}
} // namespace

class TestRepMenu : public QObject {
    Q_OBJECT
private slots:
    // No popup holds ID_PLACEHOLDER_REPORTS, so OnBuildMenu reports false, the directory
    // placeholder stays as it was and popup A keeps its single item.
    void withoutPlaceholderNothingChanges() {
        auto menu = Build({M::Popup("A", {M::Command(1, "a")}), M::Popup("B", {}),
                           M::Popup("Справочники", {M::Command(ID_PLACEHOLDER_DIR, "<DIR>")})});
        CKeldaRepMenu ext;
        QVERIFY(!ext.OnBuildMenu(menu.get()));
        QCOMPARE(Texts(menu->actions()[2]->menu()), QStringList{"<DIR>"});
        QCOMPARE(Texts(menu->actions()[0]->menu()), QStringList{"a"});
    }

    void sameTextItemsAreAppended() {
        auto menu = Build({M::Popup("Файл", {}), M::Popup("Вид", {}),
                           M::Popup("Справочники", {M::Command(ID_PLACEHOLDER_DIR, "<DIR>")}),
                           M::Popup("Отчеты", {M::Command(9999, "Охват за период"),
                                               M::Command(ID_PLACEHOLDER_REPORTS, "<<R>>")})});
        CKeldaRepMenu ext;
        // The reports placeholder in «Отчеты» is what makes OnBuildMenu go on and return true.
        QVERIFY(ext.OnBuildMenu(menu.get()));
        QMenu* reports = menu->actions()[3]->menu();
        // The existing «Охват за период» command is not matched with the added one of the same
        // text: both stay, and the one already there comes first.
        QCOMPARE(Texts(reports).count(QStringLiteral("Охват за период")), 2);
        QCOMPARE(Texts(reports).first(), QStringLiteral("Охват за период"));
        QVERIFY(!Texts(reports).contains(QStringLiteral("<<R>>")));
        // Once the reports placeholder is present, the directory popup also gets its items: nine
        // entries, ending with «Организации».
        QCOMPARE(Texts(menu->actions()[2]->menu()).size(), 9);
        QCOMPARE(Texts(menu->actions()[2]->menu()).last(), QStringLiteral("Организации"));
    }

    void mergeMatchesPopupsByCaption_data() {
        QTest::addColumn<QString>("sourcePopup");
        QTest::addColumn<QStringList>("tops");
        QTest::addColumn<QStringList>("editItems");
        // Row one: "&Правка" equals "Правка" once the ampersand is dropped, so y joins the
        // existing popup after a separator (x, -, y). Row two: «Сервис» matches nothing, so it
        // goes in as a new top-level popup before Help and Правка keeps only x.
        QTest::newRow("same caption joins, ampersands aside")
            << "&Правка" << QStringList{"Правка", "Help"} << QStringList{"x", "-", "y"};
        QTest::newRow("new caption goes before Help")
            << "Сервис" << QStringList{"Правка", "Сервис", "Help"} << QStringList{"x"};
    }
    void mergeMatchesPopupsByCaption() {
        QFETCH(QString, sourcePopup);
        QFETCH(QStringList, tops);
        QFETCH(QStringList, editItems);
        // The destination is the same in both rows: Правка holding command x, and an empty Help.
        auto destination = Build({M::Popup("Правка", {M::Command(1, "x")}), M::Popup("Help", {})});
        auto source = Build({M::Popup(sourcePopup, {M::Command(2, "y")})});
        QVERIFY(CKeldaRepMenu::MergeMenu(destination.get(), source.get(), true));
        QStringList shown;
        for (QAction* action : destination->actions())
            shown << QString(action->text()).remove(u'&');
        QCOMPARE(shown, tops);
        QCOMPARE(Texts(destination->actions()[0]->menu()), editItems);
    }
};

QTEST_MAIN(TestRepMenu)
#include "test_rep_menu.moc"
