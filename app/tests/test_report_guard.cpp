// Two copies of the program on one server, on the user's path: the daily
// report is opened from the journal (menu, Enter on its row), the user types
// a comment, another copy saves the report meanwhile, and OK refuses with a
// message and offers to open the report again; answering yes shows the
// report as the other copy stored it, and that form saves, which takes the
// refusal off «Сообщения». A report another copy deleted meanwhile is no
// dead end: OK offers to save it as a new report, header and sheets.
#include "app/command_ids.h"
#include "app/tests/app_shell_fixture.h"
#include "diary/core/tests/diary_test_data.h"
#include "diary/core/visits_sheet_store.h"
#include "diary/daily_report_form.h"
#include "diary/diary_journal.h"
#include "framework/core/sql_writes.h"
#include "framework/widgets/errors/error_list.h"
#include "framework/widgets/message_box.h"
#include "framework/widgets/pages/tab.h"
#include "tests/support/typing.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {
constexpr qint64 kReport = 901;
constexpr qint64 kDeleted = 902; // deleted by the other copy while open
} // namespace

class TestReportGuard : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    AppShellFixture m_shell;
    QStringList m_questions;

    QString Comment() {
        return m_shell.Db().Scalar(
            QStringLiteral("SELECT cComment FROM dailyreport WHERE ROWID=%1").arg(kReport));
    }
    // Opens the report as the user does: the journal from the menu, Enter on
    // the report's row.
    CDDiary* OpenFromJournal(qint64 report = kReport) {
        // The menu's command reaches the application, which queues its address.
        if (!m_shell.App().OnMapCmdToURL(ID_DIARY, 0, nullptr))
            return nullptr;
        m_shell.App().ProcessAppQueries();
        auto* journal = qobject_cast<CJDiaryMain*>(CxDocManager::Instance()->ActiveView());
        auto* list =
            journal ? qobject_cast<CJDiary*>(journal->Tab()->GetTabWindow(0, false)) : nullptr;
        if (!list || !list->SelectKey(report))
            return nullptr;
        list->View()->setFocus();
        QTest::keyClick(list->View(), Qt::Key_Return);
        QCoreApplication::processEvents();
        return qobject_cast<CDDiary*>(CxDocManager::Instance()->ActiveView());
    }

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(m_shell.Open(m_dir.path(), QStringLiteral("guard"), OneProjectConfiguration(),
                              &error,
                              [](SchemaTestDatabase& db) {
                                  db.Exec(QStringLiteral(
                                      "INSERT INTO dailyreport (ROWID,dDate,nWorkPlace,nWorker1,"
                                      "nWorker2,nWorker3,nProject,cComment,bIsFolder,nGroupID,"
                                      "nRegionDataID) VALUES (901,'2026-12-10',11,21,-1,-1,1,"
                                      "'исходный',0,0,0),(902,'2026-12-11',11,21,-1,-1,1,"
                                      "'удаляемый',0,0,0)"));
                                  diarytest::FillDirectory(db);
                              }),
                 qPrintable(error));
        m_shell.App().RegisterAppCommands();
        SetMessageAnswerer([this](CxAskKind, const QString& text) {
            m_questions << text;
            return int(IDYES);
        });
    }
    void cleanupTestCase() {
        SetMessageAnswerer({});
        m_shell.Close();
    }

    void otherCopySavedTheReport() {
        CDDiary* form = OpenFromJournal();
        QVERIFY(form);
        auto* comment = form->findChild<QLineEdit*>(QStringLiteral("cComment"));
        QVERIFY(comment);
        comment->setFocus();
        QTest::keyClick(comment, Qt::Key_End);
        TypeText(comment, QStringLiteral(" и мой"));

        // The other copy saves the report in between.
        CxMySQL other;
        SQLConnectXML info = m_shell.Db().Info();
        QVERIFY(other.Connect(&info));
        const CxSQLWrites writes(&other, {QStringLiteral("dailyreport")});
        QVERIFY(other
                    .Execute(QStringLiteral("UPDATE dailyreport SET cComment='другой копии' "
                                            "WHERE ROWID=%1")
                                 .arg(kReport))
                    .isValid());

        QTest::mouseClick(form->OKButton(), Qt::LeftButton);
        QCOMPARE(Comment(), QStringLiteral("другой копии"));
        QVERIFY(CxErrorListWnd::Get());
        QVERIFY2(
            CxErrorListWnd::Get()->Lines().join(u'\n').contains(QStringLiteral("в другом окне")),
            qPrintable(CxErrorListWnd::Get()->Lines().join(u'\n')));
        QVERIFY2(m_questions.join(u'\n').contains(QStringLiteral("Открыть запись заново")),
                 qPrintable(m_questions.join(u'\n')));

        // Opened anew with the other copy's data; this form saves.
        QTRY_VERIFY(CxDocManager::Instance()->ActiveView() != form);
        auto* reopened = qobject_cast<CDDiary*>(CxDocManager::Instance()->ActiveView());
        QVERIFY(reopened);
        auto* again = reopened->findChild<QLineEdit*>(QStringLiteral("cComment"));
        QCOMPARE(again->text(), QStringLiteral("другой копии"));
        again->setFocus();
        QTest::keyClick(again, Qt::Key_End);
        TypeText(again, QStringLiteral(" и мой"));
        QTest::mouseClick(reopened->OKButton(), Qt::LeftButton);
        QCOMPARE(Comment(), QStringLiteral("другой копии и мой"));
        // Saved: what the refusal told no longer holds.
        QVERIFY2(!CxErrorListWnd::Get()->Lines().join(u'\n').contains(
                     QStringLiteral("Ваши изменения не сохранены")),
                 qPrintable(CxErrorListWnd::Get()->Lines().join(u'\n')));
        CTarvikApp::ClearErrorMessages();
    }

    void otherCopyDeletedTheReport() {
        // The report has a sheet of two clients.
        CxSQL* sql = m_shell.Db().Connection();
        {
            const CxSQLWrites writes(
                sql, {QStringLiteral("dailyvisits"), QStringLiteral("dailyvisitssubhdr")});
            const CVisitsSheet sheet =
                diarytest::SheetOf(sql, {diarytest::kSyringe, diarytest::kCondom},
                                   {QStringLiteral("АБВ0190Ч|2|"), QStringLiteral("ГДЕ1585Ж||5")});
            CDiaryVerdict refusal;
            QString error;
            QVERIFY2(CVisitsSheetStore::Save(sql, kDeleted, 0, sheet, &refusal, &error),
                     qPrintable(error + refusal.text));
        }
        const QString cells = diarytest::Cells(m_shell.Db(), kDeleted, 0);
        CDDiary* form = OpenFromJournal(kDeleted);
        QVERIFY(form);
        auto* comment = form->findChild<QLineEdit*>(QStringLiteral("cComment"));
        comment->setFocus();
        QTest::keyClick(comment, Qt::Key_End);
        TypeText(comment, QStringLiteral(" и сохраненный"));

        CxMySQL other;
        SQLConnectXML info = m_shell.Db().Info();
        QVERIFY(other.Connect(&info));
        {
            const CxSQLWrites writes(&other,
                                     {QStringLiteral("dailyreport"), QStringLiteral("dailyvisits"),
                                      QStringLiteral("dailyvisitssubhdr")});
            for (const char* table : {"dailyvisits", "dailyvisitssubhdr"})
                QVERIFY(other
                            .Execute(QStringLiteral("DELETE FROM %1 WHERE nReportID=%2")
                                         .arg(QLatin1String(table))
                                         .arg(kDeleted))
                            .isValid());
            QVERIFY(
                other
                    .Execute(QStringLiteral("DELETE FROM dailyreport WHERE ROWID=%1").arg(kDeleted))
                    .isValid());
        }

        m_questions.clear();
        QTest::mouseClick(form->OKButton(), Qt::LeftButton);
        QVERIFY2(m_questions.join(u'\n').contains(QStringLiteral("Сохранить его как новый отчет")),
                 qPrintable(m_questions.join(u'\n')));
        const qint64 saved = m_shell.Db()
                                 .Scalar(QStringLiteral("SELECT MAX(ROWID) FROM dailyreport WHERE "
                                                        "cComment='удаляемый и сохраненный'"))
                                 .toLongLong();
        QVERIFY(saved > kDeleted);
        QCOMPARE(m_shell.Db().Scalar(QStringLiteral("SELECT CONCAT_WS('|',dDate,nWorkPlace,"
                                                    "nWorker1,nProject) FROM dailyreport WHERE "
                                                    "ROWID=%1")
                                         .arg(saved)),
                 QStringLiteral("2026-12-11|11|21|1"));
        QCOMPARE(diarytest::Cells(m_shell.Db(), saved, 0), cells);
        // The form stands for the new report and closed as saved.
        QTRY_VERIFY(CxDocManager::Instance()->ActiveView() != form);
        CTarvikApp::ClearErrorMessages();
    }
};

QTEST_MAIN(TestReportGuard)
#include "test_report_guard.moc"
