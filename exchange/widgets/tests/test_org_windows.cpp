// The organisation windows on a schema database, driven as a user drives
// them: the own card in the settings dialog (made when missing, then
// changed), the configurator's card page, the organisation list's commands
// (new while the own card is missing, without a dialog opening from a
// command query; removal of a received organisation with its data), and the
// wizards showing text received from other installations as text.
#include "exchange/widgets/configurator_form.h"
#include "exchange/widgets/org_info_view.h"
#include "exchange/widgets/org_list_view.h"
#include "exchange/widgets/org_wizards.h"
#include "framework/core/tarvik_app.h"
#include "framework/widgets/dialog.h"
#include "framework/widgets/grid/grid_ctrl.h"
#include "framework/widgets/message_box.h"
#include "framework/widgets/pages/tab.h"
#include "model/tables/table_set.h"
#include "tests/support/schema_test_database.h"
#include "tests/support/wizard_run.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>

namespace {
// Fills the card's grid with values by caption and accepts the dialog.
void FillCard(QDialog* dialog, const QMap<QString, QString>& values) {
    auto* card = dialog->findChild<COrgInfoView*>();
    QVERIFY(card);
    CGridCtrl* grid = card->Grid();
    for (int row = 0; row < grid->GetItemCount(); ++row)
        if (values.contains(grid->GetItemText(row, 0)))
            grid->SetItemText(row, 1, values.value(grid->GetItemText(row, 0)));
    dialog->accept();
}

bool Enabled(CxFormView* view, unsigned id) {
    CxCmdUI ui;
    return view->CanProcessCommand(id, ui) && ui.enabled;
}
} // namespace

class TestOrgWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<SchemaTestDatabase> m_db;
    int m_dialogs = 0;

    void UseDatabase(const QString& purpose) {
        g_pBaseSQLConnection.reset();
        m_db = std::make_unique<SchemaTestDatabase>(purpose);
        auto* sql = new CxMySQL;
        SQLConnectXML info = m_db->Info();
        QVERIFY(sql->Connect(&info));
        g_pBaseSQLConnection.reset(sql);
    }

