// Where the files a user asks for go, through the program's own main window:
// «Выгрузка в dbf формате» and «Экспорт данных в формате CSV» ask for the
// folder first (at first a folder in the documents folder, then the one
// chosen last), write their files there as the user's alone, open the folder
// without making the window wait for the desktop
// and, when no file manager opens it, say where the files are; the restore
// wizard's «...» opens in the documents folder until a backup was made, then
// where the last backup went.
#include "app/tests/app_shell_fixture.h"
#include "app/tests/user_paths.h"
#include "framework/core/tarvik_app.h"
#include "framework/widgets/dialog.h"
#include "framework/widgets/forms/file_edit.h"
#include "framework/widgets/open_external.h"
#include "framework/widgets/wizard/wizard_dlg.h"
#include "framework/widgets/wizard/wizard_pane.h"
#include "tests/support/one_visit.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>

using namespace UserPath;

namespace {
bool OwnerOnly(const QString& path, QFileDevice::Permissions owner) {
    const QFileDevice::Permissions mode = QFile(path).permissions();
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    return mode.testFlags(owner) && !(mode & others);
}

// What one run of a wizard that asks for a file or folder showed.
struct WizardRun {
    QString offered;    // the path the chooser held when the wizard came
    QString browsedIn;  // the folder the file dialog of «...» opened in
    QString chosen;     // the path the chooser held after the file dialog
    QString summary;    // the page before the run
    QString log;        // the run's log
    bool ran = false;   // the run succeeded
    bool shown = false; // the wizard came up
};
} // namespace

class TestUserPathsFiles : public UserPathTest {
    Q_OBJECT

public:
    TestUserPathsFiles() : UserPathTest(QStringLiteral("upfiles"), SeedOneVisit, Windows::Closed) {
        // The documents folder of this run, named where the desktop names it.
        QDir().mkpath(m_home.filePath(QStringLiteral("config")));
        QDir().mkpath(Documents());
        QFile dirs(m_home.filePath(QStringLiteral("config/user-dirs.dirs")));
        if (dirs.open(QIODevice::WriteOnly))
            dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(Documents()) + "\"\n");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
    }
    ~TestUserPathsFiles() override { SetExternalOpener({}); }

private:
    QString Documents() const { return m_home.filePath(QStringLiteral("Документы")); }
    QString Path(const QString& name) const { return m_home.filePath(name); }

    // Runs the wizard of the menu item: «...» of its chooser is clicked and
    // `browse` gets the file dialog (which it takes or closes); then, unless
    // `runText` is empty, «Далее >» and the button that runs it.
    WizardRun RunWizard(const QStringList& item, const std::function<void(QFileDialog*)>& browse,
                        const QString& runText) {
        WizardRun run;
        SetModalDriver([&](QDialog* dialog) {
            auto* wizard = qobject_cast<CWizardDlg*>(dialog);
            auto* chooser = wizard ? wizard->findChild<CxFileEdit*>() : nullptr;
            if (!chooser)
                return;
            run.shown = true;
            run.offered = chooser->GetPath();
            if (browse) {
                WhileFileDialog(
                    [&] { QTest::mouseClick(chooser->findChild<QToolButton*>(), Qt::LeftButton); },
                    [&](QFileDialog* files) {
                        run.browsedIn = files->directory().absolutePath();
                        browse(files);
                    });
                Settle();
            }
            run.chosen = chooser->GetPath();
            if (runText.isEmpty() || !Press(wizard, QStringLiteral("Далее >")))
                return;
            if (auto* summary = wizard->GetProcessorPage()->findChild<QTextBrowser*>())
                run.summary = summary->toPlainText();
            if (!Press(wizard, runText))
                return;
            run.ran = wizard->Succeeded();
            run.log = wizard->GetProcessorPage()->GetLogText();
            Press(wizard, QStringLiteral("Готово"));
        });
        TriggerMenu(Frame(), item);
        SetModalDriver({});
        Settle();
        return run;
    }

    // Types the path into the wizard's chooser as a user does.
    static void TypePath(CxFileEdit* chooser, const QString& path) {
        QLineEdit* edit = chooser->findChild<QLineEdit*>();
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        TypeText(edit, path);
        Settle();
    }

    QTemporaryDir m_home;
    QList<QUrl> m_opened;
    bool m_fileManager = true; // whether the desktop opens folders

