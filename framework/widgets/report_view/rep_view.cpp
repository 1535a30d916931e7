#include "rep_view.h"

#include "framework/core/documents/doc_template.h"
#include "framework/core/files/user_folders.h"
#include "framework/core/report/rep_long_page.h"
#include "framework/core/report/rep_run.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "framework/widgets/cmd_target.h"
#include "framework/widgets/documents/doc_manager.h"
#include "framework/widgets/export/excel_export.h"
#include "framework/widgets/export/xlsx_export.h"
#include "framework/widgets/message_box.h"
#include "framework/widgets/open_external.h"
#include "framework/widgets/page_setup.h"
#include "rep_print.h"
#include "rep_sheets.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryFile>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace {
constexpr CxTr Tr;
// A long step caption is shown cut to a few lines.
constexpr int kProgressDetailChars = 300;

QString FileError(const QString& path, const QString& why) {
    return Tr("Не удалось записать файл {file}: {error}", "CRepDoc::SaveHTML")
        .replace(QLatin1String("{file}"), path)
        .replace(QLatin1String("{error}"), why);
}

// The temporary PDF the sheets go to for the printer or the preview; null,
// the failure told the user, when none can be made.
std::shared_ptr<QTemporaryFile> PrintFile(QWidget* parent) {
    auto file = std::make_shared<QTemporaryFile>(
        CRepPane::TemporaryFileTemplate(QStringLiteral("print"), QStringLiteral("pdf")));
    if (!file->open()) {
        CxMessage(parent, CxMessageIcon::Error,
                  FileError(file->fileTemplate(), file->errorString()));
        return nullptr;
    }
    file->close();
    return file;
}

// The sheets set up for the printer's paper; a printer that has no such
// paper keeps its own, in the orientation chosen.
void SetSheets(QPrinter& printer, const QPageLayout& sheets) {
    if (!printer.setPageLayout(sheets))
        printer.setPageOrientation(sheets.orientation());
}

// The pane of the parameters: they take the height there is, as far down
// as the least each needs (a caption that would wrap is not given the lines
// it would like), and scroll when even that is more than the window has.
class CParamsPane : public QScrollArea {
public:
    explicit CParamsPane(QWidget* parent) : QScrollArea(parent) {
        setObjectName(QStringLiteral("repParams"));
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->installEventFilter(this);
    }
    void SetContent(QWidget* content) {
        setWidget(content);
        content->installEventFilter(this);
        Fit();
    }
    // As wide as the parameters need, with room for the scroll bar; of
    // the height of a few lines.
    QSize minimumSizeHint() const override {
        const int width = widget() ? widget()->minimumSizeHint().width() : 0;
        return {width + verticalScrollBar()->sizeHint().width() + 2 * frameWidth(),
                kLeastLines * fontMetrics().height()};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((watched == viewport() && event->type() == QEvent::Resize) ||
            (watched == widget() && event->type() == QEvent::LayoutRequest))
            Fit();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    static constexpr int kLeastLines = 4;
    void Fit() {
        if (QWidget* content = widget())
            content->resize(viewport()->width(),
                            std::max(viewport()->height(), content->minimumSizeHint().height()));
    }
};
} // namespace

