#include "wizard_dlg.h"

#include "framework/core/sql_connection.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "framework/widgets/message_box.h"
#include "wizard_pane.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {
constexpr CxTr Tr("CWizardDlg");

// The wizards whose job runs now; the window's thread only.
QList<CWizardDlg*>& RunningWizards() {
    static QList<CWizardDlg*> wizards;
    return wizards;
}

// What follows once the jobs stopped for the program's end have ended and
// their wizards closed; empty while the program is not ending.
std::function<void()>& AfterJobs() {
    static std::function<void()> then;
    return then;
}

// While a job runs, the change watcher of the base connection waits: its
// statements would land inside the job's transaction, and its notices would
// reload lists half way through.
class WatcherPause {
public:
    WatcherPause() : m_sql(g_pBaseSQLConnection.get()) {
        if (m_sql)
            m_sql->SuspendWatchdog(0);
    }
    ~WatcherPause() {
        if (m_sql)
            m_sql->SuspendWatchdog(1);
    }
    WatcherPause(const WatcherPause&) = delete;
    WatcherPause& operator=(const WatcherPause&) = delete;

private:
    CxSQL* m_sql;
};
} // namespace

CWizardDlg::CWizardDlg(QWidget* parent) : CxDialog(parent) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("WizardHeader"));
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    header->setPalette(palette);
    auto* headerLayout = new QVBoxLayout(header);
    m_title = new QLabel(header);
    QFont font = m_title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    m_title->setFont(font);
    m_title->setTextFormat(Qt::PlainText);
    headerLayout->addWidget(m_title);
    m_paneTitle = new QLabel(header);
    m_paneTitle->setObjectName(QStringLiteral("WizardPaneTitle"));
    m_paneTitle->setTextFormat(Qt::PlainText);
    headerLayout->addWidget(m_paneTitle);
    layout->addWidget(header);

    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    auto* buttons = new QHBoxLayout;
    m_extraButtons = new QWidget(this);
    auto* extra = new QHBoxLayout(m_extraButtons);
    extra->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(m_extraButtons);
    buttons->addStretch(1);
    m_back = new QPushButton(Tr("< Назад"), this);
    m_next = new QPushButton(Tr("Далее >"), this);
    m_run = new QPushButton(this);
    m_finish = new QPushButton(Tr("Готово"), this);
    m_cancel = new QPushButton(Tr("Отмена"), this);
    for (QPushButton* button : {m_back, m_next, m_run, m_finish, m_cancel}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(m_back, &QPushButton::clicked, this, [this] { Back(); });
    connect(m_next, &QPushButton::clicked, this, [this] { Next(); });
    connect(m_run, &QPushButton::clicked, this, [this] { Run(); });
    connect(m_finish, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, [this] { Cancel(); });
    resize(640, 480);
}

CWizardDlg::~CWizardDlg() {
    RunningWizards().removeAll(this);
}

QString CWizardDlg::GetWizardTitle() const {
    return windowTitle();
}

bool CWizardDlg::OnInitDialog() {
    OnInitPages();
    const QString title = GetWizardTitle();
    setWindowTitle(title);
    m_title->setText(title);
    if (!m_pages.isEmpty())
        Show(m_pages.first());
    else if (m_processor)
        Show(m_processor);
    return m_current != nullptr;
}

void CWizardDlg::AddToStack(CWizardPane* page) {
    if (m_stack->indexOf(page) >= 0)
        return;
    page->m_wizard = this;
    m_stack->addWidget(page);
}

void CWizardDlg::RegisterPage(CWizardPane* page) {
    if (!page || m_pages.contains(page))
        return;
    AddToStack(page);
    m_pages << page;
}

void CWizardDlg::SetProcessorPage(CWizardPaneProcessor* page) {
    if (!page || m_state != State::Pages)
        return;
    AddToStack(page);
    m_processor = page;
    UpdateButtons();
}

QPushButton* CWizardDlg::AddButton(const QString& text) {
    auto* button = new QPushButton(text, m_extraButtons);
    button->setAutoDefault(false);
    m_extraButtons->layout()->addWidget(button);
    return button;
}

QVariant CWizardDlg::GetVar(const QString& name, const QVariant& defaultValue) const {
    return m_vars.value(name, defaultValue);
}

void CWizardDlg::SetVar(const QString& name, const QVariant& value) {
    m_vars[name] = value;
}

