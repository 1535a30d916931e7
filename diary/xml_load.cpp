/*
 * A two-page wizard that loads sheet files into new, unsaved daily report forms. The start page
 * takes a path and, with the batch box, treats it as a folder to scan. The processor then turns
 * that path into a file list, runs one job per file and opens the forms between jobs. `m_files`,
 * `m_next` and `m_read` carry the run from one step to the next: `MakeJob` fills the list and
 * starts the first read, each job fills the `FileRead` it shares with `m_read`, and `NextJob`
 * takes that result on the window's thread before handing back the next read.
 */
#include "xml_load.h"

#include "daily_report_form.h"
#include "diary/core/diary_verdict.h"
#include "diary/excel/sheet_import.h"
#include "framework/core/sql_connection.h"
#include "framework/widgets/forms/file_edit.h"
#include "framework/widgets/forms/html_static.h"
#include "framework/widgets/message_box.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
constexpr CxTr PageText("CXMLLoadStartPage::DoDataExchange");

// The name of the target folder as the page shows it.
QString FolderCaption(qint64 folder) {
    // A folder of 0 is shown as not chosen, without asking the database.
    if (folder == 0)
        return DiaryText("Папка не задана", "msgNotSelectedPath");
    // With no global connection, a failed query or no such report row, the caption falls back to
    // the error text.
    CxSQL* sql = g_pBaseSQLConnection.get();
    if (sql) {
        CxResult r = sql->Execute(
            QStringLiteral("SELECT cComment FROM dailyreport WHERE ROWID=%1").arg(folder));
        if (r.isValid() && r.FetchRow())
            return r.SFieldValue(0);
    }
    return PageText("Ошибка");
}

QLabel* WrappedLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}
} // namespace

CXMLLoad::CXMLLoad(qint64 folder, QWidget* parent) : CWizardDlg(parent), m_folder(folder) {}

QString CXMLLoad::GetWizardTitle() const {
    // The title is spelled so in the program's texts.
    return DiaryText("Загузка ведомостей", "CXMLLoad::GetWizardTitle");
}

void CXMLLoad::OnInitPages() {
    // The processor is not one of the registered pages; `StartPage()` later finds the start page
    // by scanning the wizard's pages.
    RegisterPage(new CXMLLoadStartPage(m_folder));
    SetProcessorPage(new CXMLLoadProcess(m_folder));
}

QList<CDDiary*> CXMLLoad::OpenedForms() const {
    // Null when the processor page is missing or of another type, which gives an empty list.
    auto* process = qobject_cast<CXMLLoadProcess*>(GetProcessorPage());
    return process ? process->OpenedForms() : QList<CDDiary*>();
}

CXMLLoadStartPage::CXMLLoadStartPage(qint64 folder, QWidget* parent)
    : CWizardPane(parent), m_intro(new CHTMLStatic(this)),
      m_batch(new QCheckBox(DiaryText("Пакетная загрузка", "CXMLLoadStartPage"), this)),
      m_path(new CxFileEdit(CxFileEdit::Mode::OpenFile, this)), m_folderName(new QLineEdit(this)) {
    m_intro->SetHTML(QStringLiteral("<h1>") + PageText("Загрузка ведомостей") +
                     QStringLiteral("</h1>\n\n") +
                     PageText("Этот помощник предназначен для загрузки ведомостей "
                              "сформированных в MS Excel и сохраненных в формате XML"));
    m_intro->SetTransparent(true);
    m_intro->DisableScroll(3);
    // The heading and two lines: the page's fields stand right under them.
    m_intro->setFixedHeight(90);
    // Every sheet saved in the format, whatever the name the user gave it;
    // the chooser adds «Все файлы» itself.
    m_path->SetFilter(PageText("Файлы отчетов") + QStringLiteral(" (*.xml)|*.xml||"));
    m_path->setObjectName(QStringLiteral("path"));
    m_batch->setObjectName(QStringLiteral("batch"));
    m_folderName->setObjectName(QStringLiteral("folder"));
    // The folder is fixed by where the wizard was opened from, so the field only shows it.
    m_folderName->setReadOnly(true);
    m_folderName->setText(FolderCaption(folder));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_intro);
    layout->addWidget(m_batch);
    layout->addWidget(WrappedLabel(
        DiaryText("Для продолжения выберите файл импорта и нажмите далее:", "CXMLLoadStartPage"),
        this));
    layout->addWidget(m_path);
    layout->addWidget(WrappedLabel(
        DiaryText("Для каждого файла будет создан документ и открыт на редактирование. "
                  "Поэтому не рекомендуется одновременный импорт большого числа документов.",
                  "CXMLLoadStartPage"),
        this));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(DiaryText("Загрузка в папку:", "CXMLLoadStartPage"), this));
    folderRow->addWidget(m_folderName, 1);
    layout->addLayout(folderRow);
    layout->addWidget(WrappedLabel(
        DiaryText("Для выбора папки, войдите в журнал «Визиты клиентов» и внутри нужной папки, "
                  "нажмите правую кнопку мышки.",
                  "CXMLLoadStartPage"),
        this));
    layout->addStretch(1);

    // Each change of the box or the path rechecks the page, so the buttons follow what the path
    // now names.
    connect(m_batch, &QCheckBox::toggled, this, &CXMLLoadStartPage::BatchToggled);
    connect(m_path, &CxFileEdit::pathChanged, this, &CXMLLoadStartPage::PathChanged);
}

