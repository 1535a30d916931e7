#include "wizard_dlg.h"

#include "framework/core/sql_connection.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "framework/widgets/export/excel_export.h"
#include "framework/widgets/message_box.h"
#include "wizard_pane.h"

#include <QApplication>
#include <QCloseEvent>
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

// The wizards whose job runs now, found among the program's windows: a
// wizard's state is the one home of whether its job runs.
QList<CWizardDlg*> RunningWizards() {
    QList<CWizardDlg*> running;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* wizard = qobject_cast<CWizardDlg*>(window);
            wizard && wizard->GetState() == CWizardDlg::State::Running)
            running << wizard;
    return running;
}

// Told when a job's step ends behind the program's close question
// (CloseWhenJobsEnded), which may have become untrue; empty while none is up.
std::function<void()>& EndedBehindCloseQuestion() {
    static auto* told = new std::function<void()>;
    return *told;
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

// While a job runs, the change watcher waits (see WatcherPause).
class CWizardDlg::WatcherHold {
public:
    WatcherPause pause;
};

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
    // The job's work reads the pages: it ends before they go.
    delete std::exchange(m_job, nullptr);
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
    m_processor->ShowRun(true);
    m_processor->m_caption->setText(GetWizardTitle());
    m_processor->m_status->clear();
    SetBar(0, 0);
    UpdateButtons();
    m_watcher = std::make_unique<WatcherHold>();
    CxJobRun::Work work = m_processor->MakeJob();
    if (work)
        StartStep(std::move(work));
    else
        Finish(m_processor->Process());
    return true;
}

void CWizardDlg::StartStep(CxJobRun::Work work) {
    // The window's child while it runs, so what looks at the window finds it.
    m_job = new CxJobRun(m_processor->JobConnection(), this);
    connect(m_job, &CxJobRun::progressBegun, this,
            [this](const QString& title, int count) { BeginProgress(title, count); });
    connect(m_job, &CxJobRun::progressRange, this,
            [this](int count, const QString& caption) { SetRange(count, caption); });
    connect(m_job, &CxJobRun::progressStep, this, [this](const QString& text, int steps) {
        // Once stopped, the line says so until the end.
        Step(m_cancelled ? QString() : text, steps);
    });
    connect(m_job, &CxJobRun::progressEnded, this,
            [this](const QString& text) { EndProgress(m_cancelled ? QString() : text); });
    connect(m_job, &CxJobRun::logLine, this, [this](const QString& text, bool warning, int flag) {
        if (warning)
            m_processor->AddWarning(text, flag);
        else
            m_processor->AddInfoMessage(text, flag);
    });
    connect(m_job, &CxJobRun::finished, this, &CWizardDlg::OnStepEnded);
    // A stop pressed before this step began is the step's from its start,
    // and stops its first statement too.
    if (m_cancelled)
        m_job->Cancel();
    m_job->Start(std::move(work), Tr("Не удалось открыть соединение с базой данных"));
    if (m_cancelled)
        m_job->Cancel();
}

void CWizardDlg::OnStepEnded(bool ok, const QString& reason) {
    // The user is asked whether to stop the job: the answer comes first, and
    // the end is taken once it is given (TakeEndedMeanwhile), as the user
    // saw it: a job that ended behind the question ended before the stop.
    if (m_asking) {
        m_endedMeanwhile.emplace(ok, reason);
        if (const std::function<void()> told = EndedBehindCloseQuestion())
            told();
        return;
    }
    // The step's work has ended (finished is its last word): its thread ends
    // on its own, and the run goes with it, the window not waiting for it.
    std::exchange(m_job, nullptr)->Abandon();
    QString error = reason;
    // The page answers the next step, if any, once this one has ended.
    if (CxJobRun::Work next = m_processor->NextJob(&ok, &error)) {
        // It starts once the window has taken what came meanwhile: a stop
        // the user pressed on seeing what the last step left (a form it
        // opened) reaches the next step before it begins.
        m_stepPending = true;
        QMetaObject::invokeMethod(
            this,
            [this, next = std::move(next)]() mutable {
                m_stepPending = false;
                StartStep(std::move(next));
            },
            Qt::QueuedConnection);
        return;
    }
    if (!ok && !error.isEmpty())
        m_processor->AddWarning(error, 0);
    m_processor->OnJobEnded(ok);
    Finish(ok);
}