CRepView::CRepView(QWidget* parent)
    : CxFormView(parent), m_splitter(new QSplitter(Qt::Horizontal, this)),
      m_paramsPanel(new QWidget(m_splitter)), m_params(new QVBoxLayout),
      m_build(new QPushButton(m_paramsPanel)), m_newWindow(new QPushButton(m_paramsPanel)),
      m_html(nullptr), m_tools(nullptr), m_progressPanel(nullptr), m_progressCaption(nullptr),
      m_progressDetail(nullptr), m_progressBar(nullptr), m_cancelBuild(nullptr) {
    m_splitter->setObjectName(QStringLiteral("repSplitter"));
    m_splitter->setChildrenCollapsible(false);
    auto* panel = new QVBoxLayout(m_paramsPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    m_params->setContentsMargins(0, 0, 0, 0);
    // On a low screen (a laptop's 768 lines) the parameters scroll, and
    // «Формировать» and «Новое окно» stay whole in view below them.
    auto* scroll = new CParamsPane(m_paramsPanel);
    auto* params = new QWidget(scroll);
    params->setLayout(m_params);
    scroll->SetContent(params);
    panel->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_build->setObjectName(QStringLiteral("build"));
    m_build->setText(Tr("Формировать", "CRepView::Build"));
    m_build->setDefault(true);
    m_newWindow->setObjectName(QStringLiteral("newWindow"));
    m_newWindow->setText(Tr("Новое окно", "CRepView::NewWindow"));
    m_newWindow->setToolTip(
        Tr("Открыть второе окно этого отчета с теми же параметрами и копией результата",
           "CRepView::NewWindow"));
    buttons->addWidget(m_build);
    buttons->addWidget(m_newWindow);
    panel->addLayout(buttons);
    RegisterControl(IDC_BUILD, m_build);
    RegisterControl(IDC_NEW_WINDOW, m_newWindow);

    auto* result = new QWidget(m_splitter);
    auto* resultLayout = new QVBoxLayout(result);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    resultLayout->setSpacing(2);
    m_tools = new QWidget(result);
    auto* tools = new QHBoxLayout(m_tools);
    tools->setContentsMargins(0, 0, 0, 0);
    const auto tool = [&](const char* name, const QString& text, const QString& tip,
                          void (CRepView::*slot)()) {
        auto* b = new QToolButton(m_tools);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, slot);
        tools->addWidget(b);
    };
    tool("saveHtml", Tr("Сохранить", "CRepView::SaveAs"),
         Tr("Сохранить отчет в файл HTML", "CRepView::SaveAs"), &CRepView::OnSaveAs);
    tool("print", Tr("Печать", "CRepView::Print"), Tr("Напечатать отчет", "CRepView::Print"),
         &CRepView::OnPrint);
    tool("preview", Tr("Просмотр", "CRepView::PrintPreview"),
         Tr("Просмотр перед печатью", "CRepView::PrintPreview"), &CRepView::OnPrintPreview);
    tool("pdf", Tr("PDF", "CRepView::ExportPDF"),
         Tr("Сохранить отчет в файл PDF", "CRepView::ExportPDF"), &CRepView::OnExportPDF);
    tools->addStretch(1);
    resultLayout->addWidget(m_tools);
    // The build's progress lies over the top of the page: a page pane made
    // smaller or larger redraws the whole page in the engine, on the window's
    // thread, as the build starts and again as it ends.
    auto* pageArea = new QWidget(result);
    auto* page = new QGridLayout(pageArea);
    page->setContentsMargins(0, 0, 0, 0);
    m_html = new CRepPane(pageArea);
    m_html->setObjectName(QStringLiteral("reportHtml"));
    page->addWidget(m_html, 0, 0);
    MakeProgressPanel(pageArea);
    page->addWidget(m_progressPanel, 0, 0, Qt::AlignTop);
    resultLayout->addWidget(pageArea, 1);

    m_splitter->addWidget(m_paramsPanel);
    m_splitter->addWidget(result);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // Wide enough for the longest choice of the parameters (the new-client
    // algorithm, a preset's title) to be read whole.
    m_splitter->setSizes({400, 680});
    Body()->addWidget(m_splitter, 1);

    connect(m_build, &QPushButton::clicked, this, [this] { StartBuild(); });
    connect(m_newWindow, &QPushButton::clicked, this, [this] { OnCloneReport(); });
    connect(m_html, &CRepPane::linkClicked, this, &CRepView::OnLinkClicked);
    // The page is written and loaded in the background: what went wrong
    // comes afterwards.
    connect(m_html, &CRepPane::pageFailed, this,
            [this](const QString& error) { CxMessage(this, CxMessageIcon::Error, error); });
}

CRepView::~CRepView() {
    AbandonBuild();
    if (CRepDoc* doc = GetRepDoc(); doc && doc->GetView() == this)
        doc->SetView(nullptr);
}