QString CXMLLoadStartPage::GetPaneTitle() const {
    return DiaryText("Начало", "CXMLLoadStartPage::GetPaneTitle");
}

void CXMLLoadStartPage::BatchToggled(bool batch) {
    // The typed path is kept; only the chooser's mode and the meaning `IsValid` gives the path
    // change.
    m_path->SetMode(batch ? CxFileEdit::Mode::Folder : CxFileEdit::Mode::OpenFile);
    UpdateButtons();
}

void CXMLLoadStartPage::PathChanged(const QString& path) {
    // Each edit is stored as the wizard variable "filename".
    SetVar(QStringLiteral("filename"), path);
    UpdateButtons();
}

QString CXMLLoadStartPage::SearchPattern() const {
    const QString path = m_path->GetPath().trimmed();
    if (!m_batch->isChecked())
        return path;
    return QDir(path).filePath(QStringLiteral("*.xml"));
}

// Valid is an existing file or, in batch mode, an existing folder with at least one matching file;
// an empty or blank path never is.
bool CXMLLoadStartPage::IsValid() const {
    const QString path = m_path->GetPath().trimmed();
    if (path.isEmpty())
        return false;
    if (m_batch->isChecked())
        return QFileInfo(path).isDir() && !CSheetImport::FindFiles(SearchPattern()).isEmpty();
    return QFileInfo(path).isFile();
}

CXMLLoadProcess::CXMLLoadProcess(qint64 folder, QWidget* parent)
    : CWizardPaneProcessor(parent), m_folder(folder) {
    SetSummary(DiaryText("Нажмите «Выполнить», чтобы загрузить ведомости. Каждая ведомость "
                         "откроется в новом документе; документ сохраняется только кнопкой "
                         "«OK» в нем.",
                         "CXMLLoadProcess"));
}

QString CXMLLoadProcess::GetPaneTitle() const {
    return DiaryText("Загрузка", "CXMLLoadProcess");
}

QList<CDDiary*> CXMLLoadProcess::OpenedForms() const {
    QList<CDDiary*> forms;
    for (const QPointer<CDDiary>& form : m_forms)
        forms << form.data();
    return forms;
}

// What the read of one file hands the window once its job has ended.
struct CXMLLoadProcess::FileRead {
    // `drafts` are the file's reports in order. Each ask names a draft by index, and `NextJob`
    // expects the asks sorted by that index. `stopped` is set by the job.
    QList<CDailyReportDraft> drafts;
    QList<CSheetImport::EmptySheetAsk> asks;
    bool stopped = false;
};

CXMLLoadProcess::~CXMLLoadProcess() = default;

CXMLLoadStartPage* CXMLLoadProcess::StartPage() const {
    // The first `CXMLLoadStartPage` among the wizard's pages; null without a parent wizard.
    if (CWizardDlg* wizard = GetParent())
        for (CWizardPane* page : wizard->Pages())
            if (auto* start = qobject_cast<CXMLLoadStartPage*>(page))
                return start;
    return nullptr;
}

