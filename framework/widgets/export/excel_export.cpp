#include "framework/widgets/export/excel_export.h"

#include "framework/core/translation.h"
#include "framework/widgets/export/xlsx_export.h"
#include "framework/widgets/message_box.h"
#include "framework/widgets/open_external.h"
#include "framework/widgets/report/rep_progress_dlg.h"

#include <QDir>
#include <QEventLoop>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <memory>

namespace {
// How often the window takes in the progress of a write on its own thread
// (ms): the dialog follows it and the cancel reaches it at once.
constexpr int kLookMs = 50;

// The progress of a write on a thread of its own: the write notes it here,
// and the window hands it to its dialog at each look; the dialog's cancel
// comes back the same way.
class ThreadProgress : public CvProgress {
public:
    void BeginProgress(const QString& title, int count) override {
        const QMutexLocker lock(&m_mutex);
        m_caption = title;
        m_count = count;
        m_done = 0;
        m_newRange = true;
    }
    void SetRange(int count, const QString& caption) override {
        const QMutexLocker lock(&m_mutex);
        m_caption = caption;
        m_count = count;
        m_done = 0;
        m_newRange = true;
    }
    void Step(const QString& text, int steps) override {
        const QMutexLocker lock(&m_mutex);
        if (!text.isEmpty())
            m_text = text;
        m_done += steps;
    }
    void EndProgress(const QString&) override {}
    bool IsCancelled() const override { return m_cancelled.load(); }

    // On the window's thread: what changed since the last look goes to the
    // dialog, and its cancel to the write.
    void Show(CRepProgressDlg& dialog) {
        if (dialog.IsCancelled())
            m_cancelled = true;
        QString caption;
        QString text;
        int count = 0;
        int steps = 0;
        bool newRange = false;
        {
            const QMutexLocker lock(&m_mutex);
            newRange = std::exchange(m_newRange, false);
            caption = m_caption;
            count = m_count;
            text = std::exchange(m_text, QString());
            steps = m_done - m_shown;
            m_shown = m_done;
        }
        if (newRange)
            dialog.SetRange(count, caption);
        dialog.Step(text, steps);
    }

private:
    QMutex m_mutex;
    QString m_caption;
    QString m_text;
    int m_count = -1;
    int m_done = 0;
    int m_shown = 0;
    bool m_newRange = false;
    std::atomic<bool> m_cancelled = false;
};

// Opens the workbook written, or says where it is when the desktop has no
// program for it.
void OpenWritten(QWidget* parent, const QString& path) {
    const QPointer<QWidget> window(parent);
    CxOpenExternal(QUrl::fromLocalFile(path), parent, [window, path](bool opened) {
        if (!opened)
            CxMessage(window, CxMessageIcon::Warning,
                      CxTr()("Файл «%1» записан, но открыть его не удалось: нет программы "
                             "для файлов Excel.",
                             "CxExportToExcel")
                          .arg(QDir::toNativeSeparators(path)));
    });
}

// The end of a write: a failure told, a workbook written opened.
QString Finish(QWidget* parent, const QString& path, bool written, const QString& error) {
    if (!written) {
        if (!error.isEmpty())
            CxMessage(parent, CxMessageIcon::Error, error);
        return QString();
    }
    OpenWritten(parent, path);
    return path;
}
} // namespace

QString CxExportToExcel(QWidget* parent, const QString& name, const CxXlsxWrite& write) {
    const QString path = XlsxTempPath(name);
    QString error;
    bool written = false;
    {
        CRepProgressDlg progress(parent);
        written = write(path, &progress, &error);
    }
    return Finish(parent, path, written, error);
}

QString CxExportToExcelOffThread(QWidget* parent, const QString& name, CxXlsxWrite write) {
    const QString path = XlsxTempPath(name);
    auto progress = std::make_shared<ThreadProgress>();
    struct Outcome {
        bool written = false;
        QString error;
    };
    auto outcome = std::make_shared<Outcome>();
    std::unique_ptr<QThread> thread(
        QThread::create([write = std::move(write), path, progress, outcome] {
            outcome->written = write(path, progress.get(), &outcome->error);
        }));
    {
        CRepProgressDlg dialog(parent);
        dialog.SetLoopRunsElsewhere(true);
        dialog.BeginProgress(name, -1);
        bool ended = false;
        QObject::connect(thread.get(), &QThread::finished, &dialog, [&ended] { ended = true; });
        QTimer look;
        look.setInterval(kLookMs);
        QObject::connect(&look, &QTimer::timeout, &dialog, [&] { progress->Show(dialog); });
        thread->start();
        look.start();
        QEventLoop loop;
        while (!ended) {
            // Until the dialog shows (and is modal), no input reaches the
            // window; then the dialog takes it, its cancel too.
            const QEventLoop::ProcessEventsFlags input =
                dialog.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
            loop.processEvents(input | QEventLoop::WaitForMoreEvents);
        }
        thread->wait();
        dialog.EndProgress();
    }
    return Finish(parent, path, outcome->written, outcome->error);
}
