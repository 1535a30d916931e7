/*
 * Builds the base document view: a vertical layout with a hidden information bar (an icon and a
 * rich-text label on a light background) above a padded body layout, where derived views put their
 * content. Closing goes through CanCloseFrame unless AgreeToClose has already taken the answer.
 * That answer is kept in m_closeAgreed until the next closeEvent uses it up, which also stops
 * workbook writes and stores the state once. The state covers the horizontal headers of named
 * owners and the named splitters, kept as base64 under "State\<name>" and restored by
 * OnInitialUpdate. Commands go through CxAnswerCommand to CanProcessCommand and ProcessCommand,
 * which by default handle nothing.
 */
#include "form_view.h"

#include "framework/core/documents/document.h"
#include "framework/core/tarvik_app.h"
#include "framework/widgets/export/excel_export.h"
#include "framework/widgets/icons.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

CxFormView::CxFormView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_infobar = new QWidget(this);
    m_infobar->setObjectName(QStringLiteral("infobar"));
    m_infobar->setAutoFillBackground(true);
    QPalette pal = m_infobar->palette();
    pal.setColor(QPalette::Window, QColor(233, 239, 248));
    m_infobar->setPalette(pal);
    auto* bar = new QHBoxLayout(m_infobar);
    bar->setContentsMargins(10, 6, 10, 6);
    m_infoIcon = new QLabel(m_infobar);
    m_infoText = new QLabel(m_infobar);
    m_infoText->setObjectName(QStringLiteral("infobarText"));
    m_infoText->setTextFormat(Qt::RichText);
    bar->addWidget(m_infoIcon);
    bar->addWidget(m_infoText, 1);
    // The bar stays hidden until SetInfobarStringIcon shows it, so a view without one starts right
    // at its body.
    m_infobar->hide();
    layout->addWidget(m_infobar);
    auto* body = new QWidget(this);
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(body, 1);
}

CxFormView::~CxFormView() = default;

CxDocument* CxFormView::GetDocument() const {
    return m_document;
}

void CxFormView::SetDocument(CxDocument* document) {
    m_document = document;
}

// Overrides that build their children should call this last, as CTrForm does, so that RestoreState
// finds the named headers and splitters.
bool CxFormView::OnInitialUpdate() {
    RestoreState();
    return true;
}

void CxFormView::OnInitialSetTitle(CxDocument* document) {
    if (document && !windowTitle().isEmpty())
        document->SetTitle(windowTitle());
}

void CxFormView::OnOpenArguments(const QStringList&) {}

int CxFormView::OnProcessURL(const QString&) {
    return 0;
}

// m_programEnds is true only while AgreeToClose runs, so a plain close asks as for a single
// window.
bool CxFormView::CanCloseFrame() {
    return CxAgreeToStopExcel(this, m_programEnds);
}

bool CxFormView::AsksBeforeClose() const {
    return CxExcelWriting(this);
}

// The scope guard clears m_programEnds on every return, including an exception from CanCloseFrame.
// The answer stays in m_closeAgreed until closeEvent uses it or WithdrawCloseAgreement clears it.
bool CxFormView::AgreeToClose(bool programEnds) {
    m_programEnds = programEnds;
    const auto asked = qScopeGuard([this] { m_programEnds = false; });
    m_closeAgreed = CanCloseFrame();
    return m_closeAgreed;
}

void CxFormView::OnSettingsChanged() {}

// Walks up to the nearest QMdiSubWindow so the whole tab closes, not just the view inside it; with
// no such ancestor the view closes itself.
void CxFormView::CloseFrame() {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) {
            frame->close();
            return;
        }
    close();
}

// The lambdas call the virtual methods, so a derived view's overrides answer both the state
// question and the run.
bool CxFormView::OnCmdMsg(unsigned id, CxCmdUI* ui) {
    return CxAnswerCommand(
        id, ui, [this](unsigned c, CxCmdUI& state) { return CanProcessCommand(c, state); },
        [this](unsigned c) { return ProcessCommand(c); });
}

