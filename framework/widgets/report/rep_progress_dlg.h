#pragma once
// The progress of a report's long work that runs while the window's own loop
// turns (a workbook's job, the engine's sheets), as a window over the report:
// the work's title, what is being done (the step's caption), a bar and
// «Прервать». It is not modal: the windows answer meanwhile, and closing
// them is theirs to decide. It shows only when the work lasts (a short one
// is over before it would show).
#include "framework/core/progress.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class CRepProgressDlg : public QDialog, public CvProgress {
    Q_OBJECT
public:
    explicit CRepProgressDlg(QWidget* parent = nullptr);

    void BeginProgress(const QString& title, int count) override;
    void SetRange(int count, const QString& caption) override;
    void Step(const QString& text = QString(), int steps = 1) override;
    void EndProgress(const QString& text = QString()) override;
    bool IsCancelled() const override { return m_cancelled; }

    // What the cancel button does: the work stops at its next step.
    void Cancel();
    // How long the work runs before the dialog shows (ms); the default for
    // new dialogs (tests show it at once).
    static void SetDefaultShowDelay(int ms);
    QLabel* Caption() const { return m_caption; }
    QLabel* Detail() const { return m_detail; }
    QProgressBar* Bar() const { return m_bar; }
    QPushButton* CancelButton() const { return m_cancel; }

signals:
    // The user asked for the stop (once).
    void cancelRequested();

protected:
    // Esc and the window's close button stop the work; the dialog itself
    // stays until the work has ended.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_caption;
    QLabel* m_detail;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    QTimer* m_showTimer;
    int m_showDelay;
    bool m_cancelled = false;
    bool m_running = false;
};