int CWizardDlg::Index(CWizardPane* page) const {
    return int(m_pages.indexOf(page));
}

void CWizardDlg::Show(CWizardPane* page) {
    m_current = page;
    m_stack->setCurrentWidget(page);
    const QString paneTitle = page->GetPaneTitle();
    m_paneTitle->setText(paneTitle);
    m_paneTitle->setVisible(!paneTitle.isEmpty() && paneTitle != m_title->text());
    page->OnSetActive();
    UpdateButtons();
    FocusPage(page);
}

void CWizardDlg::FocusPage(CWizardPane* page) {
    // The processor page: its start, unless a stray key must not reach it.
    if (page == m_processor) {
        (m_processor->IsDestructive() ? m_cancel : m_run)->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Other pages: their first field, so that what the user types goes there
    // without a Tab first.
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (!page->isAncestorOf(w))
            break;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(page)) {
            w->setFocus(Qt::TabFocusReason);
            // A path proposed there is replaced by what the user types, as
            // when Tab comes into the field.
            QWidget* field = w;
            while (field->focusProxy())
                field = field->focusProxy();
            if (auto* edit = qobject_cast<QLineEdit*>(field))
                edit->selectAll();
            return;
        }
    }
}

bool CWizardDlg::Next() {
    if (m_state != State::Pages || !m_current || m_current == m_processor)
        return false;
    if (!m_current->IsValid() || !m_current->OnKillActive()) {
        // Leaving may have taught the page that it is not valid.
        UpdateButtons();
        return false;
    }
    const int index = Index(m_current);
    if (index + 1 < m_pages.size() && m_pages[index + 1] != m_processor) {
        Show(m_pages[index + 1]);
        return true;
    }
    if (!m_processor)
        return false;
    Show(m_processor);
    return true;
}

bool CWizardDlg::Back() {
    if (m_state != State::Pages || !m_current)
        return false;
    int index = Index(m_current);
    if (m_current == m_processor)
        index = int(m_pages.size());
    // The processor page may stand among the registered pages too.
    while (--index >= 0) {
        if (m_pages[index] != m_processor) {
            Show(m_pages[index]);
            return true;
        }
    }
    return false;
}

bool CWizardDlg::Run() {
    if (m_state != State::Pages || !m_processor || m_current != m_processor ||
        !m_processor->IsValid())
        return false;
    if (m_beforeRun && !m_beforeRun())
        return false;
    m_state = State::Running;
    m_cancelled = false;
    RunningWizards().append(this);
    m_processor->ShowRun(true);
    m_processor->m_caption->setText(GetWizardTitle());
    m_processor->m_status->clear();
    SetBar(0, 0);
    UpdateButtons();
    m_pump.start();
    bool ok = false;
    {
        WatcherPause pause;
        CxJobRun::Work work = m_processor->MakeJob();
        ok = work ? RunJob(std::move(work)) : m_processor->Process();
    }
    // The job's own answer decides: a stop pressed after its last look at
    // IsCancelled came too late to undo what it finished (and committed).
    m_succeeded = ok;
    m_state = State::Done;
    // The outcome stands out from the run's passing lines.
    QFont font = m_processor->m_status->font();
    font.setBold(true);
    m_processor->m_status->setFont(font);
    if (m_succeeded) {
        m_processor->m_status->setText(
            m_cancelled ? Tr("Выполнено: работа была завершена до остановки") : Tr("Выполнено"));
        SetBar(1, 1);
    } else {
        // A full bar would read as done and a busy one as still working; a
        // stopped bar otherwise stays where it stood.
        if (!m_cancelled || m_barMax == 0)
            SetBar(1, 0);
        m_processor->m_status->setText(m_cancelled
                                           ? Tr("Прервано пользователем")
                                           : Tr("Не выполнено: подробности в журнале ниже"));
    }
    UpdateButtons();
    RunningWizards().removeAll(this);
    if (m_closeAfterJob)
        QDialog::reject();
    // The program ends once the last job stopped for it has ended.
    if (RunningWizards().isEmpty() && AfterJobs())
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::exchange(AfterJobs(), {}),
                                  Qt::QueuedConnection);
    return m_succeeded;
}

bool CWizardDlg::AnyJobRunning() {
    return !RunningWizards().isEmpty();
}

