#include "framework/widgets/export/excel_export.h"

#include "framework/core/job_run.h"
#include "framework/core/translation.h"
#include "framework/widgets/export/xlsx_export.h"
#include "framework/widgets/message_box.h"
#include "framework/widgets/open_external.h"
#include "framework/widgets/report/rep_progress_dlg.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <atomic>
#include <memory>

namespace {
constexpr CxTr Tr("CxExportToExcel");

// Opens the workbook written, or says where it is when the desktop has no
// program for it.
void OpenWritten(QWidget* parent, const QString& path) {
    const QPointer<QWidget> window(parent);
    CxOpenExternal(QUrl::fromLocalFile(path), parent, [window, path](bool opened) {
        if (!opened)
            CxMessage(window, CxMessageIcon::Warning,
                      Tr("Файл «%1» записан, но открыть его не удалось: нет программы для "
                         "файлов Excel.")
                          .arg(QDir::toNativeSeparators(path)));
    });
}

// The end of a write: a failure told, a workbook written opened.
void Finish(QWidget* parent, const QString& path, bool written, const QString& error) {
    if (!written) {
        if (!error.isEmpty())
            CxMessage(parent, CxMessageIcon::Error, error);
        return;
    }
    OpenWritten(parent, path);
}

constexpr char kWrite[] = "xlsxWrite";

// A write as a job with its dialog, the parent's child: the dialog follows
// the job's progress and its «Прервать» stops it; at the job's end the write
// deletes itself. A parent that goes first stops the job and waits for it.
class JobWrite : public QObject {
public:
    JobWrite(QWidget* parent, const QString& name, CxSQL* base, CxXlsxWrite write)
        : QObject(parent), m_parent(parent), m_name(name), m_path(XlsxTempPath(name)),
          m_run(new CxJobRun(base, this)), m_dialog(new CRepProgressDlg(parent)) {
        setObjectName(QLatin1String(kWrite));
        if (!base)
            m_run->SetNoConnection();
        m_dialog->BeginProgress(name, -1);
        connect(m_dialog, &CRepProgressDlg::cancelRequested, m_run, &CxJobRun::Cancel);
        connect(m_run, &CxJobRun::progressBegun, this, [this](const QString& title, int count) {
            if (m_dialog)
                m_dialog->SetRange(count, title);
        });
        connect(m_run, &CxJobRun::progressRange, this, [this](int count, const QString& caption) {
            if (m_dialog)
                m_dialog->SetRange(count, caption);
        });
        connect(m_run, &CxJobRun::progressStep, this, [this](const QString& text, int steps) {
            if (m_dialog)
                m_dialog->Step(text, steps);
        });
        connect(m_run, &CxJobRun::finished, this, &JobWrite::Ended);
        m_run->Start(
            [write = std::move(write), path = m_path,
             written = m_written](CxSQL* sql, CvProgress* progress, CxJobLog*, QString* error) {
                const bool ok = write(sql, path, progress, error);
                written->store(ok);
                return ok;
            },
            Tr("Не удалось открыть соединение с базой данных"));
    }
    ~JobWrite() override {
        // Stops the job and waits for its end.
        delete m_run;
        // The parent's child too: gone already when the parent goes first.
        delete m_dialog.data();
        // A workbook its window did not live to open is not left behind.
        if (m_written->load() && !m_handedOver)
            QFile::remove(m_path);
    }
    JobWrite(const JobWrite&) = delete;
    JobWrite& operator=(const JobWrite&) = delete;

    bool IsRunning() const { return !m_ended; }
    const QString& Name() const { return m_name; }

private:
    void Ended(bool written, const QString& error) {
        m_ended = true;
        if (m_dialog)
            m_dialog->EndProgress();
        // Told once this write has gone from its window, by the window's own
        // loop; a window closed before that takes the write with it.
        QMetaObject::invokeMethod(
            this,
            [this, written, error] {
                QWidget* parent = m_parent;
                const QString path = m_path;
                m_handedOver = true;
                delete this;
                Finish(parent, path, written, error);
            },
            Qt::QueuedConnection);
    }

    QWidget* m_parent;
    QString m_name;
    QString m_path;
    CxJobRun* m_run;
    QPointer<CRepProgressDlg> m_dialog;
    // Set by the job: the workbook is whole in its place.
    std::shared_ptr<std::atomic<bool>> m_written = std::make_shared<std::atomic<bool>>(false);
    bool m_handedOver = false;
    bool m_ended = false;
};

// The writes of `window` and of the widgets inside it that still run.
QList<JobWrite*> RunningWrites(const QWidget* window) {
    QList<JobWrite*> running;
    for (QObject* child : window->findChildren<QObject*>(QLatin1String(kWrite)))
        if (auto* write = dynamic_cast<JobWrite*>(child); write && write->IsRunning())
            running << write;
    return running;
}
} // namespace

bool CxExcelWriting(const QWidget* window) {
    return !RunningWrites(window).isEmpty();
}

QString CxExcelWritingName(const QWidget* window) {
    const QList<JobWrite*> running = RunningWrites(window);
    return running.isEmpty() ? QString() : running.constFirst()->Name();
}

bool CxAgreeToStopExcel(QWidget* window, bool programEnds) {
    const QString name = CxExcelWritingName(window);
    if (name.isEmpty())
        return true;
    const QString question =
        programEnds ? Tr("Книга MS Excel «%1» еще записывается. Прервать запись и выйти из "
                         "программы?\nКнига не будет записана.")
                    : Tr("Книга MS Excel «%1» еще записывается. Прервать запись и закрыть окно?\n"
                         "Книга не будет записана.");
    return CxAsk(window, CxAskKind::YesNo, question.arg(name)) == IDYES;
}

void CxStopExcelWrites(QWidget* window) {
    // Each stops its job and waits for it; a workbook already written is
    // removed unopened.
    for (QObject* child : window->findChildren<QObject*>(QLatin1String(kWrite)))
        delete dynamic_cast<JobWrite*>(child);
}

void CxExportToExcel(QWidget* parent, const QString& name, CxSQL* base, CxXlsxWrite write) {
    // One write of a window at a time: a second press before the dialog
    // shows (and takes the input) is the same request.
    if (parent && parent->findChild<QObject*>(QLatin1String(kWrite), Qt::FindDirectChildrenOnly))
        return;
    new JobWrite(parent, name, base, std::move(write));
}