void CWizardDlg::Finish(bool ok) {
    m_watcher.reset();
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
    if (m_closeAfterJob)
        QDialog::reject();
    // The program ends once the last job stopped for it has ended.
    if (m_afterJobs && *m_afterJobs && RunningWizards().isEmpty())
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::exchange(*m_afterJobs, {}),
                                  Qt::QueuedConnection);
    emit jobEnded(m_succeeded);
}

bool CWizardDlg::AnyJobRunning() {
    return !RunningWizards().isEmpty();
}

bool CWizardDlg::CloseWhenJobsEnded(QWidget* parent, std::function<void()> then) {
    const QList<CWizardDlg*> running = RunningWizards();
    if (running.isEmpty())
        return true;
    // Asked already: the jobs are ending. Asking now: a second close (the
    // desktop's ✕ again) waits for that answer.
    for (CWizardDlg* wizard : running) {
        if (wizard->m_afterJobs) {
            *wizard->m_afterJobs = std::move(then);
            return false;
        }
        if (wizard->m_asking)
            return false;
    }
    const bool ownThread = std::any_of(running.cbegin(), running.cend(),
                                       [](const CWizardDlg* wizard) { return wizard->m_job; });
    const QList<QPointer<CWizardDlg>> asked(running.cbegin(), running.cend());
    // Every job asked about has ended behind the question (its end, noticed
    // or not yet, waits for the answer): nothing is left to stop.
    const auto allEnded = [&asked] {
        return std::all_of(asked.cbegin(), asked.cend(), [](const QPointer<CWizardDlg>& wizard) {
            return !wizard || wizard->m_state != State::Running || wizard->m_endedMeanwhile ||
                   (wizard->m_job && wizard->m_job->HasEnded());
        });
    };
    const QString title = running.constFirst()->GetWizardTitle();
    // A workbook written meanwhile goes with the jobs, on the same answer.
    const QString workbook = CxExcelWritingName(parent);
    const auto ask = [&] {
        for (CWizardDlg* wizard : running)
            wizard->m_asking = true;
        // The question goes as soon as it is untrue, and the true one comes.
        EndedBehindCloseQuestion() = [parent, &allEnded] {
            if (allEnded())
                CxWithdrawQuestions(parent);
        };
        const auto forget = qScopeGuard([] { EndedBehindCloseQuestion() = {}; });
        if (!allEnded()) {
            const QString question =
                workbook.isEmpty()
                    ? Tr("Работа еще выполняется. Остановить ее и выйти из программы?\nТо, что "
                         "она успела сделать, будет сохранено или отменено, как сказано на ее "
                         "странице.")
                    : Tr("Работа «%1» еще выполняется, и книга MS Excel «%2» еще "
                         "записывается. Остановить их и выйти из программы?\nТо, что работа "
                         "успела сделать, будет сохранено или отменено, как сказано на ее "
                         "странице; книга не будет записана.")
                          .arg(title, workbook);
            const int stop = CxAsk(parent, CxAskKind::YesNo, question, title);
            if (!allEnded())
                return stop;
        }
        const QString question =
            workbook.isEmpty()
                ? Tr("Работа уже закончилась, останавливать нечего: чем она закончилась, "
                     "сказано на ее странице.\nВыйти из программы?")
                : Tr("Работа уже закончилась: чем она закончилась, сказано на ее странице.\n"
                     "Книга MS Excel «%1» еще записывается. Прервать запись и выйти из "
                     "программы? Книга не будет записана.")
                      .arg(workbook);
        return CxAsk(parent, CxAskKind::YesNo, question, title);
    };
    const int answer = ownThread ? ask() : IDYES;
    // The jobs that ended while the user was asked are taken once the
    // answer is given, as the user saw them.
    const auto takeEnded = qScopeGuard([&asked] {
        for (CWizardDlg* wizard : asked)
            if (wizard) {
                wizard->m_asking = false;
                wizard->TakeEndedMeanwhile();
            }
    });
    if (answer != IDYES)
        return false;
    // Asked about, the workbook stops with the jobs, before it could be
    // written whole and opened while they end.
    if (ownThread && !workbook.isEmpty())
        CxStopExcelWrites(parent);
    const QList<CWizardDlg*> still = RunningWizards();
    // Nothing runs any more: the program ends as asked, after the usual
    // close.
    if (still.isEmpty()) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(then),
                                  Qt::QueuedConnection);
        return false;
    }
    // Their wizards close as their jobs end (Finish), and the last calls
    // `then`; a job that ended behind the question goes no further.
    const auto afterJobs = std::make_shared<std::function<void()>>(std::move(then));
    for (CWizardDlg* wizard : still) {
        wizard->m_afterJobs = afterJobs;
        wizard->m_closeAfterJob = true;
        wizard->m_forProgramEnd = true;
        wizard->Cancel();
    }
    return false;
}

