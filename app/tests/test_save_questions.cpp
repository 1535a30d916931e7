// No question of a save waits for the user while the save holds its
// transaction (other copies' saves would wait for the answer): every record
// form the program opens is saved new and then saved again, with every
// question answered «Да», and each question must come while the program's
// connection holds nothing. The client card is filled so that it asks.
// A question inside the transaction stops the run (the tests set
// KELDA_CHECK_HELD); the count says it besides.
#include "app/tests/app_shell_fixture.h"
#include "app/tests/user_paths.h"
#include "framework/core/documents/doc_template.h"
#include "framework/core/documents/document.h"
#include "framework/core/sql_connection.h"
#include "framework/widgets/documents/doc_manager.h"
#include "framework/widgets/documents/form_view.h"
#include "framework/widgets/forms/date_edit.h"
#include "framework/widgets/forms/sql_edit_form.h"
#include "framework/widgets/message_box.h"
#include "framework/widgets/pages/tab.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A start before the birth year: the card asks whether to save it so.
void FillClientCard(CxSQLEditForm* form) {
    form->findChild<QLineEdit*>(QStringLiteral("cClientCode"))->setText(QStringLiteral("ВОП0591ч"));
    form->findChild<QLineEdit*>(QStringLiteral("nBirthYear"))->setText(QStringLiteral("1991"));
    form->findChild<CDateTimeEditCtrl*>(QStringLiteral("dStartInPrjDate"))
        ->SetDate(QDate(1990, 3, 5));
    form->findChild<QRadioButton*>(QStringLiteral("nSex_1"))->setChecked(true);
}

// Any other form: each empty text field it binds gets a text that fits.
void FillFields(CDXForm* form) {
    for (auto it = form->Bindings().begin(); it != form->Bindings().end(); ++it) {
        auto* line = qobject_cast<QLineEdit*>(it.value());
        if (!line || !line->isEnabled() || line->isReadOnly() || !line->text().isEmpty())
            continue;
        line->setText(QStringLiteral("Вопросы %1").arg(it.key()).left(line->maxLength()));
    }
    for (CDXForm* child : form->ChildForms())
        FillFields(child);
}
} // namespace

class TestSaveQuestions : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    AppShellFixture m_shell;
    struct Asked {
        QString text;
        bool held;
    };
    QList<Asked> m_asked;
    // Questions of a save are answered «Да»; others (whether to save a form
    // closed unsaved) «Нет».
    bool m_saving = false;

    bool Save(CxSQLEditForm* form) {
        m_saving = true;
        const bool saved = form->Apply();
        m_saving = false;
        return saved;
    }

private slots:
    void initTestCase() {
        m_dir = std::make_unique<QTemporaryDir>();
        QString error;
        QVERIFY2(m_shell.Open(m_dir->path(), QStringLiteral("questions"),
                              UserPath::DefaultConfiguration(), &error),
                 qPrintable(error));
        SetMessageAnswerer([this](CxAskKind, const QString& text) {
            m_asked << Asked{text, g_pBaseSQLConnection->HoldsTransactionOrLock()};
            return int(m_saving ? IDYES : IDNO);
        });
    }
    void cleanupTestCase() {
        m_shell.Close();
        SetMessageAnswerer({});
    }

    void noQuestionInsideTheSave_data() {
        QTest::addColumn<QString>("form");
        int forms = 0;
        for (const CxDocTemplate& t : CxDocTemplates::All()) {
            // Record forms only: a form of its own kind (the translations)
            // saves no record.
            if (t.document != &CxSQLDocument::staticMetaObject ||
                !t.view->inherits(&CxSQLEditForm::staticMetaObject))
                continue;
            const QString name = QString::fromLatin1(t.view->className());
            QTest::newRow(qPrintable(name)) << name;
            ++forms;
        }
        QVERIFY(forms >= 10);
    }

    void noQuestionInsideTheSave() {
        QFETCH(QString, form);
        const int heldBefore = CxQuestionsWhileHeld();
        m_asked.clear();
        CxFormView* view = CxDocManager::Instance()->OpenSQLEditForm(form, -1, EA_NEW);
        QVERIFY(view);
        auto* edit = dynamic_cast<CxSQLEditForm*>(view);
        QVERIFY(edit);
        // Tabs make their pages when first opened: each takes part in the save.
        for (CxTab* tab : view->findChildren<CxTab*>())
            for (int i = 0; i < tab->GetCount(); ++i)
                tab->CreateTabWindow(i);
        const bool card = form == QLatin1String("CDClients");
        if (card)
            FillClientCard(edit);
        else
            FillFields(edit);
        const bool saved = Save(edit);
        if (card) {
            QVERIFY2(saved, qPrintable(CTarvikApp::GetErrorMessages().join(u'\n')));
            QVERIFY(!m_asked.isEmpty());
        }
        // Saved, it is saved again as a stored record.
        if (saved)
            static_cast<void>(Save(edit));
        for (const Asked& asked : std::as_const(m_asked))
            QVERIFY2(!asked.held, qPrintable(asked.text));
        QCOMPARE(CxQuestionsWhileHeld(), heldBefore);
        m_shell.Frame().MDIArea()->closeAllSubWindows();
    }
};

QTEST_MAIN(TestSaveQuestions)
#include "test_save_questions.moc"
