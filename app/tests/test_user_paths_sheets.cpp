// The daily-sheet stencil as a user makes it, through the program's own main
// window: Услуги → Ведомости → «Сформировать трафарет для MS Excel» asks
// where to save it, offering a name with the service point last worked at
// and today's date; the stencil is written there, whole and the user's
// alone, opened with the desktop's program, and the message says where it
// is, also when no program opens it. A cancelled dialog writes nothing, a
// stencil that cannot be written is reported and nothing is opened. The
// loading wizard's chooser shows every .xml.
#include "app/tests/app_shell_fixture.h"
#include "app/tests/user_paths.h"
#include "diary/excel/excel_xml.h"
#include "diary/excel/stencil_layout.h"
#include "diary/excel/xml_stencil.h"
#include "diary/xml_load.h"
#include "framework/core/files/user_folders.h"
#include "framework/widgets/dialog.h"
#include "framework/widgets/forms/file_edit.h"
#include "framework/widgets/open_external.h"
#include "model/options/kelda_options.h"

#include <QFileDialog>
#include <QTemporaryDir>
#include <QToolButton>

#include <csignal>
#include <sys/resource.h>

using namespace UserPath;

namespace {
void Seed(SchemaTestDatabase& db) {
    db.Exec(QStringLiteral(
        "INSERT INTO dir (ROWID,nGroupID,bIsFolder,cString,nDirType,nType,bHidden,nSpecFlags) "
        "VALUES (11,0,0,'Пункт 1',1,1,0,0),(12,0,0,'Пункт \"Вокзал\"',1,1,0,0),"
        "(21,0,0,'Иванова',2,0,0,0),(101,0,0,'Шприц',3,65537,0,0)"));
}

QString Today() {
    return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

class TestUserPathsSheets : public UserPathTest {
    Q_OBJECT

public:
    TestUserPathsSheets() : UserPathTest(QStringLiteral("upsheets"), Seed, Windows::Closed) {}

private:
    // Runs the stencil command from the menu; the dialog gets `handle`.
    // Answers the name the dialog offered and its folder.
    bool MakeStencil(const std::function<void(QFileDialog*)>& handle, QString* offered = nullptr,
                     QString* folder = nullptr) {
        bool triggered = false;
        const int dialogs = WhileFileDialog(
            [&] {
                triggered =
                    TriggerMenu(Frame(), {QStringLiteral("Услуги"), QStringLiteral("Ведомости"),
                                          QStringLiteral("Сформировать трафарет для "
                                                         "MS Excel")});
            },
            [&](QFileDialog* dialog) {
                if (offered && FileDialogName(dialog))
                    *offered = FileDialogName(dialog)->text();
                if (folder)
                    *folder = dialog->directory().absolutePath();
                handle(dialog);
            });
        Settle();
        return triggered && dialogs == 1;
    }
    QString Path(const QString& name) { return m_files.filePath(name); }

    QTemporaryDir m_files;
    QStringList m_opened;
    bool m_program = true; // whether the desktop has a program for the file

private slots:
    void init() {
        m_opened.clear();
        m_program = true;
        // The file is whole when it is opened: the reader finds its header.
        SetExternalOpener([this](const QUrl& url) {
            if (!m_program)
                return false;
            CExcelXML sheet;
            if (sheet.Load(url.toLocalFile()) && StencilLayout::FindSignatureRow(sheet) > 0)
                m_opened << url.toLocalFile();
            return true;
        });
    }

    // Offered under the point last worked at and today's date; written,
    // opened and said where.
    void savedWhereChosenAndOpened() {
        COption_Diary::SetLastPlace(12);
        const QString path = Path(QStringLiteral("Ведомость Вокзал.xml"));
        QString offered, folder;
        Answers().Answer(QStringLiteral("OK"));
        QVERIFY(
            MakeStencil([&](QFileDialog* d) { TypeIntoFileDialog(d, path); }, &offered, &folder));
        // The quotes, which a file name on Windows cannot hold, become blanks.
        QCOMPARE(offered, QStringLiteral("Ведомость Пункт Вокзал %1.xml").arg(Today()));
        QCOMPARE(folder, QDir(CxUserFolders::Documents()).absolutePath());
        QCOMPARE(m_opened, QStringList{path});
        const QFileDevice::Permissions mode = QFile(path).permissions();
        QVERIFY(mode.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(!(mode & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                          QFileDevice::ReadOther | QFileDevice::WriteOther)));
        CExcelXML sheet;
        QVERIFY(sheet.Load(path));
        QVERIFY(StencilLayout::FindSignatureRow(sheet) > 0);
        const QStringList said = Answers().Take();
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].startsWith(QStringLiteral("Сформирован файл-трафарет")) &&
                     said[0].contains(path),
                 qPrintable(said[0]));

        // With no point remembered and two offered, the name holds the day.
        COption_Diary::SetLastPlace(-1);
        QVERIFY(MakeStencil([](QFileDialog* d) { d->reject(); }, &offered));
        QCOMPARE(offered, QStringLiteral("Ведомость %1.xml").arg(Today()));
    }

