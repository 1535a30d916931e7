// Every text field of every record form the program opens takes no more
// than its column holds, so a text that does not fit stops at the field as
// it is typed instead of being refused at the save: the fields the forms
// bind to their records, and the pages of the client card's dated
// histories, which name their columns themselves. A plain text area with no
// limit of its own fails the check too.
#include "app/tests/app_shell_fixture.h"
#include "app/tests/user_paths.h"
#include "clients/card/client_tabs.h"
#include "clients/core/client_history_store.h"
#include "framework/core/documents/doc_template.h"
#include "framework/core/documents/document.h"
#include "framework/core/record/column_limits.h"
#include "framework/core/record/dx_record.h"
#include "framework/widgets/documents/form_view.h"
#include "framework/widgets/forms/dx_form.h"
#include "framework/widgets/forms/text_edit.h"
#include "framework/widgets/message_box.h"
#include "framework/widgets/pages/tab.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {
// What is wrong with a field of a text column that holds `limit`
// characters; empty when it is bounded.
QString Unbounded(QWidget* control, int limit) {
    if (auto* area = qobject_cast<CxTextEdit*>(control))
        return area->TextLimit() > 0 && area->TextLimit() <= limit
                   ? QString()
                   : QStringLiteral("text area takes %1").arg(area->TextLimit());
    if (qobject_cast<QPlainTextEdit*>(control))
        return QStringLiteral("text area without a limit");
    if (auto* line = qobject_cast<QLineEdit*>(control))
        return line->maxLength() <= limit ? QString()
                                          : QStringLiteral("takes %1").arg(line->maxLength());
    return QString();
}

void CollectForms(CDXForm* form, QList<CDXForm*>* forms) {
    forms->append(form);
    for (CDXForm* child : form->ChildForms())
        CollectForms(child, forms);
}
} // namespace

class TestFormFieldLimits : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    AppShellFixture m_shell;

private slots:
    void initTestCase() {
        m_dir = std::make_unique<QTemporaryDir>();
        QString error;
        QVERIFY2(m_shell.Open(m_dir->path(), QStringLiteral("limits"),
                              UserPath::DefaultConfiguration(), &error),
                 qPrintable(error));
        // Closing a form whose history got a page asks whether to save it.
        SetMessageAnswerer([](CxAskKind, const QString&) { return int(IDNO); });
    }
    void cleanupTestCase() {
        m_shell.Close();
        SetMessageAnswerer({});
    }

    void everyTextFieldIsBoundedByItsColumn() {
        CxSQL* sql = g_pBaseSQLConnection.get();
        QStringList faults;
        int formsSeen = 0;
        for (const CxDocTemplate& t : CxDocTemplates::All()) {
            if (t.document != &CxSQLDocument::staticMetaObject)
                continue;
            const QString name = QString::fromLatin1(t.view->className());
            CxFormView* view = CxDocManager::Instance()->OpenSQLEditForm(name, -1, EA_NEW);
            QVERIFY2(view, qPrintable(name));
            // Tabs make their pages when first opened; the dated histories
            // get a page of today.
            for (CxTab* tab : view->findChildren<CxTab*>())
                for (int i = 0; i < tab->GetCount(); ++i)
                    tab->CreateTabWindow(i);
            for (CClientHistoryHost* host : view->findChildren<CClientHistoryHost*>())
                host->AddPage();

            QList<CDXForm*> forms;
            if (auto* form = dynamic_cast<CDXForm*>(view))
                CollectForms(form, &forms);
            for (CDXForm* form : forms) {
                QVERIFY(form->UpdateData(false));
                const CDXRecordSQL* record = form->GetDXRecord();
                QVERIFY2(record, qPrintable(name));
                for (auto it = form->Bindings().begin(); it != form->Bindings().end(); ++it) {
                    const int limit = CxColumnTextLimit(sql, record->GetTableName(), it.key());
                    const QString fault = limit > 0 ? Unbounded(it.value(), limit) : QString();
                    if (!fault.isEmpty())
                        faults << QStringLiteral("%1 %2.%3 (%4): %5")
                                      .arg(name, record->GetTableName(), it.key())
                                      .arg(limit)
                                      .arg(fault);
                }
            }
            for (CClientHistoryHost* host : view->findChildren<CClientHistoryHost*>()) {
                const QString table = ClientHistoryTable(host->History());
                QVERIFY(host->CurrentPage());
                for (QWidget* control : host->CurrentPage()->findChildren<QWidget*>()) {
                    const int limit = CxColumnTextLimit(sql, table, control->objectName());
                    const QString fault = limit > 0 ? Unbounded(control, limit) : QString();
                    if (!fault.isEmpty())
                        faults << QStringLiteral("%1 %2.%3 (%4): %5")
                                      .arg(name, table, control->objectName())
                                      .arg(limit)
                                      .arg(fault);
                }
            }
            ++formsSeen;
            m_shell.Frame().MDIArea()->closeAllSubWindows();
        }
        QVERIFY(formsSeen >= 10);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

QTEST_MAIN(TestFormFieldLimits)
#include "test_form_field_limits.moc"