void CRepView::MakeProgressPanel(QWidget* parent) {
    m_progressPanel = new QWidget(parent);
    m_progressPanel->setObjectName(QStringLiteral("buildProgress"));
    // It covers the page it lies over.
    m_progressPanel->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(m_progressPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_progressCaption = new QLabel(m_progressPanel);
    m_progressCaption->setObjectName(QStringLiteral("caption"));
    m_progressCaption->setWordWrap(true);
    QFont bold = m_progressCaption->font();
    bold.setBold(true);
    m_progressCaption->setFont(bold);
    m_progressDetail = new QLabel(m_progressPanel);
    m_progressDetail->setObjectName(QStringLiteral("detail"));
    m_progressDetail->setTextFormat(Qt::PlainText);
    m_progressDetail->setWordWrap(true);
    auto* line = new QHBoxLayout;
    m_progressBar = new QProgressBar(m_progressPanel);
    m_progressBar->setObjectName(QStringLiteral("bar"));
    m_progressBar->setTextVisible(false);
    m_cancelBuild = new QPushButton(Tr("Прервать", "CRepProgressDlg::Cancel"), m_progressPanel);
    m_cancelBuild->setObjectName(QStringLiteral("cancelBuild"));
    line->addWidget(m_progressBar, 1);
    line->addWidget(m_cancelBuild);
    layout->addWidget(m_progressCaption);
    layout->addWidget(m_progressDetail);
    layout->addLayout(line);
    m_progressPanel->hide();
    connect(m_cancelBuild, &QPushButton::clicked, this, &CRepView::CancelBuild);
}

CRepDoc* CRepView::GetRepDoc() const {
    return qobject_cast<CRepDoc*>(GetDocument());
}

bool CRepView::OnInitialUpdate() {
    CRepDoc* doc = GetRepDoc();
    if (!doc)
        return false;
    doc->SetView(this);
    const QString title = doc->GetReportTitle();
    setWindowTitle(title);
    if (doc->GetTitle().isEmpty())
        doc->SetTitle(title);
    if (!CxFormView::OnInitialUpdate())
        return false;
    if (!doc->GetHTML().isEmpty())
        ShowReport();
    return true;
}

bool CRepView::StartBuild() {
    CRepDoc* doc = GetRepDoc();
    if (!doc || IsBuilding())
        return false;
    if (!OnParamsReady()) {
        m_buildWaits = true;
        m_progressCaption->setText(
            Tr("Отчет начнет формироваться, когда будут прочитаны его параметры",
               "CRepView::ParamsWait"));
        m_progressDetail->clear();
        m_progressBar->setRange(0, 0);
        ShowBuilding(true);
        return true;
    }
    if (!OnPreBuild())
        return false;
    m_run = std::make_unique<CRepRun>(doc);
    CRepRun* run = m_run.get();
    connect(run, &CRepRun::progressBegun, this, [this](const QString& title, int count) {
        m_progressCaption->setText(title);
        m_progressBar->setRange(0, count > 0 ? count : 0);
        m_progressBar->setValue(0);
    });
    connect(run, &CRepRun::progressRange, this, [this](int count, const QString& caption) {
        if (!caption.isEmpty() && !(m_run && m_run->IsCancelled()))
            m_progressCaption->setText(caption);
        m_progressBar->setRange(0, count > 0 ? count : 0);
        m_progressBar->setValue(0);
    });
    connect(run, &CRepRun::progressStep, this, [this](const QString& text, int steps) {
        if (!text.isEmpty())
            m_progressDetail->setText(text.simplified().left(kProgressDetailChars));
        if (steps > 0 && m_progressBar->maximum() > 0)
            m_progressBar->setValue(qMin(m_progressBar->maximum(), m_progressBar->value() + steps));
    });
    connect(run, &CRepRun::finished, this, &CRepView::OnBuildFinished);
    m_progressCaption->setText(doc->GetReportTitle());
    m_progressDetail->clear();
    m_progressBar->setRange(0, 0);
    ShowBuilding(true);
    run->Start();
    return true;
}

bool CRepView::ParamsRead(bool ok, const QString& error) {
    if (!m_buildWaits)
        return false;
    m_buildWaits = false;
    ShowBuilding(false);
    if (!ok)
        CxMessage(this, CxMessageIcon::Error, error);
    if (!ok || !StartBuild())
        emit buildEnded(false);
    return true;
}

void CRepView::CancelBuild() {
    if (m_buildWaits) {
        m_buildWaits = false;
        ShowBuilding(false);
        emit buildEnded(false);
        return;
    }
    if (!m_run || m_run->IsCancelled())
        return;
    m_run->Cancel();
    m_cancelBuild->setEnabled(false);
    m_cancelBuild->setText(Tr("Прерывается...", "CRepProgressDlg::Cancel"));
    m_progressCaption->setText(Tr("Формирование отчета прерывается, дождитесь окончания "
                                  "текущего шага",
                                  "CRepProgressDlg::Cancel"));
}

void CRepView::AbandonBuild() {
    if (!m_run)
        return;
    // Stopped on the server at once; a run that has not ended within a
    // moment ends without the window.
    m_run.release()->Abandon();
    emit buildEnded(false);
}

void CRepView::closeEvent(QCloseEvent* event) {
    // A workbook being written asks first; the build is given up once the
    // window goes.
    CxFormView::closeEvent(event);
    if (!event->isAccepted())
        return;
    AbandonBuild();
    ShowBuilding(false);
}

void CRepView::ShowBuilding(bool building) {
    m_cancelBuild->setEnabled(true);
    m_cancelBuild->setText(Tr("Прервать", "CRepProgressDlg::Cancel"));
    // The parameters with «Формировать» and «Новое окно»: the build has
    // taken them, and a choice made meanwhile (a preset ticked, a date
    // typed) would show beside figures that were not built from it. A
    // control a report keeps off stays off.
    m_paramsPanel->setEnabled(!building);
    m_tools->setEnabled(!building);
    // Last: the user may press «Прервать» as soon as it shows.
    m_progressPanel->setVisible(building);
}

void CRepView::OnBuildFinished(bool built, const QString& error) {
    // The end of an abandoned build may still have been on its way.
    if (!m_run || sender() != m_run.get())
        return;
    CRepDoc* doc = GetRepDoc();
    // The run's thread has ended once it said so; the run goes after this
    // call, which its signal is delivering.
    m_run->Wait();
    m_run.release()->deleteLater();
    ShowBuilding(false);
    const bool shown = built && doc && ShowBuilt(doc);
    if (!built) {
        CxMessage(this, CxMessageIcon::Error, error);
        ShowReport();
    }
    OnBuildEnded(shown);
    emit buildEnded(shown);
}

bool CRepView::ShowBuilt(CRepDoc* doc) {
    if (doc->BuildStopped()) {
        // The figures on the screen are the last build's, which the user
        // keeps; the status line says the new one was not made.
        SayInStatusLine(
            m_shown.isEmpty()
                ? Tr("Формирование отчета прервано пользователем", "msgReportCancelled")
                : Tr("Формирование отчета прервано пользователем; показан прежний отчет",
                     "CRepView::Stopped"));
        return false;
    }
    if (!doc->GetCheckText().isEmpty())
        CxMessage(this, CxMessageIcon::Warning, doc->GetCheckText(), doc->GetCheckTitle());
    // A refused build kept the page: shown again, it would lose its place.
    if (m_shown.isEmpty() || doc->GetHTML() != m_shown) {
        ShowReport();
        m_exportName = OnGetExportFileName();
    }
    return true;
}

void CRepView::SayInStatusLine(const QString& text) {
    auto* frame = qobject_cast<QMainWindow*>(window());
    if (QStatusBar* line =
            frame ? frame->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr)
        line->showMessage(text, kStatusLineShown);
}

CRepView* CRepView::OnCloneReport() {
    CRepDoc* doc = GetRepDoc();
    if (!doc || IsBuilding())
        return nullptr;
    // The new window reads the choices from the saved state.
    StoreState();
    const QString name = QString::fromLatin1(doc->metaObject()->className());
    auto* clone = qobject_cast<CRepView*>(CxDocManager::Instance()->OpenNewDocument(name));
    if (!clone)
        return nullptr;
    clone->OnCloned(this);
    if (CRepDoc* copy = clone->GetRepDoc()) {
        copy->RestorePage(doc->CopyPage());
        clone->m_shown = copy->GetHTML();
        clone->m_exportName = m_exportName;
        clone->m_html->ShowPage(clone->m_shown, m_html->ScrollPosition());
    }
    return clone;
}

void CRepView::ShowReport() {
    CRepDoc* doc = GetRepDoc();
    m_shown = doc ? doc->GetHTML() : QString();
    m_html->ShowPage(m_shown);
}

void CRepView::OnLinkClicked(const QUrl& url) {
    if (url.scheme().isEmpty() && url.path().isEmpty() && !url.fragment().isEmpty()) {
        return; // the pane scrolls to the page's own anchors
    }
    // The document is the build's until it ends.
    if (IsBuilding())
        return;
    CRepDoc* doc = GetRepDoc();
    if (doc && doc->OnProcessURL(CxLinkAddress(url))) {
        // A link may rewrite the page (a pivot opens a row): show it where
        // the reader was.
        if (doc->GetHTML() != m_shown) {
            m_shown = doc->GetHTML();
            m_html->ShowPage(m_shown, m_html->ScrollPosition());
        }
        return;
    }
    static const QStringList external = {QStringLiteral("http"), QStringLiteral("https"),
                                         QStringLiteral("mailto"), QStringLiteral("file")};
    if (external.contains(url.scheme().toLower()))
        CxOpenExternal(url);
}

bool CRepView::IsOwnCommand(unsigned id) {
    switch (id) {
    case ID_FILE_SAVE_AS:
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_PREVIEW:
    case kIdToExcel:
    case kIdFileToExcel:
        return true;
    default:
        return false;
    }
}

int CRepView::OnProcessURL(const QString& address) {
    static const QLatin1String prefix("command:");
    CRepDoc* doc = GetRepDoc();
    if (!doc || IsBuilding() || !address.startsWith(prefix))
        return 0;
    bool ok = false;
    const unsigned id = address.mid(prefix.size()).toUInt(&ok);
    if (!ok || !doc->ProcessRepViewCommand(id, 1))
        return 0;
    return ProcessCommand(id) ? 1 : 0;
}

bool CRepView::SaveReport(const QString& path, QString* error) {
    CRepDoc* doc = GetRepDoc();
    return doc && doc->SaveHTML(path, error);
}

bool CRepView::ExportPDF(const QString& path, CRepPane::Done done) {
    CRepSheets::Ask ask;
    ask.sheets = CxPageSetup::Layout();
    ask.pdf = path;
    return CRepSheets::Start(
        this, m_html, std::move(ask),
        [path, done = std::move(done)](bool ok, const QPageLayout&, const QString& why) {
            // A stop says nothing.
            done(ok, ok || why.isEmpty() ? QString() : FileError(path, why));
        });
}

namespace {
// The settings of the folders where saved pages and PDFs went last.
constexpr char kFolderSection[] = "Reports";
constexpr char kPageFolderEntry[] = "SaveFolder";
constexpr char kPdfFolderEntry[] = "PdfFolder";

// Writes the page to `path` and tells `done` how it went, now or later.
using PageWrite = std::function<void(const QString& path, CRepPane::Done done)>;

// Asks where the page goes in one format, under the report's name in the
// folder where that kind of file went last (the first time, where the other
// kind went), and writes it there; a failure is shown, a cancel does nothing.
void WriteToChosenFile(QWidget* parent, const QString& caption, const QString& name,
                       const QString& extension, const QString& filter, const char* folderEntry,
                       const PageWrite& write) {
    const QString section = QLatin1String(kFolderSection);
    const QString entry = QLatin1String(folderEntry);
    const QString nearEntry =
        QLatin1String(folderEntry == kPageFolderEntry ? kPdfFolderEntry : kPageFolderEntry);
    const QString offered =
        QDir(CxUserFolders::Last(section, entry, nearEntry)).filePath(name + u'.' + extension);
    const QString path = QFileDialog::getSaveFileName(parent, caption, offered, filter);
    if (path.isEmpty())
        return;
    const QPointer<QWidget> window(parent);
    write(path, [window, section, entry, path](bool ok, const QString& error) {
        if (ok)
            CxUserFolders::Remember(section, entry, QFileInfo(path).absolutePath());
        else if (!error.isEmpty())
            CxMessage(window, CxMessageIcon::Error, error);
    });
}
} // namespace

QString CRepView::OnGetExportFileName() {
    return windowTitle();
}

QString CRepView::ExportFileName() {
    const QString name =
        CxUserFolders::FileNamePart(m_exportName.isEmpty() ? OnGetExportFileName() : m_exportName);
    return name.isEmpty() ? Tr("Отчет", "CRepView::SaveAs") : name;
}

void CRepView::OnSaveAs() {
    WriteToChosenFile(this, Tr("Сохранить отчет", "CRepView::SaveAs"), ExportFileName(),
                      QStringLiteral("html"),
                      Tr("Страницы HTML (*.html *.htm)", "CRepView::SaveAs"), kPageFolderEntry,
                      [this](const QString& path, const CRepPane::Done& done) {
                          QString error;
                          const bool saved = SaveReport(path, &error);
                          done(saved, error);
                      });
}

bool CRepView::HasPage() {
    if (!m_shown.isEmpty())
        return true;
    CxMessage(this, CxMessageIcon::Information,
              Tr("Отчет еще не сформирован: нажмите «Формировать».", "CRepView::NoPage"));
    return false;
}

bool CRepView::RefusedForSheets() {
    // One preparation of sheets at a time: the one under way comes forward.
    if (CRepSheets* running = CRepSheets::Running(this)) {
        if (running->Progress()->isVisible())
            running->Progress()->raise();
        return true;
    }
    QString why;
    if (!m_html->TooLongForSheets(&why))
        return false;
    CxMessage(this, CxMessageIcon::Information, why);
    return true;
}

void CRepView::OnExportPDF() {
    if (!HasPage() || RefusedForSheets())
        return;
    WriteToChosenFile(
        this, Tr("Сохранить отчет в PDF", "CRepView::ExportPDF"), ExportFileName(),
        QStringLiteral("pdf"), Tr("Документы PDF (*.pdf)", "CRepView::ExportPDF"), kPdfFolderEntry,
        [this](const QString& path, const CRepPane::Done& done) { ExportPDF(path, done); });
}

bool CRepView::HasTables() const {
    const CRepDoc* doc = GetRepDoc();
    return !m_shown.isEmpty() && !(doc && doc->IsErrorPage());
}

void CRepView::ExportToExcel() {
    if (!HasTables()) {
        // An error page holds no report: a workbook of it would only copy
        // the message.
        if (!m_shown.isEmpty())
            CxMessage(
                this, CxMessageIcon::Information,
                Tr("На странице нет отчета, передавать в MS Excel нечего.", "CRepView::ToExcel"));
        return;
    }
    // The page as its HTML says, not as the pane lays it out; read on a
    // thread of its own, since a long report's page takes a while.
    const QString name = windowTitle().isEmpty() ? ExportFileName() : windowTitle();
    if (auto file = GetRepDoc()->PageFile()) {
        // A page too long to hold is read from its file; the write holds it
        // until the end.
        CxExportToExcel(
            this, name, nullptr,
            [file, name](CxSQL*, const QString& path, CvProgress* progress, QString* error) {
                return WriteHtmlFileXlsx(file->Path(), name, path, progress, error);
            });
        return;
    }
    CxExportToExcel(
        this, name, nullptr,
        [html = m_shown, name](CxSQL*, const QString& path, CvProgress* progress, QString* error) {
            return WriteHtmlXlsx(html, name, path, progress, error);
        });
}

void CRepView::OnPrint() {
    if (!HasPage() || RefusedForSheets())
        return;
    CRepSheets::Ask ask;
    ask.sheets = CxPageSetup::Layout();
    CRepSheets::Start(this, m_html, std::move(ask),
                      [this](bool ok, const QPageLayout& sheets, const QString&) {
                          if (ok)
                              PrintOn(sheets);
                      });
}

void CRepView::PrintOn(const QPageLayout& sheets) {
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(windowTitle());
    SetSheets(*printer, sheets);
    QPrintDialog dialog(printer.get(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const auto file = PrintFile(this);
    if (!file)
        return;
    CRepSheets::Ask ask;
    ask.sheets = printer->pageLayout();
    ask.chooseOrientation = false;
    ask.pdf = file->fileName();
    CRepSheets::Start(this, m_html, std::move(ask),
                      [this, printer, file](bool ok, const QPageLayout&, const QString& made) {
                          QString error = made;
                          if ((!ok || !PrintPdfPages(file->fileName(), printer.get(), &error)) &&
                              !error.isEmpty())
                              CxMessage(this, CxMessageIcon::Error, error);
                      });
}

void CRepView::OnPrintPreview() {
    if (!HasPage() || RefusedForSheets())
        return;
    const auto file = PrintFile(this);
    if (!file)
        return;
    CRepSheets::Ask ask;
    ask.sheets = CxPageSetup::Layout();
    ask.forPaper = [](const QPageLayout& chosen) {
        QPrinter printer(QPrinter::HighResolution);
        SetSheets(printer, chosen);
        return printer.pageLayout();
    };
    ask.pdf = file->fileName();
    CRepSheets::Start(this, m_html, std::move(ask),
                      [this, file](bool ok, const QPageLayout&, const QString& made) {
                          QString error = made;
                          CRepPreviewDlg preview(this);
                          if (!ok || !preview.Load(file->fileName(), &error)) {
                              if (!error.isEmpty())
                                  CxMessage(this, CxMessageIcon::Error, error);
                              return;
                          }
                          preview.SetFit(m_html->LastSheetsFit().scale,
                                         m_html->LastSheetsFit().continued);
                          if (preview.exec() == CRepPreviewDlg::kPrint)
                              OnPrint();
                      });
}

bool CRepView::CanProcessCommand(unsigned id, CxCmdUI& ui) {
    if (IsBuilding() &&
        (IsOwnCommand(id) || (GetRepDoc() && GetRepDoc()->ProcessRepViewCommand(id, 1)))) {
        // The document is the build's until it ends.
        ui.enabled = false;
        return true;
    }
    switch (id) {
    case ID_FILE_SAVE_AS:
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_PREVIEW:
        ui.enabled = !m_shown.isEmpty();
        return true;
    case kIdToExcel:
    case kIdFileToExcel:
        ui.enabled = HasTables();
        return true;
    default:
        break;
    }
    if (CRepDoc* doc = GetRepDoc()) {
        // The document's own commands (a report's presets): handled when it
        // knows them, enabled when they may run now.
        const int can = doc->ProcessRepViewCommand(id, 1);
        if (can) {
            ui.enabled = true;
            return true;
        }
    }
    return CxFormView::CanProcessCommand(id, ui);
}

bool CRepView::ProcessCommand(unsigned id) {
    if (IsBuilding() &&
        (IsOwnCommand(id) || (GetRepDoc() && GetRepDoc()->ProcessRepViewCommand(id, 1))))
        return true;
    switch (id) {
    case ID_FILE_SAVE_AS:
        OnSaveAs();
        return true;
    case ID_FILE_PRINT:
        OnPrint();
        return true;
    case ID_FILE_PRINT_PREVIEW:
        OnPrintPreview();
        return true;
    case kIdToExcel:
    case kIdFileToExcel:
        ExportToExcel();
        return true;
    default:
        break;
    }
    if (CRepDoc* doc = GetRepDoc(); doc && doc->ProcessRepViewCommand(id, 0))
        return true;
    return CxFormView::ProcessCommand(id);
}

void CRepView::RegisterControl(int id, QWidget* control) {
    m_controls.insert(id, control);
}

QWidget* CRepView::GetDlgItem(int id) const {
    return m_controls.value(id);
}

bool CRepView::EnableControl(int id, bool enable) {
    QWidget* control = GetDlgItem(id);
    if (!control)
        return false;
    control->setEnabled(enable);
    return true;
}
