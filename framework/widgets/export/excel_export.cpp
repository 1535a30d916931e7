#include "framework/widgets/export/excel_export.h"

#include "framework/core/translation.h"
#include "framework/widgets/export/xlsx_export.h"
#include "framework/widgets/message_box.h"
#include "framework/widgets/open_external.h"
#include "framework/widgets/report/rep_progress_dlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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
    void Cancel() { m_cancelled = true; }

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

namespace {
constexpr char kOffThreadWrite[] = "xlsxWrite";

// A write on a thread of its own with its dialog, the parent's child: it
// takes the thread's end as a notice and deletes itself then; a parent that
// goes first stops the write and waits for it.
class OffThreadWrite : public QObject {
public:
    OffThreadWrite(QWidget* parent, const QString& name, const QString& path, CxXlsxWrite write)
        : QObject(parent), m_parent(parent), m_path(path),
          m_progress(std::make_shared<ThreadProgress>()), m_dialog(new CRepProgressDlg(parent)) {
        setObjectName(QLatin1String(kOffThreadWrite));
        m_thread.reset(QThread::create([this, write = std::move(write)] {
            m_written = write(m_path, m_progress.get(), &m_error);
        }));
        m_dialog->SetLoopRunsElsewhere(true);
        m_dialog->BeginProgress(name, -1);
        connect(m_thread.get(), &QThread::finished, this, &OffThreadWrite::Ended);
        m_look.setInterval(kLookMs);
        connect(&m_look, &QTimer::timeout, this, [this] {
            if (m_dialog)
                m_progress->Show(*m_dialog);
        });
        m_thread->start();
        m_look.start();
    }
    ~OffThreadWrite() override {
        m_progress->Cancel();
        m_thread->wait();
        // The parent's child too: gone already when the parent goes first.
        delete m_dialog.data();
        // A workbook its window did not live to open is not left behind.
        if (m_written && !m_handedOver)
            QFile::remove(m_path);
    }
    OffThreadWrite(const OffThreadWrite&) = delete;
    OffThreadWrite& operator=(const OffThreadWrite&) = delete;

private:
    void Ended() {
        m_look.stop();
        if (m_dialog)
            m_dialog->EndProgress();
        // Told once this write has gone from its window, by the window's own
        // loop; a window closed before that takes the write with it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                QWidget* parent = m_parent;
                const QString path = m_path;
                const bool written = m_written;
                const QString error = m_error;
                m_handedOver = true;
                delete this;
                Finish(parent, path, written, error);
            },
            Qt::QueuedConnection);
    }

    QWidget* m_parent;
    QString m_path;
    std::shared_ptr<ThreadProgress> m_progress;
    QPointer<CRepProgressDlg> m_dialog;
    QTimer m_look;
    std::unique_ptr<QThread> m_thread;
    // Written by the thread, read once it has ended.
    bool m_written = false;
    QString m_error;
    bool m_handedOver = false;
};
} // namespace

void CxExportToExcelOffThread(QWidget* parent, const QString& name, CxXlsxWrite write) {
    // One write of a window at a time: a second press before the dialog
    // shows (and takes the input) is the same request.
    if (parent &&
        parent->findChild<QObject*>(QLatin1String(kOffThreadWrite), Qt::FindDirectChildrenOnly))
        return;
    new OffThreadWrite(parent, name, XlsxTempPath(name), std::move(write));
}