bool CWizardDlg::CloseWhenJobsEnded(QWidget* parent, std::function<void()> then) {
    if (RunningWizards().isEmpty())
        return true;
    // Asked already: the jobs are ending. Asking now: a second close (the
    // desktop's ✕ again) waits for that answer.
    static bool asking = false;
    if (AfterJobs() || asking) {
        if (AfterJobs())
            AfterJobs() = std::move(then);
        return false;
    }
    const bool ownThread = std::any_of(RunningWizards().cbegin(), RunningWizards().cend(),
                                       [](const CWizardDlg* wizard) { return wizard->m_job; });
    const auto asked = [&] {
        asking = true;
        const auto done = qScopeGuard([] { asking = false; });
        return CxAsk(
            parent, CxAskKind::YesNo,
            Tr("Работа еще выполняется. Остановить ее и выйти из программы?\nТо, что она "
               "успела сделать, будет сохранено или отменено, как сказано на ее странице."),
            RunningWizards().constFirst()->GetWizardTitle());
    };
    if (ownThread && asked() != IDYES)
        return false;
    // The jobs may have ended while the user was asked: their wizards close
    // as they go on (Run), and the last calls `then`.
    AfterJobs() = std::move(then);
    for (CWizardDlg* wizard : QList<CWizardDlg*>(RunningWizards())) {
        wizard->m_closeAfterJob = true;
        wizard->m_forProgramEnd = true;
        wizard->Cancel();
    }
    return false;
}

bool CWizardDlg::RunJob(CxJobRun::Work work) {
    bool ok = false;
    QString error;
    // Step after step, each a job of its own; the page answers the next one
    // once the last has ended.
    while (work) {
        error.clear();
        ok = RunStep(std::move(work), &error);
        work = m_processor->NextJob(&ok, &error);
    }
    if (!ok && !error.isEmpty())
        m_processor->AddWarning(error, 0);
    m_processor->OnJobEnded(ok);
    return ok;
}

bool CWizardDlg::RunStep(CxJobRun::Work work, QString* error) {
    if (m_job || !m_processor)
        return false;
    CxSQL* base = m_processor->JobConnection();
    // The window's child while it runs, so what looks at the window finds it.
    CxJobRun run(base, this);
    connect(&run, &CxJobRun::progressBegun, this,
            [this](const QString& title, int count) { BeginProgress(title, count); });
    connect(&run, &CxJobRun::progressRange, this,
            [this](int count, const QString& caption) { SetRange(count, caption); });
    connect(&run, &CxJobRun::progressStep, this, [this](const QString& text, int steps) {
        // Once stopped, the line says so until the end.
        Step(m_cancelled ? QString() : text, steps);
    });
    connect(&run, &CxJobRun::progressEnded, this,
            [this](const QString& text) { EndProgress(m_cancelled ? QString() : text); });
    connect(&run, &CxJobRun::logLine, this, [this](const QString& text, bool warning, int flag) {
        if (warning)
            m_processor->AddWarning(text, flag);
        else
            m_processor->AddInfoMessage(text, flag);
    });
    bool ok = false;
    QString why;
    QEventLoop loop;
    connect(&run, &CxJobRun::finished, &loop, [&](bool done, const QString& reason) {
        ok = done;
        why = reason;
        loop.quit();
    });
    m_job = &run;
    run.Start(std::move(work), Tr("Не удалось открыть соединение с базой данных"));
    // A stop pressed before this step began stops it at once.
    if (m_cancelled)
        run.Cancel();
    // The window answers the user meanwhile; "Отмена" reaches the run.
    loop.exec();
    run.Wait();
    m_job = nullptr;
    if (error)
        *error = why;
    return ok;
}

void CWizardDlg::Cancel() {
    if (m_state == State::Running) {
        if (!m_cancelled) {
            m_cancelled = true;
            if (m_job)
                m_job->Cancel();
            if (m_processor)
                m_processor->m_status->setText(Tr("Остановка..."));
        }
        UpdateButtons();
        return;
    }
    QDialog::reject();
}

void CWizardDlg::reject() {
    // Escape while a job runs asks as closing the window does: a key pressed
    // by mistake must not stop the work of minutes.
    if (m_state == State::Running) {
        StopOnClose();
        return;
    }
    QDialog::reject();
}

void CWizardDlg::closeEvent(QCloseEvent* event) {
    if (m_state == State::Running) {
        event->ignore();
        StopOnClose();
        return;
    }
    CxDialog::closeEvent(event);
}