bool CWizardDlg::CloseForProgramEnd(QWidget* modal) {
    auto* wizard = qobject_cast<CWizardDlg*>(modal);
    // A wizard over another dialog would leave that one standing.
    if (!wizard || wizard->m_state == State::Running || wizard->m_asking ||
        (wizard->parentWidget() && qobject_cast<QDialog*>(wizard->parentWidget()->window())))
        return false;
    wizard->m_forProgramEnd = true;
    wizard->reject();
    return true;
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
    const bool stays = m_processor && m_processor->StaysOnStop();
    if (m_job && !m_cancelled) {
        m_asking = true;
        const int answer = CxAsk(
            this, CxAskKind::YesNo,
            stays ? Tr("Работа еще выполняется. Остановить ее?\nОкно останется открытым: на его "
                       "странице будет сказано, чем закончилась работа.")
                  : Tr("Работа еще выполняется. Остановить ее и закрыть окно?\nТо, что она "
                       "успела сделать, будет сохранено или отменено, как сказано на ее "
                       "странице."),
            GetWizardTitle());
        m_asking = false;
        if (answer != IDYES) {
            TakeEndedMeanwhile();
            return;
        }
    }
    // The job may have ended while the question was up: its work is done
    // (a package written whole), and the page says so, as it does when
    // «Отмена» comes too late, rather than the window closing unseen. A page
    // that says what a stop left is kept open on it too.
    if (stays || (m_job && m_job->HasEnded())) {
        Cancel();
        TakeEndedMeanwhile();
        return;
    }
    m_closeAfterJob = m_job != nullptr || m_stepPending;
    m_closedDuringJob = m_closedDuringJob || m_closeAfterJob;
    Cancel();
}

void CWizardDlg::TakeEndedMeanwhile() {
    if (std::optional<std::pair<bool, QString>> ended = std::exchange(m_endedMeanwhile, {}))
        OnStepEnded(ended->first, ended->second);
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
    m_processor->SetBar(m_barMax, m_barValue);
}

void CWizardDlg::BeginProgress(const QString& title, int count) {
    if (m_processor && !title.isEmpty())
        m_processor->m_caption->setText(title);
    SetBar(count, 0);
}

void CWizardDlg::SetRange(int count, const QString& caption) {
    if (m_processor && !caption.isEmpty())
        m_processor->m_caption->setText(caption);
    SetBar(count, 0);
}

void CWizardDlg::Step(const QString& text, int steps) {
    SetBar(m_barMax, m_barValue + steps);
    if (m_processor && !text.isEmpty())
        m_processor->m_status->setText(text);
}

void CWizardDlg::EndProgress(const QString& text) {
    // A job ending its phases because it was stopped did not get through
    // them: the bar stays where it stood.
    if (!m_cancelled)
        SetBar(qMax(1, m_barMax), qMax(1, m_barMax));
    if (m_processor && !text.isEmpty())
        m_processor->m_status->setText(text);
}

void CWizardDlg::SetCountText(const QString& text) {
    if (m_processor)
        m_processor->m_status->setText(text);
}
