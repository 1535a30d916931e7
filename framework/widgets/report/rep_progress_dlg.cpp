/*
 * Shows a report's long work in a dialog that appears only if the work lasts: BeginProgress starts
 * a single-shot timer, the dialog shows when it fires while the work still runs, and EndProgress
 * stops the timer and hides the dialog. Meanwhile the work reports through SetRange and Step,
 * which set the caption, a shortened detail line and the bar. The button, Esc and the window's
 * close all lead to Cancel while the work runs; it marks the run cancelled and emits
 * cancelRequested, and the work polls IsCancelled.
 */
#include "rep_progress_dlg.h"

#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Copied into each dialog when it is built, so a change leaves dialogs that already exist as they
// were.
int g_defaultShowDelay = 400;
// A long step caption is shown cut to a few lines.
constexpr int kDetailChars = 300;

constexpr CxTr Tr;
} // namespace

void CRepProgressDlg::SetDefaultShowDelay(int ms) {
    g_defaultShowDelay = ms;
}

CRepProgressDlg::CRepProgressDlg(QWidget* parent)
    : QDialog(parent), m_caption(new QLabel(this)), m_detail(new QLabel(this)),
      m_bar(new QProgressBar(this)), m_cancel(new QPushButton(this)), m_showTimer(new QTimer(this)),
      m_showDelay(g_defaultShowDelay) {
    setObjectName(QStringLiteral("CRepProgressDlg"));
    m_showTimer->setSingleShot(true);
    connect(m_showTimer, &QTimer::timeout, this, [this] {
        // Checked again so that the dialog never appears for work that has already ended.
        if (m_running) {
            show();
            raise();
        }
    });
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMinimumWidth(480);
    auto* layout = new QVBoxLayout(this);
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->setWordWrap(true);
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    m_detail->setObjectName(QStringLiteral("detail"));
    m_detail->setWordWrap(true);
    m_detail->setTextFormat(Qt::PlainText);
    // Room for three lines of detail is kept even while the detail is empty.
    m_detail->setMinimumHeight(m_detail->fontMetrics().lineSpacing() * 3);
    m_detail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont small = m_detail->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_detail->setFont(small);
    m_bar->setObjectName(QStringLiteral("bar"));
    m_bar->setTextVisible(false);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setText(Tr("Прервать", "CRepProgressDlg::Cancel"));
    layout->addWidget(m_caption);
    layout->addWidget(m_detail, 1);
    layout->addWidget(m_bar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &CRepProgressDlg::Cancel);
}

void CRepProgressDlg::Cancel() {
    // A second press, Esc or close does nothing, so the signal goes out once per run.
    if (m_cancelled)
        return;
    m_cancelled = true;
    m_cancel->setEnabled(false);
    m_cancel->setText(Tr("Прерывается...", "CRepProgressDlg::Cancel"));
    m_caption->setText(Tr("Формирование отчета прерывается, дождитесь окончания текущего шага",
                          "CRepProgressDlg::Cancel"));
    emit cancelRequested();
}

void CRepProgressDlg::reject() {
    if (m_running)
        Cancel();
    else
        QDialog::reject();
}

void CRepProgressDlg::closeEvent(QCloseEvent* event) {
    if (m_running) {
        Cancel();
        // Ignored so that the window stays until EndProgress hides it.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CRepProgressDlg::BeginProgress(const QString& title, int count) {
    m_running = true;
    // A new run starts uncancelled whatever the run before did.
    m_cancelled = false;
    setWindowTitle(title);
    m_caption->setText(title);
    m_detail->clear();
    // A count of zero or less gives the range 0..0, which the bar shows as busy with no known end.
    m_bar->setRange(0, count > 0 ? count : 0);
    m_bar->setValue(0);
    m_showTimer->start(m_showDelay);
}

void CRepProgressDlg::SetRange(int count, const QString& caption) {
    // Once cancelled, the caption keeps the notice that the work is stopping.
    if (!m_cancelled && !caption.isEmpty())
        m_caption->setText(caption);
    m_bar->setRange(0, count > 0 ? count : 0);
    m_bar->setValue(0);
}

void CRepProgressDlg::Step(const QString& text, int steps) {
    if (!text.isEmpty()) {
        // Runs of whitespace and line breaks become single spaces before the cut, so a
        // 500-character text shows its first 300 characters and an ellipsis.
        QString shown = text.simplified();
        if (shown.size() > kDetailChars)
            shown = shown.left(kDetailChars) + QStringLiteral("…");
        m_detail->setText(shown);
    }
    // A busy bar does not move, and the value stops at the maximum: at 9 of 10, three steps give
    // 10.
    if (steps > 0 && m_bar->maximum() > 0)
        m_bar->setValue(qMin(m_bar->maximum(), m_bar->value() + steps));
}

void CRepProgressDlg::EndProgress(const QString&) {
    // The text is not used; the dialog is only hidden and stays ready for the next run.
    m_running = false;
    m_showTimer->stop();
    hide();
}
