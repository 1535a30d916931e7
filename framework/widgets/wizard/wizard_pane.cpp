#include "wizard_pane.h"

#include "framework/core/sql_connection.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "wizard_dlg.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr CxTr Tr;
// The log's colours: a warning, an error.
constexpr QRgb kWarningColor = 0xa05a00;
constexpr QRgb kErrorColor = 0xb00020;
// A job whose progress has not moved for this long (ms) is in one long step
// (a statement the server works on for minutes): its bar turns busy and its
// line says how long the step has taken, so the user sees it is alive.
constexpr qint64 kQuietMs = 2000;
constexpr int kQuietTickMs = 1000;

QString LineBreaks(QString html) {
    html.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    html.replace(u'\n', QLatin1String("<br>"));
    html.replace(u'\r', QLatin1String("<br>"));
    html.replace(u'\t', QLatin1String("&nbsp;&nbsp;&nbsp;&nbsp;"));
    return html;
}

QTextBrowser* MarkupView(QWidget* parent) {
    auto* view = new QTextBrowser(parent);
    view->setOpenExternalLinks(false);
    view->setOpenLinks(false);
    view->setFrameShape(QFrame::NoFrame);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, parent->palette().color(QPalette::Window));
    view->setPalette(palette);
    return view;
}
} // namespace

QString CxWizardMarkupToHtml(const QString& markup) {
    QString html = markup;
    html.replace(QLatin1String("<warning>"),
                 QLatin1String("<span style=\"color:#b00020; font-weight:bold\">"));
    html.replace(QLatin1String("</warning>"), QLatin1String("</span>"));
    // A heading ends its line already: the line break after it would add an
    // empty line.
    html.replace(QLatin1String("</h1>\n"), QLatin1String("</h1>"));
    return LineBreaks(html);
}

QString CxWizardLogLineToHtml(const QString& text) {
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1String("[bold]"), QLatin1String("<b>"));
    html.replace(QLatin1String("[/bold]"), QLatin1String("</b>"));
    html.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    html.replace(u'\n', QLatin1String("<br>"));
    html.replace(u'\r', QLatin1String("<br>"));
    // Blanks and tabs as they are: a continued line often begins with one.
    return QStringLiteral("<span style=\"white-space:pre-wrap\">") + html +
           QStringLiteral("</span>");
}

// --- CWizardPane ---

CWizardPane::CWizardPane(QWidget* parent) : QWidget(parent) {}

QString CWizardPane::GetPaneTitle() const {
    return QString();
}

QVariant CWizardPane::GetVar(const QString& name, const QVariant& defaultValue) const {
    return m_wizard ? m_wizard->GetVar(name, defaultValue) : defaultValue;
}

void CWizardPane::SetVar(const QString& name, const QVariant& value) {
    if (m_wizard)
        m_wizard->SetVar(name, value);
}

void CWizardPane::UpdateButtons() {
    if (m_wizard)
        m_wizard->UpdateButtons();
}

// --- CWizardPanePreStart ---

CWizardPanePreStart::CWizardPanePreStart(const QString& markup, QWidget* parent)
    : CWizardPane(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_text = MarkupView(this);
    layout->addWidget(m_text);
    SetText(markup);
}

QString CWizardPanePreStart::GetPaneTitle() const {
    return Tr("Начало", "CWizardPanePreStart");
}

void CWizardPanePreStart::SetText(const QString& markup) {
    m_text->setHtml(CxWizardMarkupToHtml(markup));
}

// --- CWizardPaneProcessor ---

CWizardPaneProcessor::CWizardPaneProcessor(QWidget* parent) : CWizardPane(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_summaryView = MarkupView(this);
    m_summaryView->setObjectName(QStringLiteral("WizardSummary"));
    layout->addWidget(m_summaryView, 1);

    m_runArea = new QWidget(this);
    auto* run = new QVBoxLayout(m_runArea);
    run->setContentsMargins(0, 0, 0, 0);
    m_caption = new QLabel(m_runArea);
    m_caption->setObjectName(QStringLiteral("WizardCaption"));
    m_caption->setWordWrap(true);
    run->addWidget(m_caption);
    m_bar = new QProgressBar(m_runArea);
    m_bar->setRange(0, 1);
    m_bar->setValue(0);
    run->addWidget(m_bar);
    m_status = new QLabel(m_runArea);
    m_status->setObjectName(QStringLiteral("WizardStatus"));
    m_status->setWordWrap(true);
    m_status->setTextFormat(Qt::PlainText);
    run->addWidget(m_status);
    m_log = new QPlainTextEdit(m_runArea);
    m_log->setObjectName(QStringLiteral("WizardLog"));
    m_log->setReadOnly(true);
    m_log->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_log->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    run->addWidget(m_log, 1);
    m_flush = new QTimer(this);
    m_flush->setSingleShot(true);
    m_flush->setInterval(0);
    connect(m_flush, &QTimer::timeout, this, [this] { Flush(kLogLinesPerShare); });
    m_quiet = new QTimer(this);
    m_quiet->setInterval(kQuietTickMs);
    connect(m_quiet, &QTimer::timeout, this, &CWizardPaneProcessor::ShowQuiet);
    layout->addWidget(m_runArea, 3);
    ShowRun(false);
}

CxSQL* CWizardPaneProcessor::JobConnection() const {
    return g_pBaseSQLConnection.get();
}