bool CxFormView::CanProcessCommand(unsigned, CxCmdUI&) {
    return false;
}

bool CxFormView::ProcessCommand(unsigned) {
    return false;
}

// For example, the name "TrForm" gives the section "State\TrForm".
QString CxFormView::StateSection() const {
    return QStringLiteral("State\\") + m_stateName;
}

// Headers are keyed by their owner's name plus ".h": a table named "texts" keeps its column widths
// under "texts.h". Splitters are keyed by their own name; unnamed children are skipped.
void CxFormView::StoreState() {
    if (m_stateName.isEmpty())
        return;
    // Column widths, splitters and the current tab of named children.
    for (QHeaderView* header : findChildren<QHeaderView*>())
        if (QWidget* owner = header->parentWidget();
            owner && !owner->objectName().isEmpty() && header->orientation() == Qt::Horizontal)
            CTarvikApp::WriteProfileString(StateSection(), owner->objectName() + u'.' + u'h',
                                           QString::fromLatin1(header->saveState().toBase64()));
    for (QSplitter* splitter : findChildren<QSplitter*>())
        if (!splitter->objectName().isEmpty())
            CTarvikApp::WriteProfileString(StateSection(), splitter->objectName(),
                                           QString::fromLatin1(splitter->saveState().toBase64()));
}

void CxFormView::RestoreState() {
    if (m_stateName.isEmpty())
        return;
    for (QHeaderView* header : findChildren<QHeaderView*>())
        if (QWidget* owner = header->parentWidget();
            owner && !owner->objectName().isEmpty() && header->orientation() == Qt::Horizontal) {
            const QByteArray state = QByteArray::fromBase64(
                CTarvikApp::GetProfileString(StateSection(), owner->objectName() + u'.' + u'h')
                    .toLatin1());
            // A missing key reads as empty and leaves the header as the view built it.
            if (!state.isEmpty())
                header->restoreState(state);
        }
    for (QSplitter* splitter : findChildren<QSplitter*>())
        if (!splitter->objectName().isEmpty()) {
            const QByteArray state = QByteArray::fromBase64(
                CTarvikApp::GetProfileString(StateSection(), splitter->objectName()).toLatin1());
            if (!state.isEmpty())
                splitter->restoreState(state);
        }
}

// The text is split at the first newline only: "Save\nChanges are lost" shows a bold "Save", a
// line break, then "Changes are lost". Both parts are escaped, so a "<" shows as a character.
void CxFormView::SetInfobarStringIcon(const QString& text, int icon) {
    const qsizetype nl = text.indexOf(u'\n');
    const QString title = nl < 0 ? text : text.left(nl);
    const QString line = nl < 0 ? QString() : text.mid(nl + 1);
    m_infoText->setText(
        QStringLiteral("<b>%1</b>").arg(title.toHtmlEscaped()) +
        (line.isEmpty() ? QString() : QStringLiteral("<br>") + line.toHtmlEscaped()));
    const QIcon pic = CxIcons::Get(icon);
    m_infoIcon->setPixmap(pic.pixmap(32, 32));
    // With a null icon the label is hidden, so the text starts at the bar's left edge.
    m_infoIcon->setVisible(!pic.isNull());
    m_infobar->show();
}

void CxFormView::closeEvent(QCloseEvent* event) {
    // std::exchange uses up the agreement, so it covers one close only. Without it, CanCloseFrame
    // is asked and a refusal leaves the window open.
    if (!std::exchange(m_closeAgreed, false) && !CanCloseFrame()) {
        event->ignore();
        return;
    }
    // Agreed: a workbook still being written goes with the window.
    CxStopExcelWrites(this);
    // The state is written only on the first accepted close, even if the view gets another close
    // event.
    if (!m_stateStored) {
        m_stateStored = true;
        StoreState();
    }
    QWidget::closeEvent(event);
}
