// The item models of the widget side under QAbstractItemModelTester, and
// the editors that turn typed names into row keys: the grid's cells (check
// cells, numbers, read-only cells, row keys by name), the ordered chooser,
// the SQL combo list and the auto-complete edit.
#include "framework/core/lists/sql_choice_model.h"
#include "framework/core/notify/table_change_notifier.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/tests/test_dir_table.h"
#include "framework/widgets/forms/sql_acc_edit.h"
#include "framework/widgets/forms/sql_combo_list.h"
#include "framework/widgets/grid/grid_ctrl.h"
#include "framework/widgets/lists/list_sel_order.h"
#include "tests/support/schema_test_database.h"
#include "tests/support/typing.h"

#include <QAbstractItemModelTester>
#include <QCompleter>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// Waits until the model's read has come back.
bool Settled(const CxSQLChoiceModel& model) {
    return QTest::qWaitFor([&model] { return !model.IsReading(); });
}
} // namespace

class TestWidgetModels : public QObject {
    Q_OBJECT
    std::unique_ptr<SchemaTestDatabase> m_db;
    std::unique_ptr<TestMaterials> m_table;

private slots:
    void initTestCase() {
        m_db = std::make_unique<SchemaTestDatabase>(QStringLiteral("wm"));
        auto* sql = new CxMySQL;
        SQLConnectXML info = m_db->Info();
        QVERIFY(sql->Connect(&info));
        g_pBaseSQLConnection.reset(sql);
        m_table = std::make_unique<TestMaterials>();
        // 250 materials (more than a page of choices), a folder and a hidden
        // row.
        QStringList rows;
        for (int i = 0; i < 250; ++i)
            rows << QStringLiteral("(%1,0,0,'Материал %2',3,0,0)")
                        .arg(i + 1)
                        .arg(i, 3, 10, QLatin1Char('0'));
        rows << QStringLiteral("(300,0,1,'Папка',3,0,0)")
             << QStringLiteral("(301,0,0,'Скрытый',3,1,0)")
             << QStringLiteral("(302,0,0,'Шприц 50%_x',3,0,0)");
        m_db->Exec(QStringLiteral("INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,"
                                  "bHidden,nTown) VALUES ") +
                   rows.join(u','));
    }
    // A model the tester finds fault with says so in a warning (the tester's
    // own or the model's index checks): every warning fails the case.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void cleanupTestCase() {
        m_table.reset();
        g_pBaseSQLConnection.reset();
        m_db.reset();
    }

    void gridCells() {
        CGridCtrl grid;
        QAbstractItemModelTester tester(grid.Model());
        grid.Begin();
        const int name = grid.RegisterColumn(QStringLiteral("Материал"), 200);
        const int count = grid.RegisterColumn(QStringLiteral("Количество"));
        const int check = grid.RegisterColumn(QStringLiteral("Выдан"));
        grid.GetColumnDef(name)
            ->SetRuntimeClass(&CxOldEditSQLAcc::staticMetaObject)
            .SetTable(m_table.get());
        grid.GetColumnDef(count)->SetIntegerField().SetAlign(2);
        grid.GetColumnDef(check)->SetRuntimeClass(&CxInplacedCheck::staticMetaObject);
        grid.End();
        QCOMPARE(grid.GetItemCount(), 0);
        // Loading grows the grid to the row it names.
        grid.LoadCell(2, name, QStringLiteral("5"));
        QCOMPARE(grid.GetItemCount(), 3);
        QCOMPARE(grid.Model()->data(grid.Model()->index(2, name)).toString(),
                 QStringLiteral("Материал 004"));
        QString text;
        QCOMPARE(grid.SaveCell(2, name, &text), int(CGridCtrl::CELL_VALUE));
        QCOMPARE(text, QStringLiteral("5"));
        QCOMPARE(grid.SaveCell(0, name, &text), int(CGridCtrl::CELL_EMPTY));
        // Check cells hold "1" or "0".
        QVERIFY(
            grid.Model()->setData(grid.Model()->index(1, check), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(grid.GetItemText(1, check), QStringLiteral("1"));
        QVERIFY(grid.Model()->setData(grid.Model()->index(1, check), Qt::Unchecked,
                                      Qt::CheckStateRole));
        QCOMPARE(grid.GetItemText(1, check), QStringLiteral("0"));
        // A number column refuses a text, with a tip at the cell.
        QVERIFY(!grid.Model()->setData(grid.Model()->index(0, count), QStringLiteral("пять")));
        int row = -1, column = -1;
        QVERIFY(!grid.LastErrorTip(&row, &column).isEmpty());
        QCOMPARE(row, 0);
        QCOMPARE(column, count);
        QVERIFY(grid.Model()->setData(grid.Model()->index(0, count), QStringLiteral("-3")));
        // A read-only cell takes nothing.
        grid.SetCellReadOnly(0, count, true);
        QVERIFY(!grid.Model()->setData(grid.Model()->index(0, count), QStringLiteral("7")));
        QCOMPARE(grid.GetItemText(0, count), QStringLiteral("-3"));

        // A name typed into a key cell: known names give the key, others are
        // kept as typed and reported.
        CGridDelegate delegate(&grid);
        CxOldEditSQLAcc editor;
        editor.SetAutoCompleteTable(m_table.get());
        editor.setText(QStringLiteral("  материал 010 "));
        delegate.setModelData(&editor, grid.Model(), grid.Model()->index(1, name));
        QCOMPARE(grid.SaveCell(1, name, &text), int(CGridCtrl::CELL_VALUE));
        QCOMPARE(text, QStringLiteral("11"));
        editor.setText(QStringLiteral("Нет такого"));
        delegate.setModelData(&editor, grid.Model(), grid.Model()->index(1, name));
        QCOMPARE(grid.SaveCell(1, name, &text), int(CGridCtrl::CELL_NOT_FOUND));
        QCOMPARE(grid.GetItemText(1, name), QStringLiteral("Нет такого"));

        grid.SetAutoGrow(true);
        QCOMPARE(grid.GetItemCount(), 4);
        grid.SetItemText(3, count, QStringLiteral("1"));
        grid.Model()->setData(grid.Model()->index(3, count), QStringLiteral("2"));
        QCOMPARE(grid.GetItemCount(), 5);
    }

    void autoCompleteEdit() {
        CxOldEditSQLAcc edit;
        QString value;
        QCOMPARE(edit.GetValueAsROWID(&value), int(CxOldEditSQLAcc::VALUE_EMPTY));
        edit.SetAutoCompleteTable(m_table.get());
        edit.setText(QStringLiteral("   "));
        QCOMPARE(edit.GetValueAsROWID(&value), int(CxOldEditSQLAcc::VALUE_EMPTY));
        QVERIFY(value.isEmpty());
        edit.setText(QStringLiteral("Нет такого"));
        QCOMPARE(edit.GetValueAsROWID(&value), int(CxOldEditSQLAcc::VALUE_NOT_FOUND));
        QVERIFY(edit.SetValueFromROWID(301)); // hidden rows still have names
        QCOMPARE(edit.text(), QStringLiteral("Скрытый"));
        QVERIFY(!edit.SetValueFromROWID(999));
        QCOMPARE(edit.text(), QStringLiteral("Скрытый"));
        QCOMPARE(edit.GetValueAsROWID(&value), int(CxOldEditSQLAcc::VALUE_FOUND));
        QCOMPARE(value, QStringLiteral("301"));
        // Rebinding lets go of the old table.
        edit.SetAutoCompleteTable(nullptr);
        QVERIFY(!edit.GetAutoCompleteTable());
        QCOMPARE(edit.GetValueAsROWID(&value), int(CxOldEditSQLAcc::VALUE_NOT_FOUND));
    }

    // The rows to pick from come off the window's thread, page by page; a
    // read asked for later wins over one still on its way.
    void sqlChoices() {
        CSQLAutoComplete source(m_table.get());
        CxSQLChoiceModel model(CxSQLChoiceModel::Reading::OffWindow);
        QAbstractItemModelTester tester(&model);
        model.SetSource(&source);
        QVERIFY(model.IsReading());
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(Settled(model));
        QCOMPARE(model.rowCount(), CxSQLChoiceModel::kPageSize);
        while (model.canFetchMore()) {
            model.fetchMore();
            QVERIFY(!model.canFetchMore());
            QVERIFY(Settled(model));
        }
        // Folders and hidden rows are not offered.
        QCOMPARE(model.rowCount(), 251);
        QCOMPARE(model.RowOfKey(300), -1);
        QCOMPARE(model.RowOfKey(301), -1);
        // A prefix with LIKE's own characters matches them literally.
        const QList<QPair<QString, int>> prefixes{{QStringLiteral("Шприц 50%_"), 1},
                                                  {QStringLiteral("шприц 50_"), 0},
                                                  {QStringLiteral("материал 24"), 10}};
        for (const auto& [prefix, rows] : prefixes) {
            model.SetPrefix(prefix);
            QVERIFY(Settled(model));
            QCOMPARE(model.rowCount(), rows);
        }
        // Typed on before the first read came back: only the last counts.
        model.SetPrefix(QStringLiteral("Шприц"));
        model.SetPrefix(QStringLiteral("материал 00"));
        QVERIFY(Settled(model));
        QCOMPARE(model.rowCount(), 10);
        QCOMPARE(model.index(0).data().toString(), QStringLiteral("Материал 000"));

        CxSqlComboList combo;
        combo.SetControlInfo(m_table.get());
        combo.SetSelectedID(42);
        QCOMPARE(combo.currentText(), QStringLiteral("Материал 041"));
        QCOMPARE(combo.GetSelectedID(), qint64(42));
        combo.setEditText(QStringLiteral("материал 007"));
        QCOMPARE(combo.GetSelectedID(), qint64(8));
        combo.setEditText(QStringLiteral("Нечто"));
        QCOMPARE(combo.GetSelectedID(), qint64(-2));
        // A folder's name typed in full names no row; a hidden row's does.
        combo.setEditText(QStringLiteral("папка"));
        QCOMPARE(combo.GetSelectedID(), qint64(-2));
        combo.setEditText(QStringLiteral("Скрытый"));
        QCOMPARE(combo.GetSelectedID(), qint64(301));
        combo.setEditText(QString());
        QCOMPARE(combo.GetSelectedID(), qint64(-1));
    }

    // A list field reads none of its drop-down's rows on the window's
    // connection: it shows its value at once, takes what the user types
    // before its rows arrive, and the rows come in under it. The completion
    // list is read as the user types, narrowed to the text typed.
    void comboReadsOffTheWindow() {
        const auto selects = [] {
            CxResult res = g_pBaseSQLConnection->Execute(
                QStringLiteral("SHOW SESSION STATUS LIKE 'Com_select'"));
            return res.FetchRow() ? res.SFieldValue(1).toInt() : -1;
        };
        const int before = selects();
        CxSqlComboList combo, typing;
        QAbstractItemModelTester tester(combo.completer()->model());
        QAbstractItemModelTester listTester(combo.model());
        combo.SetControlInfo(m_table.get());
        typing.SetControlInfo(m_table.get());
        QCOMPARE(selects() - before, 0);
        // The stored value's name: the one read of the window's own.
        combo.SetSelectedID(42);
        QCOMPARE(selects() - before, 1);
        QCOMPARE(combo.currentText(), QStringLiteral("Материал 041"));
        typing.setEditText(QStringLiteral("Мат"));
        QCOMPARE(combo.count(), 0);
        QTRY_COMPARE(combo.count(), CxSQLChoiceModel::kPageSize);
        QTRY_COMPARE(typing.count(), CxSQLChoiceModel::kPageSize);
        QCOMPARE(combo.currentIndex(), 41);
        QCOMPARE(combo.currentText(), QStringLiteral("Материал 041"));
        QCOMPARE(combo.GetSelectedID(), qint64(42));
        QCOMPARE(typing.currentText(), QStringLiteral("Мат"));
        // As typing ends: the text, and the edit's signal of it.
        const QString typed = QStringLiteral("Материал 24");
        combo.lineEdit()->setText(typed);
        emit combo.lineEdit()->textEdited(typed);
        const QAbstractItemModel* matches = combo.completer()->model();
        QTRY_COMPARE(matches->rowCount(), 10);
        for (int row = 0; row < matches->rowCount(); ++row)
            QVERIFY(
                matches->index(row, 0).data().toString().startsWith(QStringLiteral("Материал 24")));
        QCOMPARE(selects() - before, 2);
    }

    // The completion list opens as the user types; a change of the table
    // that reads it again while the user is elsewhere opens nothing.
    void completionOpensAsTyped() {
        CxSqlComboList combo;
        combo.SetControlInfo(m_table.get());
        combo.show();
        combo.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&combo));
        combo.lineEdit()->setFocus();
        // The offscreen platform says, once, what it cannot do for a popup.
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support grabbing the keyboard");
        TypeText(combo.lineEdit(), QStringLiteral("Материал 12"));
        QWidget* popup = combo.completer()->popup();
        QVERIFY(popup->isVisible());
        QCOMPARE(combo.completer()->model()->rowCount(), 10);
        popup->hide();
        auto* matches = qobject_cast<CxSQLChoiceModel*>(combo.completer()->model());
        QVERIFY(matches);
        QSignalSpy read(matches, &CxSQLChoiceModel::rowsRead);
        CTarvikApp::SendForNotify(QStringLiteral("SQL"), QStringLiteral("DIR"));
        CxTableChangeNotifier::Instance()->Flush();
        QVERIFY(read.wait());
        QCoreApplication::processEvents();
        QVERIFY(!popup->isVisible());
    }

    // A row added elsewhere reaches the drop-down list with the change
    // notice of its table; the choice shown and the text typed stay.
    void comboFollowsItsTable() {
        CxSqlComboList chosen, typing;
        QAbstractItemModelTester tester(chosen.model());
        chosen.SetControlInfo(m_table.get());
        typing.SetControlInfo(m_table.get());
        chosen.SetSelectedID(42);
        typing.setEditText(QStringLiteral("Аа"));
        const auto listed = [](const CxSqlComboList& combo, const QString& text) {
            for (int row = 0; row < combo.count(); ++row)
                if (combo.itemText(row) == text)
                    return true;
            return false;
        };
        QVERIFY(!listed(chosen, QStringLiteral("Аааа новый")));
        m_db->Exec(QStringLiteral("INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,"
                                  "bHidden,nTown) VALUES (400,0,0,'Аааа новый',3,0,0)"));
        // Another table's notice changes nothing.
        CTarvikApp::SendForNotify(QStringLiteral("SQL"), QStringLiteral("CLIENTDATA"));
        CxTableChangeNotifier::Instance()->Flush();
        QCoreApplication::processEvents();
        QVERIFY(!listed(chosen, QStringLiteral("Аааа новый")));
        CTarvikApp::SendForNotify(QStringLiteral("SQL"), QStringLiteral("DIR"));
        CxTableChangeNotifier::Instance()->Flush();
        QTRY_VERIFY(listed(chosen, QStringLiteral("Аааа новый")));
        QTRY_VERIFY(listed(typing, QStringLiteral("Аааа новый")));
        QCOMPARE(chosen.currentText(), QStringLiteral("Материал 041"));
        QCOMPARE(chosen.GetSelectedID(), qint64(42));
        QCOMPARE(typing.currentText(), QStringLiteral("Аа"));
        QCOMPARE(typing.GetSelectedID(), qint64(-2));
        m_db->Exec(QStringLiteral("DELETE FROM dir WHERE ROWID=400"));
    }

    // A typed name whose look-up fails (here its table is gone for the
    // moment) is refused for that failure, never as a name missing from the
    // list; both are unresolved for whoever stores the key.
    void comboLookupFails() {
        CxSqlComboList combo;
        combo.SetControlInfo(m_table.get());
        // The list's own read is done before the table goes away.
        QVERIFY(Settled(*qobject_cast<CxSQLChoiceModel*>(combo.model())));
        combo.setEditText(QStringLiteral("материал 007"));
        QCOMPARE(combo.NotInListText(), QString());
        m_db->Exec(QStringLiteral("RENAME TABLE dir TO dir_away"));
        const QString refusal = combo.NotInListText();
        const qint64 key = combo.GetSelectedID();
        m_db->Exec(QStringLiteral("RENAME TABLE dir_away TO dir"));
        CTarvikApp::ClearErrorMessages();
        QVERIFY2(refusal.startsWith(
                     QStringLiteral("Не удалось проверить, есть ли «материал 007» в списке")),
                 qPrintable(refusal));
        QCOMPARE(key, qint64(-2));
        QCOMPARE(combo.GetSelectedID(), qint64(8));
    }

    void orderedChooser() {
        CxListSelOrderEntries entries{{false, QStringLiteral("А"), 1},
                                      {true, QStringLiteral("Б"), 2},
                                      {false, QStringLiteral("В"), 3}};
        CxListSelOrder chooser;
        QAbstractItemModelTester tester(chooser.Model());
        chooser.Bind(&entries);
        QCOMPARE(chooser.Model()->rowCount(), 3);
        // Tick "В" and move it above "Б".
        QVERIFY(
            chooser.Model()->setData(chooser.Model()->index(2), Qt::Checked, Qt::CheckStateRole));
        chooser.View()->setCurrentIndex(chooser.Model()->index(2));
        chooser.findChild<QPushButton*>(QStringLiteral("moveUp"))->click();
        QCOMPARE(chooser.ChosenIds(), QList<int>({3, 2}));
        // Nothing reaches the caller's entries before Apply.
        QCOMPARE(entries[2].id, 3);
        QVERIFY(!entries[2].selected);
        QVERIFY(chooser.Apply());
        QCOMPARE(entries[1].id, 3);
        QVERIFY(entries[1].selected);
        QVERIFY(!chooser.Model()->Move(0, -1));
        QVERIFY(!chooser.Model()->Move(2, 1));
        QVERIFY(chooser.Model()->Move(0, 1));
        QCOMPARE(chooser.Model()->Entries()[1].id, 1);
    }
};

QTEST_MAIN(TestWidgetModels)
#include "test_widget_models.moc"