private slots:
    void initTestCase() {
        UseDatabase(QStringLiteral("orgw"));
        QVERIFY(InitTables());
    }
    void cleanupTestCase() {
        g_pBaseSQLConnection.reset();
        m_db.reset();
    }
    void init() { m_dialogs = 0; }
    void cleanup() {
        SetModalDriver({});
        SetMessageAnswerer({});
    }

    // Without row 0 the card shows every fact empty and the first save makes
    // the row; later saves change it; cancel writes nothing.
    void ownCard() {
        m_db->Exec(QStringLiteral("DELETE FROM orginf"));
        int rows = -1;
        SetModalDriver([&](QDialog* dialog) {
            auto* card = dialog->findChild<COrgInfoView*>();
            rows = card->Grid()->GetItemCount();
            QVERIFY(card->IsNewCard());
            QCOMPARE(card->Grid()->GetItemText(0, 1), QString());
            FillCard(dialog, {{QStringLiteral("Идентификатор организации."), "ORG-1"},
                              {QStringLiteral("Город"), "Город 'N'"}});
        });
        ShowOrgInfoSettings();
        QCOMPARE(rows, 16);
        QCOMPARE(m_db->Rows(QStringLiteral("SELECT ROWID,cOrgID,cCity,cPhone FROM orginf")),
                 QStringLiteral("0|ORG-1|Город 'N'|"));

        SetModalDriver([&](QDialog* dialog) {
            auto* card = dialog->findChild<COrgInfoView*>();
            QVERIFY(!card->IsNewCard());
            QCOMPARE(card->Grid()->GetItemText(0, 1), QStringLiteral("ORG-1"));
            FillCard(dialog, {{QStringLiteral("Телефон"), "123"}});
        });
        ShowOrgInfoSettings();
        SetModalDriver([&](QDialog* dialog) {
            auto* card = dialog->findChild<COrgInfoView*>();
            card->Grid()->SetItemText(0, 1, QStringLiteral("отменено"));
            dialog->reject();
        });
        ShowOrgInfoSettings();
        QCOMPARE(m_db->Rows(QStringLiteral("SELECT ROWID,cOrgID,cCity,cPhone FROM orginf")),
                 QStringLiteral("0|ORG-1|Город 'N'|123"));
    }

    // Every value of the own card stops at its column's length as it is
    // typed, a longer value pasted in is refused at its cell, and the card
    // refuses one that reaches the save by its caption, before any
    // statement (the server would cut it); no message names a column.
    void everyEditorStopsAtItsColumn() {
        m_db->Exec(QStringLiteral("DELETE FROM orginf"));
        COrgInfoView view(nullptr, g_pBaseSQLConnection.get());
        CGridCtrl* grid = view.Grid();
        COrgInfoCard card;
        QString error;
        QVERIFY2(card.Load(g_pBaseSQLConnection.get(), &error), qPrintable(error));
        const QList<COrgFact> facts = card.Facts();
        QCOMPARE(grid->GetItemCount(), int(facts.size()));
        QVERIFY(!facts.isEmpty());
        view.show();
        for (int row = 0; row < facts.size(); ++row) {
            const COrgFact& fact = facts[row];
            const int length = m_db->Scalar(QStringLiteral("SELECT CHARACTER_MAXIMUM_LENGTH FROM "
                                                           "information_schema.COLUMNS WHERE "
                                                           "TABLE_SCHEMA=DATABASE() AND "
                                                           "TABLE_NAME='orginf' AND "
                                                           "COLUMN_NAME='%1'")
                                                .arg(fact.column))
                                   .toInt();
            QVERIFY2(length > 0, qPrintable(fact.column));
            // Typed: the editor takes no more than the column holds.
            const QModelIndex cell = grid->Model()->index(row, 1);
            std::unique_ptr<QWidget> made(
                grid->itemDelegate()->createEditor(grid->viewport(), QStyleOptionViewItem(), cell));
            auto* editor = qobject_cast<QLineEdit*>(made.get());
            QVERIFY2(editor, qPrintable(fact.column));
            QCOMPARE(editor->maxLength(), length);
            editor->setText(QString(length - 2, u'ж'));
            editor->end(false);
            QTest::keyClicks(editor, QStringLiteral("abcde"));
            QCOMPARE(editor->text(), QString(length - 2, u'ж') + QStringLiteral("ab"));
            grid->itemDelegate()->setModelData(editor, grid->Model(), cell);
            QCOMPARE(grid->GetItemText(row, 1).size(), length);
            // Pasted past the editor: refused at the cell, by no column name.
            QVERIFY(!grid->Model()->setData(cell, QString(length + 1, u'ж'), Qt::EditRole));
            QCOMPARE(grid->GetItemText(row, 1).size(), length);
            QVERIFY2(grid->LastErrorTip().contains(QStringLiteral("слишком длинный")),
                     qPrintable(grid->LastErrorTip()));
            // Reaching the save: refused by its caption; nothing is written.
            COrgInfoCard tooLong = card;
            tooLong.Facts()[row].value = QString(length + 1, u'ж');
            QVERIFY(!tooLong.Save(g_pBaseSQLConnection.get(), &error));
            QVERIFY2(error.startsWith(QStringLiteral("Поле «%1»: текст слишком длинный: %2 знаков")
                                          .arg(fact.caption)
                                          .arg(length + 1)),
                     qPrintable(error));
            QVERIFY2(!error.contains(fact.column), qPrintable(error));
            QCOMPARE(m_db->Scalar(QStringLiteral("SELECT COUNT(*) FROM orginf")),
                     QStringLiteral("0"));
        }
        // Values at their full lengths are stored whole.
        QVERIFY(view.OnApply());
        for (const COrgFact& fact : facts)
            QCOMPARE(m_db->Scalar(QStringLiteral("SELECT CHAR_LENGTH(%1)=CHARACTER_MAXIMUM_LENGTH "
                                                 "FROM orginf, information_schema.COLUMNS WHERE "
                                                 "TABLE_SCHEMA=DATABASE() AND "
                                                 "TABLE_NAME='orginf' AND COLUMN_NAME='%1'")
                                      .arg(fact.column)),
                     QStringLiteral("1"));
    }

    // The configurator's page saves the card; closing with changes asks.
    void configurator() {
        CConfiguratorFormAPP view;
        QVERIFY(view.OnInitialUpdate());
        QCOMPARE(view.Tab()->GetCount(), 1);
        auto* page = qobject_cast<CConfiguratorBaseOrgInfo*>(view.Tab()->GetTabWindow(0));
        QVERIFY(page);
        QVERIFY(view.CanCloseFrame());
        page->Card()->Grid()->SetItemText(0, 1, QStringLiteral("ORG-2"));
        emit page->Card()->Grid()->itemChanged(0, 1);
        QStringList asked;
        int answer = IDCANCEL;
        SetMessageAnswerer([&](CxAskKind, const QString& text) {
            asked << text;
            return answer;
        });
        QVERIFY(!view.CanCloseFrame());
        answer = IDYES;
        QVERIFY(view.CanCloseFrame());
        QCOMPARE(asked.size(), 2);
        QCOMPARE(m_db->Scalar(QStringLiteral("SELECT cOrgID FROM orginf WHERE ROWID=0")),
                 QStringLiteral("ORG-2"));
        QVERIFY(view.CanCloseFrame());
        QCOMPARE(asked.size(), 2);
        // The word of the save goes with the next change.
        auto* result = page->findChild<QLabel*>(QStringLiteral("SaveResult"));
        QVERIFY(result);
        QCOMPARE(result->text(), QStringLiteral("Сохранено"));
        page->Card()->Grid()->SetItemText(1, 1, QStringLiteral("Другое название"));
        emit page->Card()->Grid()->itemChanged(1, 1);
        QCOMPARE(result->text(), QString());
        QVERIFY(page->Save());
        QCOMPARE(result->text(), QStringLiteral("Сохранено"));
    }

    // New is offered only while the own card is missing, and asking never
    // opens a dialog; open follows the own card, remove a received one.
    void listCommands() {
        m_db->Exec(QStringLiteral("DELETE FROM orginf"));
        m_db->Exec(QStringLiteral("INSERT INTO orginf (ROWID,cOrgID,cOrgName) VALUES "
                                  "(5,'<i>ORG5</i>','Пятая'),(6,'ORG6','Шестая')"));
        m_db->Exec(QStringLiteral(
            "INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,nType,bHidden,nTown,"
            "nRegionDataID) VALUES (1,0,0,'Пункт',1,1,0,0,0),(2,0,0,'Пункт`51',1,1,0,0,5),"
            "(3,0,0,'Пункт`61',1,1,0,0,6)"));
        SetModalDriver([&](QDialog*) { ++m_dialogs; });
        CJOrgListView view;
        QVERIFY(view.OnInitialUpdate());
        QAbstractItemModelTester tester(view.List()->Model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(view.List()->Model()->rowCount(), 2);
        view.List()->View()->setCurrentIndex(QModelIndex());
        QVERIFY(Enabled(&view, 2056));
        QVERIFY(!Enabled(&view, 2055));
        QVERIFY(!Enabled(&view, 2057));
        QVERIFY(Enabled(&view, 2056));
        QCOMPARE(m_dialogs, 0);

        QVERIFY(view.List()->SelectKey(5));
        QVERIFY(Enabled(&view, 2057));
        QVERIFY(Enabled(&view, 2055) && !Enabled(&view, 2059));

        // New: the card opens, is filled and saved; the list shows it.
        SetModalDriver([&](QDialog* dialog) {
            ++m_dialogs;
            FillCard(dialog, {{QStringLiteral("Идентификатор организации."), "OWN"}});
        });
        QVERIFY(view.OnCmdMsg(2056, nullptr));
        QCOMPARE(m_dialogs, 1);
        QCOMPARE(view.List()->Model()->rowCount(), 3);
        QVERIFY(!Enabled(&view, 2056));
        QCOMPARE(view.List()->CurrentKey(), qint64(0));
        QVERIFY(Enabled(&view, 2055) && Enabled(&view, 2059));
        QVERIFY(!Enabled(&view, 2057));

        // Remove: the wizard names the organisation as received, as text.
        QString description;
        SetModalDriver([&](QDialog* dialog) {
            ++m_dialogs;
            auto* wizard = qobject_cast<CRemoveOrgWizard*>(dialog);
            QVERIFY(wizard);
            description =
                wizard->findChild<QTextBrowser*>(QStringLiteral("WizardSummary"))->toPlainText();
            QVERIFY(RunWizard(*wizard));
            wizard->accept();
        });
        QVERIFY(view.List()->SelectKey(5));
        QVERIFY(view.OnCmdMsg(2057, nullptr));
        QCOMPARE(m_dialogs, 2);
        QVERIFY2(description.contains(QStringLiteral("«<i>ORG5</i>»")), qPrintable(description));
        QCOMPARE(m_db->Rows(QStringLiteral("SELECT ROWID FROM orginf ORDER BY ROWID")),
                 QStringLiteral("0;6"));
        QCOMPARE(m_db->Rows(QStringLiteral("SELECT ROWID FROM dir ORDER BY ROWID")),
                 QStringLiteral("1;3"));
        QCOMPARE(view.List()->Model()->rowCount(), 2);
        QCOMPARE(view.List()->Model()->FindRow(5), -1);
    }

    // Two received clients whose codes become one: the page before the run
    // names them as text (the codes came from other installations), the run
    // keeps them apart and its log shows the codes as text. Merged, the
    // database has nothing more to merge: the page says so and offers no run.
    void mergeShowsReceivedTextAsText() {
        m_db->Exec(QStringLiteral("DELETE FROM clientdata"));
        m_db->Exec(QStringLiteral("DELETE FROM dir"));
        m_db->Exec(QStringLiteral(
            "INSERT INTO clientdata (ROWID,cClientCode,bIsFolder,nGroupID,nEthnicity,nRelCount,"
            "nRegionDataID) VALUES (2,'<b>X</b>`52',0,0,0,0,5),(3,'<b>X</b>`63',0,0,0,0,6)"));
        {
            CMergeOrgsWizard wizard;
            wizard.show();
            QCOMPARE(wizard.Pages().size(), 1);
            QVERIFY(wizard.Next());
            // The plan is read off the window, which says so meanwhile.
            QVERIFY(wizard.IsReadingPlan());
            QVERIFY(!wizard.RunButton()->isEnabled());
            QVERIFY(wizard.GetProcessorPage()->GetSummary().contains(
                QStringLiteral("Проверка базы данных перед объединением")));
            QSignalSpy read(&wizard, &CMergeOrgsWizard::planRead);
            QVERIFY(read.wait());
            const QString summary = wizard.GetProcessorPage()->GetSummary();
            QVERIFY(summary.contains(QStringLiteral("Очень важно")));
            QVERIFY2(summary.contains(QStringLiteral("«&lt;b&gt;X&lt;/b&gt;`52»")),
                     qPrintable(summary));
            QVERIFY(!summary.contains(QStringLiteral("<b>X</b>")));
            QVERIFY(wizard.RunButton()->isEnabled());
            QVERIFY2(RunWizard(wizard), qPrintable(wizard.GetProcessorPage()->GetLogText()));
            const QString log = wizard.GetProcessorPage()->GetLogText();
            QVERIFY2(log.contains(QStringLiteral("кодом «<b>X</b>`63»")), qPrintable(log));
            QVERIFY(log.contains(QStringLiteral("Успешно объединено")));
            const QString html = wizard.GetProcessorPage()->LogView()->document()->toHtml();
            QVERIFY(html.contains(QStringLiteral("&lt;b&gt;X&lt;/b&gt;")));
            QVERIFY(!html.contains(QStringLiteral("<b>X</b>")));
        }
        QCOMPARE(m_db->Rows(QStringLiteral(
                     "SELECT cClientCode,nRegionDataID FROM clientdata ORDER BY ROWID")),
                 QStringLiteral("<b>X</b>`52|0;<b>X</b>`63|0"));

        CMergeOrgsWizard wizard;
        wizard.show();
        QVERIFY(wizard.Next());
        QTRY_VERIFY(!wizard.IsReadingPlan());
        QVERIFY(
            wizard.GetProcessorPage()->GetSummary().contains(QStringLiteral("Объединять нечего")));
        QVERIFY(!wizard.RunButton()->isEnabled());
        QVERIFY(!RunWizard(wizard));
        QVERIFY(wizard.GetProcessorPage()->GetLogText().isEmpty());
    }
};

QTEST_MAIN(TestOrgWindows)
#include "test_org_windows.moc"