void CWizardDlg::StopOnClose() {
    // A job of the window's thread cannot wait for a question: it may be
    // inside its transaction. One of its own thread goes on meanwhile.
    if (m_job && !m_cancelled &&
        CxAsk(this, CxAskKind::YesNo,
              Tr("Работа еще выполняется. Остановить ее и закрыть окно?\nТо, что она "
                 "успела сделать, будет сохранено или отменено, как сказано на ее "
                 "странице."),
              GetWizardTitle()) != IDYES)
        return;
    // The job may have ended while the question was up: its work is done
    // (a package written whole), and the page says so, as it does when
    // «Отмена» comes too late, rather than the window closing unseen.
    if (m_job && m_job->HasEnded()) {
        Cancel();
        return;
    }
    m_closeAfterJob = m_job != nullptr;
    m_closedDuringJob = m_closedDuringJob || m_closeAfterJob;
    Cancel();
}

void CWizardDlg::UpdateButtons() {
    const bool onProcessor = m_current && m_current == m_processor;
    const bool pages = m_state == State::Pages;
    const int index = Index(m_current);
    bool hasBack = false;
    if (pages && m_current) {
        const int from = onProcessor ? int(m_pages.size()) : index;
        for (int i = from - 1; i >= 0 && !hasBack; --i)
            hasBack = m_pages[i] != m_processor;
    }
    // A wizard of one page has nowhere to go back to.
    m_back->setVisible(!m_pages.isEmpty() && (!onProcessor || pages));
    m_back->setEnabled(hasBack);
    m_next->setVisible(!onProcessor);
    m_next->setEnabled(pages && m_current && m_current->IsValid() &&
                       (m_processor || (index >= 0 && index + 1 < m_pages.size())));
    m_run->setVisible(onProcessor && pages);
    if (onProcessor)
        m_run->setText(m_processor->GetRunText());
    // A processor page may have found that there is nothing to run.
    m_run->setEnabled(onProcessor && pages && m_processor->IsValid());
    // Extra buttons open windows of their own: none while the job runs.
    m_extraButtons->setEnabled(m_state != State::Running);
    m_finish->setVisible(m_state == State::Done);
    m_cancel->setVisible(m_state != State::Done);
    m_cancel->setEnabled(m_state != State::Running || !m_cancelled);
    QPushButton* preferred = m_state == State::Done         ? m_finish
                             : !onProcessor                 ? m_next
                             : m_processor->IsDestructive() ? nullptr
                                                            : m_run;
    for (QPushButton* button : {m_back, m_next, m_run, m_finish, m_cancel})
        button->setDefault(button == preferred);
}

void CWizardDlg::SetBar(int maximum, int value) {
    m_barMax = qMax(0, maximum);
    m_barValue = qBound(0, value, m_barMax);
    if (!m_processor)
        return;
    // A phase of unknown length shows a busy bar.
    m_processor->m_bar->setRange(0, m_barMax);
    m_processor->m_bar->setValue(m_barValue);
}

void CWizardDlg::Pump(bool force) {
    // A job of its own thread: the window's own loop runs meanwhile.
    if (m_job)
        return;
    if (!force && m_pump.isValid() && m_pump.elapsed() < kPumpMs)
        return;
    QCoreApplication::processEvents();
    m_pump.start();
}

void CWizardDlg::BeginProgress(const QString& title, int count) {
    if (m_processor && !title.isEmpty())
        m_processor->m_caption->setText(title);
    SetBar(count, 0);
    Pump(true);
}

void CWizardDlg::SetRange(int count, const QString& caption) {
    if (m_processor && !caption.isEmpty())
        m_processor->m_caption->setText(caption);
    SetBar(count, 0);
    Pump(true);
}

void CWizardDlg::Step(const QString& text, int steps) {
    SetBar(m_barMax, m_barValue + steps);
    if (m_processor && !text.isEmpty())
        m_processor->m_status->setText(text);
    Pump(false);
}

void CWizardDlg::EndProgress(const QString& text) {
    // A job ending its phases because it was stopped did not get through
    // them: the bar stays where it stood.
    if (!m_cancelled)
        SetBar(qMax(1, m_barMax), qMax(1, m_barMax));
    if (m_processor && !text.isEmpty())
        m_processor->m_status->setText(text);
    Pump(true);
}

void CWizardDlg::SetCountText(const QString& text) {
    if (m_processor)
        m_processor->m_status->setText(text);
    Pump(false);
}