    // No program opens it: the message says where the file is, and how to
    // open it.
    void withoutProgramSaysWhere() {
        m_program = false;
        const QString path = Path(QStringLiteral("без программы.xml"));
        Answers().Answer(QStringLiteral("OK"));
        QVERIFY(MakeStencil([&](QFileDialog* d) { TypeIntoFileDialog(d, path); }));
        QVERIFY(QFile::exists(path));
        const QStringList said = Answers().Take();
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].contains(path) && said[0].contains(QStringLiteral("LibreOffice Calc")),
                 qPrintable(said[0]));
    }

    // A cancelled dialog writes and opens nothing and says nothing.
    void cancelWritesNothing() {
        const QStringList before = QDir(m_files.path()).entryList(QDir::Files);
        QVERIFY(MakeStencil([](QFileDialog* d) { d->reject(); }));
        QCOMPARE(QDir(m_files.path()).entryList(QDir::Files), before);
        QVERIFY(m_opened.isEmpty());
        QVERIFY(Answers().Take().isEmpty());
    }

    // The disk fills up while the stencil is written: the user is told why,
    // no part of a stencil is left, nothing says it was made or opens it.
    void writeFailureIsReported() {
        const QString path = Path(QStringLiteral("полный диск.xml"));
        rlimit saved{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        Answers().Answer(QStringLiteral("OK"));
        const bool made = MakeStencil([&](QFileDialog* d) {
            rlimit small = saved;
            small.rlim_cur = 4096;
            setrlimit(RLIMIT_FSIZE, &small);
            TypeIntoFileDialog(d, path);
        });
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(made);
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(QDir(m_files.path()).entryList({QStringLiteral("*полный*")}, QDir::Files),
                 QStringList());
        const QStringList said = Answers().Take();
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].startsWith(QStringLiteral("Не удалось записать файл трафарета")) &&
                     said[0].contains(path),
                 qPrintable(said[0]));
    }

    // The loading wizard's chooser shows every .xml, whatever its name, and
    // names «Все файлы» once.
    void loadDialogShowsEveryXml() {
        QStringList filters;
        QString selected;
        SetModalDriver([&](QDialog* dialog) {
            auto* wizard = qobject_cast<CXMLLoad*>(dialog);
            auto* chooser = wizard ? wizard->findChild<CxFileEdit*>() : nullptr;
            auto* browse = chooser ? chooser->findChild<QToolButton*>() : nullptr;
            if (!browse)
                return;
            WhileFileDialog([&] { QTest::mouseClick(browse, Qt::LeftButton); },
                            [&](QFileDialog* d) {
                                filters = d->nameFilters();
                                selected = d->selectedNameFilter();
                                d->reject();
                            });
        });
        QVERIFY(TriggerMenu(Frame(), {QStringLiteral("Услуги"), QStringLiteral("Ведомости"),
                                      QStringLiteral("Загрузить ведомости")}));
        SetModalDriver({});
        QCOMPARE(filters, (QStringList{QStringLiteral("Файлы отчетов (*.xml)"),
                                       QStringLiteral("Все файлы (*)")}));
        QCOMPARE(selected, filters.value(0));
    }
};

QTEST_MAIN(TestUserPathsSheets)
#include "test_user_paths_sheets.moc"