private slots:
    void init() {
        m_opened.clear();
        m_fileManager = true;
        SetExternalOpener([this](const QUrl& url) {
            m_opened << url;
            return m_fileManager;
        });
    }

    void exportAsksForItsFolder_data() {
        QTest::addColumn<QStringList>("item");
        QTest::addColumn<QString>("runText");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("file");
        QTest::newRow("accounting")
            << QStringList{QStringLiteral("Услуги"), QStringLiteral("Обмен данными"),
                           QStringLiteral("Выгрузка в dbf формате")}
            << QStringLiteral("Выгрузить") << QStringLiteral("1cOut")
            << QStringLiteral("Clients.csv");
        QTest::newRow("analytics")
            << QStringList{QStringLiteral("Файл"), QStringLiteral("Экспорт"),
                           QStringLiteral("Экспорт данных в формате CSV")}
            << QStringLiteral("Экспортировать") << QStringLiteral("Kelda2-CSV")
            << QStringLiteral("ClientData.csv");
    }
    // The first export offers a folder of its own in the documents folder;
    // «...» opens where it will be (the documents folder, as it is not made
    // yet) and the folder chosen there takes the files, the user's alone,
    // and opens. The next export offers that folder; a folder typed that is
    // not there is made the user's alone, and without a file manager the log
    // says where the files went.
    void exportAsksForItsFolder() {
        QFETCH(QStringList, item);
        QFETCH(QString, runText);
        QFETCH(QString, proposed);
        QFETCH(QString, file);
        const QString chosen = Path(QStringLiteral("Для совещания ") + proposed);
        QVERIFY(QDir().mkpath(chosen));

        WizardRun first = RunWizard(
            item, [&](QFileDialog* files) { TypeIntoFileDialog(files, chosen); }, runText);
        QVERIFY(first.shown);
        QCOMPARE(first.offered, QDir(Documents()).filePath(proposed));
        QCOMPARE(first.browsedIn, Documents());
        QCOMPARE(first.chosen, chosen);
        QVERIFY2(first.summary.contains(chosen), qPrintable(first.summary));
        QVERIFY2(first.ran, qPrintable(first.log));
        QVERIFY(OwnerOnly(QDir(chosen).filePath(file),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(chosen)});
        QVERIFY2(!first.log.contains(QStringLiteral("не найдена")), qPrintable(first.log));
        QVERIFY(!QFileInfo::exists(QDir(Documents()).filePath(proposed)));

        m_opened.clear();
        m_fileManager = false;
        const QString typed = Path(QStringLiteral("новая/") + proposed);
        QString offered;
        WizardRun second;
        SetModalDriver([&](QDialog* dialog) {
            auto* wizard = qobject_cast<CWizardDlg*>(dialog);
            auto* chooser = wizard ? wizard->findChild<CxFileEdit*>() : nullptr;
            if (!chooser)
                return;
            offered = chooser->GetPath();
            TypePath(chooser, typed);
            if (!Press(wizard, QStringLiteral("Далее >")) || !Press(wizard, runText))
                return;
            second.ran = wizard->Succeeded();
            second.log = wizard->GetProcessorPage()->GetLogText();
            Press(wizard, QStringLiteral("Готово"));
        });
        QVERIFY(TriggerMenu(Frame(), item));
        SetModalDriver({});
        QCOMPARE(offered, chosen);
        QVERIFY2(second.ran, qPrintable(second.log));
        QVERIFY(OwnerOnly(typed, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                     QFileDevice::ExeOwner));
        QVERIFY(OwnerOnly(Path(QStringLiteral("новая")), QFileDevice::ReadOwner |
                                                             QFileDevice::WriteOwner |
                                                             QFileDevice::ExeOwner));
        QVERIFY(QFileInfo::exists(QDir(typed).filePath(file)));
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(typed)});
        QVERIFY2(second.log.contains(QStringLiteral("Программа для просмотра папок не найдена")) &&
                     second.log.contains(typed),
                 qPrintable(second.log));

        // The folder typed is the one offered next.
        const WizardRun third = RunWizard(item, {}, QString());
        QCOMPARE(third.offered, typed);
    }

    // The end of an export does not wait for the desktop: its table of
    // programs, asked whether a file manager opens the folder, answers after
    // the wizard has shown the outcome, and the log then says where the files
    // went, the wizard still open and answering.
    void exportEndWaitsForNoDesktop() {
        QTemporaryDir bin;
        QFile query(bin.filePath(QStringLiteral("xdg-mime")));
        QVERIFY(query.open(QIODevice::WriteOnly));
        query.write("#!/bin/sh\nsleep 1\nexit 0\n");
        query.close();
        QVERIFY(query.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
        SetExternalOpener({});
        const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
        const QString folder = Path(QStringLiteral("без программы"));
        QString atEnd;
        QString later;
        bool done = false;
        SetModalDriver([&](QDialog* dialog) {
            auto* wizard = qobject_cast<CWizardDlg*>(dialog);
            auto* chooser = wizard ? wizard->findChild<CxFileEdit*>() : nullptr;
            if (!chooser)
                return;
            TypePath(chooser, folder);
            if (!Press(wizard, QStringLiteral("Далее >")) ||
                !Press(wizard, QStringLiteral("Экспортировать")))
                return;
            done = wizard->GetState() == CWizardDlg::State::Done && wizard->Succeeded();
            atEnd = wizard->GetProcessorPage()->GetLogText();
            QVERIFY(QTest::qWaitFor([&] {
                return wizard->GetProcessorPage()->GetLogText().contains(
                    QStringLiteral("не найдена"));
            }));
            later = wizard->GetProcessorPage()->GetLogText();
            Press(wizard, QStringLiteral("Готово"));
        });
        QVERIFY(TriggerMenu(Frame(), {QStringLiteral("Файл"), QStringLiteral("Экспорт"),
                                      QStringLiteral("Экспорт данных в формате CSV")}));
        SetModalDriver({});
        QVERIFY2(done, qPrintable(atEnd));
        QVERIFY2(!atEnd.contains(QStringLiteral("не найдена")), qPrintable(atEnd));
        QVERIFY2(later.contains(QStringLiteral("Программа для просмотра папок не найдена")) &&
                     later.contains(folder),
                 qPrintable(later));
    }

    // The restore wizard's «...» opens in the documents folder while no
    // backup was made, then in the folder the last backup went to, where
    // the backup is found.
    void restoreBrowsesWhereTheBackupWent() {
        const QStringList restore{QStringLiteral("Услуги"),
                                  QStringLiteral("Обслуживание базы данных"),
                                  QStringLiteral("Восстановление из резевной копии")};
        const WizardRun before = RunWizard(
            restore, [](QFileDialog* files) { files->reject(); }, QString());
        QVERIFY(before.shown);
        QCOMPARE(before.browsedIn, Documents());

        const QString backups = Path(QStringLiteral("Копии"));
        QVERIFY(QDir().mkpath(backups));
        const QString backup = QDir(backups).filePath(QStringLiteral("база.k2backup"));
        bool made = false;
        QString log;
        SetModalDriver([&](QDialog* dialog) {
            auto* wizard = qobject_cast<CWizardDlg*>(dialog);
            auto* chooser = wizard ? wizard->findChild<CxFileEdit*>() : nullptr;
            if (!chooser)
                return;
            TypePath(chooser, backup);
            if (!Press(wizard, QStringLiteral("Далее >")) ||
                !Press(wizard, QStringLiteral("Создать копию")))
                return;
            made = wizard->Succeeded();
            log = wizard->GetProcessorPage()->GetLogText();
            Press(wizard, QStringLiteral("Готово"));
        });
        QVERIFY(TriggerMenu(Frame(),
                            {QStringLiteral("Услуги"), QStringLiteral("Создать резервную копию")}));
        SetModalDriver({});
        QVERIFY2(made && QFileInfo::exists(backup), qPrintable(log));

        const WizardRun after = RunWizard(
            restore, [&](QFileDialog* files) { TypeIntoFileDialog(files, backup); }, QString());
        QCOMPARE(after.browsedIn, backups);
        QCOMPARE(after.chosen, backup);
    }
};

QTEST_MAIN(TestUserPathsFiles)
#include "test_user_paths_files.moc"