bool CXMLLoadProcess::Process() {
    return StartPage() != nullptr;
}

CxJobRun::Work CXMLLoadProcess::MakeJob() {
    CXMLLoadStartPage* start = StartPage();
    if (!start)
        return {};
    // The list is rebuilt on every run and the cursor reset, so a rerun starts again from the
    // first file.
    m_files = CSheetImport::FindFiles(start->SearchPattern());
    m_next = 0;
    if (m_files.isEmpty())
        return {};
    return ReadNext();
}

CxJobRun::Work CXMLLoadProcess::ReadNext() {
    // A fresh result each time: the job fills it off the window's thread, and `NextJob` takes it
    // from `m_read` once the job ends.
    auto read = std::make_shared<FileRead>();
    m_read = read;
    const QString path = m_files.at(m_next);
    // Only the first read carries the file count. With 3 files it alone begins the bar at 3 ×
    // `kStepsPerFile`, and the later reads just advance it.
    const int files = m_next == 0 ? int(m_files.size()) : 0;
    ++m_next;
    // What the job needs of the program's settings, taken here.
    const CSheetFileLimits limits = CSheetFileLimits::FromApplication();
    return [read, path, files, limits, folder = m_folder](CxSQL* sql, CvProgress* progress,
                                                          CxJobLog* log, QString*) {
        // A stop pressed on seeing the forms of the last file: this one is
        // not begun.
        if (progress->IsCancelled()) {
            read->stopped = true;
            // Returning true keeps the job from counting as failed; `NextJob` sees `stopped` and
            // ends the run as stopped.
            return true;
        }
        // The bar covers every file: the first read sets it out.
        if (files > 0)
            progress->BeginProgress(SheetImportText("Загрузка ведомостей"),
                                    files * CSheetImport::kStepsPerFile);
        CSheetImport import(sql, folder, limits);
        QString error;
        // A failure is in the log already.
        return import.ReadDrafts(path, log, progress, &read->drafts, &read->asks, &read->stopped,
                                 &error);
    };
}

CxJobRun::Work CXMLLoadProcess::NextJob(bool* ok, QString* error) {
    static_cast<void>(error);
    // Taking the result leaves `m_read` empty, so a second call for the same job ends the run
    // instead of opening the forms twice.
    const std::shared_ptr<FileRead> read = std::exchange(m_read, {});
    if (!read)
        return {};
    // Nothing runs now: the user is asked about sheets without client rows,
    // and each report of the file opens in its form.
    qsizetype ask = 0;
    // The asks are walked with their own cursor beside the drafts. With drafts 0–2 and one ask for
    // draft 1, draft 0 opens at once and draft 1 waits on the question. A No skips that draft with
    // its refusal as a warning.
    for (qsizetype i = 0; i < read->drafts.size(); ++i) {
        if (ask < read->asks.size() && read->asks.at(ask).draft == i) {
            const CSheetImport::EmptySheetAsk& question = read->asks.at(ask++);
            if (Yes_NO_(question.question) != IDYES) {
                AddWarning(question.refusal, 1);
                continue;
            }
        }
        CDDiary* form = CDDiary::OpenDraft(read->drafts.at(i));
        // A failed open is still appended, as null, to keep `m_forms` in file order.
        m_forms << form;
        if (form)
            AddInfoMessage(SheetImportText("Создан документ"));
        else
            AddWarning(SheetImportText("Документ не удалось открыть"), 0);
    }
    // A run stopped before its last file is told as stopped, not as done.
    CWizardDlg* wizard = GetParent();
    // A cancel counts only while files remain (`m_next` is already past the file just read); a
    // cancel after the last file still ends as done.
    if (read->stopped || (wizard && wizard->IsCancelled() && m_next < m_files.size()))
        *ok = false;
    // This ends on a failed or stopped read, since `*ok` also comes in from the finished job, or
    // when no file is left.
    if (!*ok || m_next >= m_files.size())
        return {};
    return ReadNext();
}