QString CWizardPaneProcessor::GetPaneTitle() const {
    return Tr("Выполнение", "CWizardPaneProcessor");
}

QString CWizardPaneProcessor::GetRunText() const {
    return Tr("Выполнить", "CWizardPaneProcessor");
}

void CWizardPaneProcessor::SetSummary(const QString& markup) {
    m_summary = markup;
    m_summaryView->setHtml(CxWizardMarkupToHtml(GetSummary()));
}

void CWizardPaneProcessor::OnSetActive() {
    // The summary may depend on what earlier pages chose.
    m_summaryView->setHtml(CxWizardMarkupToHtml(GetSummary()));
}

void CWizardPaneProcessor::ShowRun(bool running) {
    m_summaryView->setVisible(!running);
    m_runArea->setVisible(running);
}

void CWizardPaneProcessor::SetBar(int maximum, int value) {
    m_sinceMove.start();
    m_bar->setRange(0, maximum);
    m_bar->setValue(value);
    m_barMax = maximum;
    m_barValue = value;
    if (m_busy) {
        m_busy = false;
        // The step's own line again, unless the run has said more meanwhile.
        if (m_status->text() == m_quietText)
            m_status->setText(m_quietBase);
    }
    if (!m_quiet->isActive())
        m_quiet->start();
}

void CWizardPaneProcessor::ShowQuiet() {
    if (!GetParent() || !GetParent()->IsJobRunning()) {
        // The job has ended: its bar shows where it stopped.
        m_quiet->stop();
        if (m_busy) {
            m_busy = false;
            m_bar->setRange(0, m_barMax);
            m_bar->setValue(m_barValue);
        }
        return;
    }
    if (m_sinceMove.elapsed() < kQuietMs)
        return;
    if (!m_busy || m_status->text() != m_quietText)
        m_quietBase = m_status->text();
    if (!m_busy) {
        m_busy = true;
        m_bar->setRange(0, 0);
    }
    const qint64 seconds = m_sinceMove.elapsed() / 1000;
    const QString time =
        QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar(u'0'));
    m_quietText = m_quietBase.isEmpty()
                      ? Tr("Прошло %1", "CWizardPaneProcessor").arg(time)
                      : Tr("%1 (прошло %2)", "CWizardPaneProcessor").arg(m_quietBase, time);
    m_status->setText(m_quietText);
}

void CWizardPaneProcessor::Append(const QString& text, LineKind kind, bool newLine) {
    // Lines come in bursts (a merge names thousands of clients at its end):
    // they wait here and go to the view a share at a time, the window
    // answering between two shares.
    m_pending.append({text, kind, newLine});
    if (!m_flush->isActive())
        m_flush->start();
}

void CWizardPaneProcessor::Flush(qsizetype lines) const {
    if (m_pending.isEmpty())
        return;
    const qsizetype done = lines < 0 ? m_pending.size() : std::min(lines, m_pending.size());
    QScrollBar* bar = m_log->verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum();
    QTextDocument* document = m_log->document();
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    for (qsizetype i = 0; i < done; ++i) {
        const PendingLine& line = m_pending[i];
        // A new line starts plain: the look of the line before stays there.
        if (line.newLine && !document->isEmpty())
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        // The text goes in as it is, with formats for its look: parsing each
        // line as markup made a burst of lines hold the window.
        QTextCharFormat format;
        if (line.kind == LineKind::Warning) {
            format.setForeground(QColor(kWarningColor));
        } else if (line.kind == LineKind::Error) {
            format.setForeground(QColor(kErrorColor));
            format.setFontWeight(QFont::Bold);
        }
        QString text = line.text;
        text.replace(QLatin1String("\r\n"), QChar(QChar::LineSeparator));
        text.replace(u'\n', QChar(QChar::LineSeparator));
        text.replace(u'\r', QChar(QChar::LineSeparator));
        // "[bold]" ... "[/bold]" marks a part of the line as bold.
        bool bold = false;
        qsizetype from = 0;
        while (from <= text.size()) {
            const QLatin1String mark = bold ? QLatin1String("[/bold]") : QLatin1String("[bold]");
            qsizetype at = text.indexOf(mark, from);
            if (at < 0)
                at = text.size();
            if (at > from) {
                QTextCharFormat part = format;
                if (bold)
                    part.setFontWeight(QFont::Bold);
                cursor.insertText(text.mid(from, at - from), part);
            }
            from = at + mark.size();
            bold = !bold;
        }
    }
    cursor.endEditBlock();
    m_pending.remove(0, done);
    // The log follows the run unless the user scrolled back to read.
    if (atEnd)
        bar->setValue(bar->maximum());
    if (!m_pending.isEmpty())
        m_flush->start();
}

void CWizardPaneProcessor::AddInfoMessage(const QString& text, int flag) {
    Append(text, LineKind::Info, flag != 0);
}

void CWizardPaneProcessor::AddWarning(const QString& text, int flag) {
    if (flag)
        ++m_warnings;
    else
        ++m_errors;
    Append(text, flag ? LineKind::Warning : LineKind::Error, true);
}

QString CWizardPaneProcessor::GetLogText() const {
    Flush(-1);
    QString text = m_log->toPlainText();
    // Line breaks inside a line come back as line separators.
    text.replace(QChar(QChar::LineSeparator), u'\n');
    return text;
}
