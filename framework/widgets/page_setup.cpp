/*
 * Keeps the paper, orientation and margins of the printed sheets in the settings as three texts
 * under one section. Layout reads the texts and FromTexts turns them back into a page layout,
 * falling back to Default for anything it cannot read. Store writes them through ToTexts.
 * RunDialog loads the stored layout into a printer, lets Qt's page set-up dialog edit it, and
 * stores the printer's layout when the user accepts.
 */
#include "page_setup.h"

#include "dialog.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"

#include <QPageSetupDialog>
#include <QPrinter>
#include <QStringList>
#include <cstdio>

namespace {
constexpr CxTr Tr("CxPageSetup");
const QString kSection = QStringLiteral("Settings\\PageSetup");
const QString kPaper = QStringLiteral("Paper");
const QString kOrientation = QStringLiteral("Orientation");
const QString kMargins = QStringLiteral("Margins");
const QString kLandscape = QStringLiteral("landscape");
const QString kPortrait = QStringLiteral("portrait");

// Hundredths of a millimetre, without the zeros after the point.
QString Millimetres(double value) {
    // Two decimals, then the trailing zeros and a bare point go: 210.50 gives "210.5", and 297.00
    // gives "297." and then "297".
    QString text = QString::number(value, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// Qt's page set-up warns on a machine without a printer that it is "for
// native printers" only; it sets up the PDF's sheets all the same, so the
// warning says nothing to the user and is left out.
QtMessageHandler g_previousHandler = nullptr;
// Drops only the warning that starts with the page set-up dialog's text. Every other message goes
// on to the handler that stood before, or straight to stderr when there was none.
void WithoutPrinterWarning(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && text.startsWith(QLatin1String("QPageSetupDialog: Cannot be used")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}
} // namespace

QPageLayout CxPageSetup::Default() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

CxPageSetup::Texts CxPageSetup::ToTexts(const QPageLayout& layout) {
    Texts texts;
    const QPageSize size = layout.pageSize();
    // A standard size is written by its Qt key. A custom one is written as width "x" height in
    // millimetres, for example "215.9x279.4".
    if (size.id() != QPageSize::Custom) {
        texts.paper = QPageSize::key(size.id());
    } else {
        const QSizeF mm = size.size(QPageSize::Millimeter);
        texts.paper = Millimetres(mm.width()) + u'x' + Millimetres(mm.height());
    }
    texts.orientation = layout.orientation() == QPageLayout::Landscape ? kLandscape : kPortrait;
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    texts.margins = QStringList{Millimetres(m.left()), Millimetres(m.top()), Millimetres(m.right()),
                                Millimetres(m.bottom())}
                        .join(u' ');
    return texts;
}

QPageLayout CxPageSetup::FromTexts(const Texts& texts) {
    QPageSize size;
    // Looks for the first standard id whose key equals the text, stopping as soon as one matches.
    // Custom is skipped, so a text equal to its key never yields a page without a size.
    for (int id = 0; id < QPageSize::LastPageSize && !size.isValid(); ++id)
        if (id != QPageSize::Custom && QPageSize::key(QPageSize::PageSizeId(id)) == texts.paper)
            size = QPageSize(QPageSize::PageSizeId(id));
    // Read as "WxH" millimetres. "100x150" gives a custom sheet, while "10x297" (below 20) or
    // "A9x1" (not a number) give no sheet, so the default layout is returned.
    if (!size.isValid()) {
        const QStringList wh = texts.paper.split(u'x');
        bool okW = false;
        bool okH = false;
        const double w = wh.value(0).toDouble(&okW);
        const double h = wh.value(1).toDouble(&okH);
        // Sheets from a stamp to a poster; anything else is no paper.
        if (wh.size() == 2 && okW && okH && w >= 20 && h >= 20 && w <= 2000 && h <= 2000)
            size = QPageSize(QSizeF(w, h), QPageSize::Millimeter);
    }
    if (!size.isValid())
        return Default();
    // Reading stops at the first part that is not a number or is negative, and the margins are
    // taken only when exactly four were read. So "5 5 -1 5" yields three values and falls back to
    // 10 mm all round.
    const QStringList parts = texts.margins.split(u' ', Qt::SkipEmptyParts);
    QList<double> margins;
    for (const QString& part : parts) {
        bool ok = false;
        const double value = part.toDouble(&ok);
        if (!ok || value < 0)
            break;
        margins << value;
    }
    QMarginsF m(10, 10, 10, 10);
    if (margins.size() == 4)
        m = QMarginsF(margins[0], margins[1], margins[2], margins[3]);
    // Any text other than "landscape", including an empty one, gives portrait.
    const auto orientation =
        texts.orientation == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    QPageLayout layout(size, orientation, m, QPageLayout::Millimeter);
    // Margins that leave no room for the page are not the user's choice.
    if (!layout.isValid() || layout.paintRect(QPageLayout::Millimeter).width() < 20 ||
        layout.paintRect(QPageLayout::Millimeter).height() < 20)
        layout.setMargins(QMarginsF(10, 10, 10, 10));
    return layout;
}

QPageLayout CxPageSetup::Layout() {
    Texts texts;
    // An empty paper text means nothing was ever stored, so the default is returned without
    // reading the other two keys.
    texts.paper = CTarvikApp::GetProfileString(kSection, kPaper);
    if (texts.paper.isEmpty())
        return Default();
    texts.orientation = CTarvikApp::GetProfileString(kSection, kOrientation);
    texts.margins = CTarvikApp::GetProfileString(kSection, kMargins);
    return FromTexts(texts);
}

bool CxPageSetup::Store(const QPageLayout& layout) {
    const Texts texts = ToTexts(layout);
    // The writes stop at the first failure, so a failed write can leave the earlier keys written
    // and the later ones as they were.
    return CTarvikApp::WriteProfileString(kSection, kPaper, texts.paper) &&
           CTarvikApp::WriteProfileString(kSection, kOrientation, texts.orientation) &&
           CTarvikApp::WriteProfileString(kSection, kMargins, texts.margins);
}

bool CxPageSetup::RunDialog(QWidget* parent, QString* error) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(Layout());
    // The filter stands only while the dialog is being built and is put back before the dialog
    // runs. Warnings given while it runs are therefore passed through unchanged.
    g_previousHandler = qInstallMessageHandler(&WithoutPrinterWarning);
    QPageSetupDialog dialog(&printer, parent);
    qInstallMessageHandler(g_previousHandler);
    dialog.setWindowTitle(Tr("Настройки печати"));
    // The dialog hands the choice to the printer as its run ends.
    if (CxDoModal(&dialog) != IDOK)
        return false;
    if (Store(printer.pageLayout()))
        return true;
    // What the database answered is in the error list.
    if (error)
        *error = Tr("Не удалось сохранить настройки печати: прежние остаются.");
    return false;
}
