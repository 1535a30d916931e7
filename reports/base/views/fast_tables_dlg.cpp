/*
 * Runs the fast-table build on a background job and shows its progress in a dialog: one tick box
 * per build step, plus a bar for the overall count. Start creates a CxJobRun and connects its
 * range and step signals to the bar and its finished signal to OnEnded. The build's step observer
 * queues ShowStep calls onto the window's thread. While a job exists, closing and rejecting are
 * refused. OnEnded waits for the job, deletes it and re-emits finished, and the destructor deletes
 * a job that is still held.
 */
#include "fast_tables_dlg.h"

#include "framework/core/job_run.h"
#include "framework/core/sql_connection.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "reports/base/core/fast_tables.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>
#include <utility>

namespace {
constexpr CxTr Tr;
} // namespace

// With no parent given, the application's main window becomes the parent; if there is no
// application instance, the dialog has no parent.
CFastTablesDlg::CFastTablesDlg(QWidget* parent, CxSQL* sql)
    : QDialog(parent                   ? parent
              : CTarvikApp::Instance() ? CTarvikApp::Instance()->GetMainWnd()
                                       : nullptr),
      m_sql(sql), m_steps(new QTreeWidget(this)), m_bar(new QProgressBar(this)) {
    setObjectName(QStringLiteral("CFastTablesDlg"));
    setWindowTitle(Tr("Подготовка таблиц ускорения", "CFastTablesDlg"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMinimumWidth(520);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Tr("Процесс выполнения:", "CFastTablesDlg"), this));
    m_steps->setObjectName(QStringLiteral("steps"));
    m_steps->setHeaderHidden(true);
    m_steps->setRootIsDecorated(false);
    m_steps->setFocusPolicy(Qt::NoFocus);
    m_steps->setSelectionMode(QAbstractItemView::NoSelection);
    // Display only: the user ticks nothing here.
    m_steps->setAttribute(Qt::WA_TransparentForMouseEvents);
    // One row per CFastTables step, in step order, so a row's index is the step number that
    // ShowStep receives.
    for (int step = 0; step < CFastTables::kSteps; ++step) {
        auto* item = new QTreeWidgetItem(m_steps, {CFastTables::StepTitle(step)});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    // The list is fixed at one row height more than the number of steps.
    m_steps->setFixedHeight(m_steps->sizeHintForRow(0) * (CFastTables::kSteps + 1));
    layout->addWidget(m_steps);
    m_bar->setObjectName(QStringLiteral("bar"));
    m_bar->setTextVisible(false);
    layout->addWidget(m_bar);
    layout->addWidget(new QLabel(
        Tr("Некоторые этапы могут занимать продолжительное время", "CFastTablesDlg"), this));
}

CFastTablesDlg::~CFastTablesDlg() {
    // The build posts its steps to this window: it ends before the window goes.
    delete std::exchange(m_job, nullptr);
}

bool CFastTablesDlg::Start() {
    // A second call while a build is held starts nothing and returns false.
    if (m_job)
        return false;
    if (parentWidget())
        move(parentWidget()->geometry().center() - rect().center());
    // Clears the ticks left by an earlier run before the window shows again.
    for (int step = 0; step < m_steps->topLevelItemCount(); ++step)
        m_steps->topLevelItem(step)->setCheckState(0, Qt::Unchecked);
    show();
    // Uses the connection given to the constructor, or the global base connection when none was
    // given.
    m_job = new CxJobRun(m_sql ? m_sql : g_pBaseSQLConnection.get(), this);
    connect(m_job, &CxJobRun::progressRange, this, [this](int count, const QString&) {
        // A count of zero or less gives a 0..0 range, which QProgressBar draws as a busy
        // indicator.
        m_bar->setRange(0, count > 0 ? count : 0);
        m_bar->setValue(0);
    });
    connect(m_job, &CxJobRun::progressStep, this, [this](const QString&, int steps) {
        // Steps are ignored while the range is empty, and the value is capped at the maximum: with
        // a maximum of 10 and a value of 9, three steps give 10.
        if (steps > 0 && m_bar->maximum() > 0)
            m_bar->setValue(qMin(m_bar->maximum(), m_bar->value() + steps));
    });
    connect(m_job, &CxJobRun::finished, this, &CFastTablesDlg::OnEnded);
    CFastTablesDlg* window = this;
    m_job->Start(
        [window](CxSQL* sql, CvProgress* progress, CxJobLog*, QString* error) {
            CFastTables tables(sql);
            // A step's line moves on the window's thread, behind the bar's
            // notices; the window outlives the build (its destructor ends it).
            tables.SetStepObserver([window](int step, int state) {
                QMetaObject::invokeMethod(
                    window, [window, step, state] { window->ShowStep(step, state); },
                    Qt::QueuedConnection);
            });
            return tables.Process(progress, error);
        },
        Tr("Не удалось открыть соединение с базой данных", "CFastTablesDlg"));
    return true;
}

void CFastTablesDlg::ShowStep(int step, int state) {
    QTreeWidgetItem* item = m_steps->topLevelItem(step);
    if (!item)
        return;
    // Done shows as checked and running as partly checked; any other state clears the tick.
    item->setCheckState(0, state == CFastTables::kStepDone      ? Qt::Checked
                           : state == CFastTables::kStepRunning ? Qt::PartiallyChecked
                                                                : Qt::Unchecked);
}

void CFastTablesDlg::OnEnded(bool ok, const QString& error) {
    // finished is the run's last word: its thread is ending.
    std::unique_ptr<CxJobRun> ended(std::exchange(m_job, nullptr));
    // m_job is already cleared here, so closeEvent and reject let the window close by the time
    // finished is emitted.
    ended->Wait();
    ended.reset();
    emit finished(ok, error);
}

void CFastTablesDlg::closeEvent(QCloseEvent* event) {
    // The steps cannot be left half-way by closing the window.
    if (m_job) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// While a build runs, Escape and the dialog's cancel do nothing; closeEvent covers the window's
// own close button.
void CFastTablesDlg::reject() {
    if (!m_job)
        QDialog::reject();
}
