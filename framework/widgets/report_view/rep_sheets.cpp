#include "rep_sheets.h"

#include "framework/core/translation.h"
#include "rep_pane.h"

namespace {
constexpr CxTr Tr;
constexpr char kName[] = "repSheets";
// The engine lays a sheet out at 96 CSS pixels an inch.
constexpr double kCssPixelsPerInch = 96;
} // namespace

bool CRepSheets::Start(QWidget* window, CRepPane* pane, Ask ask, Done done) {
    if (Running(window))
        return false;
    auto* sheets = new CRepSheets(window, pane, std::move(ask), std::move(done));
    sheets->LayOut();
    return true;
}

CRepSheets* CRepSheets::Running(const QWidget* window) {
    return window->findChild<CRepSheets*>(QLatin1String(kName), Qt::FindDirectChildrenOnly);
}

CRepSheets::CRepSheets(QWidget* window, CRepPane* pane, Ask ask, Done done)
    : QObject(window), m_pane(pane), m_ask(std::move(ask)), m_done(std::move(done)),
      m_progress(new CRepProgressDlg(window)) {
    setObjectName(QLatin1String(kName));
    connect(m_progress, &CRepProgressDlg::cancelRequested, this, &CRepSheets::Cancel);
    // A long report's sheets take seconds, then a minute, and the engine
    // tells nothing of how far it is.
    m_progress->BeginProgress(Tr("Подготовка листов отчета", "CRepView::Sheets"), -1);
}

CRepSheets::~CRepSheets() {
    // The dialog is the window's child: it may have gone with the window.
    delete m_progress.data();
}

void CRepSheets::LayOut() {
    const QPageLayout& sheets = m_ask.sheets;
    if (!m_ask.chooseOrientation || sheets.orientation() == QPageLayout::Landscape || !m_pane) {
        Print();
        return;
    }
    // A page wider than a portrait sheet goes on landscape sheets, so that
    // wide tables keep their rows on one line where they can; sheets set up
    // landscape stay landscape.
    const double portrait = sheets.paintRect(QPageLayout::Inch).width() * kCssPixelsPerInch;
    m_pane->NeededWidth(portrait, this, [this, portrait](double needed) {
        if (needed > portrait + 1)
            m_ask.sheets.setOrientation(QPageLayout::Landscape);
        Print();
    });
}

void CRepSheets::Print() {
    if (m_ask.forPaper)
        m_ask.sheets = m_ask.forPaper(m_ask.sheets);
    if (m_ask.pdf.isEmpty()) {
        Finish(true, QString());
        return;
    }
    if (!m_pane) {
        Finish(false, QString());
        return;
    }
    m_pane->WritePdf(m_ask.pdf, m_ask.sheets, this,
                     [this](bool ok, const QString& error) { Finish(ok, error); });
}

void CRepSheets::Cancel() {
    Finish(false, QString());
}

void CRepSheets::Finish(bool ok, const QString& error) {
    if (!m_done)
        return;
    // Gone from the window at once: what `done` starts may prepare sheets
    // again (a preview's «Печать»). The engine's work still under way goes
    // with this object.
    setObjectName(QString());
    if (m_progress)
        m_progress->EndProgress();
    deleteLater();
    std::exchange(m_done, {})(ok, m_ask.sheets, error);
}
