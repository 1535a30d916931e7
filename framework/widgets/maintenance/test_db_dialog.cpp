/*
 * Builds the database test window. Its intro text lists every registered test's name in run order.
 * The job it hands to the wizard runs TestDB on the job's connection, filling m_results, and then
 * writes each test's outcome and a closing summary to the job log. m_results is emptied each time
 * a job is made, so Results() reflects only the last run.
 */
#include "test_db_dialog.h"

#include "change_journal_view.h"
#include "framework/core/sql_connection.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"

#include <QPushButton>

#include <algorithm>
#include <memory>

namespace {
constexpr CxTr Tr("CTestDBDlg");

// The registered tests' names, in the order they run.
QString TestList() {
    QList<std::pair<int, QString>> tests;
    for (const CvDBTest_Container* container : CvDBTest_Container::Registered()) {
        // Each test is made only to read its order and name, and is destroyed at the end of the
        // iteration; a container that yields null is left out of the list.
        std::unique_ptr<CvDBTest> test(container->CreateTest());
        if (test)
            tests.append({test->GetOrder(), test->GetTestName()});
    }
    // Stable sort: tests with equal order keep their registration order, e.g. orders 2, 1, 1 list
    // as the first 1, the second 1, then 2.
    std::stable_sort(tests.begin(), tests.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QString list;
    for (const auto& test : tests)
        list += QStringLiteral("\n• ") + test.second.toHtmlEscaped();
    return list;
}
} // namespace

CTestDBDlg::CTestDBDlg(CxSQL* sql, QWidget* parent)
    : CSimpleWizardDialog(
          Tr("Тестирование базы данных"), Tr("Тестирование базы данных"),
          Tr("Проверки ищут в базе данных записи, нарушающие ее правила (данные без клиента, "
             "ссылки на удаленные записи справочников, записи в удаленных папках), и "
             "исправляют их. Итоги проверки назовут каждое исправление и скажут, где "
             "перечислены измененные им записи.\n\n"
             "Будут выполнены проверки:") +
              TestList(),
          parent),
      m_sql(sql ? sql : g_pBaseSQLConnection.get()) {
    SetRunText(Tr("Начать проверку"));
    connect(AddButton(Tr("Журнал изменений")), &QPushButton::clicked, this,
            &CTestDBDlg::ShowJournal);
}

CxJobRun::Work CTestDBDlg::MakeJob() {
    m_results.clear();
    // Read by the window only once the job has ended.
    QList<CvDBTestResult>* results = &m_results;
    // The lambda fills the dialog's own list through the captured pointer.
    return [results](CxSQL* sql, CvProgress* progress, CxJobLog* log, QString*) {
        QString error;
        const bool ok = TestDB(sql, progress, results, &error);
        // Each repair named once more in the summary, with the journal named
        // only beside the repairs whose rows it lists.
        QStringList repairs;
        for (const CvDBTestResult& result : std::as_const(*results)) {
            // A repair changed the user's data: it is told as a warning, with
            // what changed, never as "в порядке".
            if (!result.repairs.isEmpty()) {
                QString told = result.name + QStringLiteral(": ") + Tr("исправлено");
                for (const CvDBRepair& repair : result.repairs) {
                    told += u'\n' + repair.text;
                    repairs << QStringLiteral("• ") + repair.text +
                                   (repair.inJournal ? Tr(" (измененные записи перечислены в "
                                                          "«Журнал изменений»)")
                                                     : QString());
                }
                // One warning per repairing test, carrying all of its repair texts on separate
                // lines.
                log->AddWarning(told, 1);
            }
            // A test that repaired and then failed gets both warnings; "в порядке" goes only to a
            // test that passed with no repairs.
            if (!result.ok)
                log->AddWarning(result.name + QStringLiteral(": ") + result.failure, 0);
            else if (result.repairs.isEmpty())
                log->AddInfoMessage(result.name + QStringLiteral(": ") + Tr("в порядке"), 1);
        }
        if (!ok)
            log->AddWarning(error, 0);
        // When nothing was repaired and TestDB failed, no summary line is written; its error
        // stands alone.
        if (!repairs.isEmpty())
            log->AddWarning(Tr("В базе данных сделаны исправления:") + u'\n' + repairs.join(u'\n'),
                            1);
        else if (ok)
            log->AddInfoMessage(Tr("Все проверки выполнены успешно: ошибок не найдено, данные не "
                                   "изменены"),
                                1);
        // Repairs do not fail the job: the result is TestDB's own success.
        return ok;
    };
}

void CTestDBDlg::ShowJournal() {
    // The journal opens modally over this dialog, on the same connection the tests use.
    CvLogRefView journal(m_sql, this);
    journal.DoModal();
}
