/*
 * Builds the About dialog. A header shows the product icon, name and version. Tabs follow for the
 * credits HTML, for the modules that describe themselves, and for one HTML page per registered
 * about page. A single OK button accepts the dialog.
 */
#include "about_dialog.h"

#include "framework/core/app/about_pages.h"
#include "framework/core/translation.h"
#include "icons.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr CxTr Tr("CAppAboutDlg");

QTextBrowser* HtmlPage(const QString& html, QWidget* parent) {
    auto* page = new QTextBrowser(parent);
    // Links open outside the dialog instead of replacing the page.
    page->setOpenExternalLinks(true);
    page->setFrameShape(QFrame::NoFrame);
    page->setHtml(html);
    return page;
}
} // namespace

CAppAboutDlg::CAppAboutDlg(const QString& product, const QString& version, const QString& credits,
                           const QString& extra, int iconId, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(Tr("О программе %1").arg(product));
    auto* layout = new QVBoxLayout(this);

    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(CxIcons::Get(iconId).pixmap(48, 48));
    header->addWidget(icon, 0, Qt::AlignTop);
    // The label renders rich text, so the product and the version are HTML-escaped. The translated
    // version line is appended before arg, so one call fills %1 and %2.
    auto* title =
        new QLabel((QStringLiteral("<b style='font-size:14pt'>%1</b><br>") + Tr("Версия %2"))
                       .arg(product.toHtmlEscaped(), version.toHtmlEscaped()),
                   this);
    title->setObjectName(QStringLiteral("AboutTitle"));
    header->addWidget(title, 1);
    layout->addLayout(header);

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("AboutTabs"));
    // The credits and the extra text are joined unescaped, so both are HTML.
    tabs->addTab(HtmlPage(credits + extra, tabs), Tr("О программе"));

    auto* modules = new QTreeWidget(tabs);
    modules->setObjectName(QStringLiteral("AboutModules"));
    modules->setRootIsDecorated(false);
    modules->setHeaderLabels({Tr("Модуль")});
    for (CModulesInfo* info : CModulesInfo::All()) {
        const QString text = info->GetAboutString();
        // A module with an empty about string gets no row.
        if (!text.isEmpty())
            new QTreeWidgetItem(modules, {text});
    }
    tabs->addTab(modules, Tr("Модули"));
    // Each registered page gets its own tab after Modules, in the order All gives.
    for (CAboutSelfReg* page : CAboutSelfReg::All())
        tabs->addTab(HtmlPage(page->GetHTML(), tabs), page->GetTitle());
    layout->addWidget(tabs, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Tr("ОК"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(520, 420);
}
