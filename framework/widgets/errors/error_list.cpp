#include "error_list.h"

#include "framework/core/translation.h"
#include "framework/widgets/open_external.h"

#include "framework/core/app/error_log.h"
#include "framework/core/strings/cx_string.h"
#include "framework/core/tarvik_app.h"
#include "framework/widgets/documents/doc_manager.h"
#include "framework/widgets/documents/form_view.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QPointer<CxErrorListWnd> g_list;

// The address that stands for an owned link in the page: its place in the
// list's table of owned links.
const QLatin1String kOwnedScheme("cxownedlink");

// The view a link's owner belongs to (the owner may be a page of it).
CxFormView* OwnerView(QObject* owner) {
    for (QObject* o = owner; o; o = o->parent())
        if (auto* view = qobject_cast<CxFormView*>(o))
            return view;
    return nullptr;
}

// The window the list reports on stays whole above the list: a window the
// list would cover (its OK and Отмена buttons at the bottom) moves up and,
// when taller than the room left, shrinks to it.
void KeepActiveWindowInView(QMainWindow* frame) {
    auto* area = qobject_cast<QMdiArea*>(frame->centralWidget());
    if (!area)
        return;
    // The dock's new height applies to the window area now, not later.
    QCoreApplication::sendPostedEvents(frame, QEvent::LayoutRequest);
    if (frame->layout())
        frame->layout()->activate();
    QMdiSubWindow* sub = area->activeSubWindow();
    if (!sub || sub->isMaximized() || sub->isMinimized())
        return;
    const QRect room = area->viewport()->rect();
    QRect place = sub->geometry();
    if (place.height() > room.height())
        place.setHeight(room.height());
    if (place.bottom() > room.bottom())
        place.moveBottom(room.bottom());
    if (place.top() < room.top())
        place.moveTop(room.top());
    if (place != sub->geometry())
        sub->setGeometry(place);
}
} // namespace

CxErrorListWnd::CxErrorListWnd(QWidget* parent)
    : QDockWidget(CxTr()("Сообщения", "CxErrorListWnd"), parent),
      m_browser(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("ErrorList"));
    m_browser->setObjectName(QStringLiteral("errorListText"));
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &CxErrorListWnd::OpenLink);
    auto* holder = new QWidget(this);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* clear = new QToolButton(holder);
    clear->setObjectName(QStringLiteral("errorListClear"));
    clear->setText(CxTr()("Очистить", "CxErrorListWnd"));
    clear->setAutoRaise(true);
    connect(clear, &QToolButton::clicked, this, &CxErrorListWnd::Clear);
    layout->addWidget(clear, 0, Qt::AlignRight);
    layout->addWidget(m_browser, 1);
    setWidget(holder);
    Reload();
    connect(CxErrorLog::Instance(), &CxErrorLog::messageAdded, this, &CxErrorListWnd::Append);
    connect(CxErrorLog::Instance(), &CxErrorLog::messagesWithdrawn, this, &CxErrorListWnd::Reload);
}

void CxErrorListWnd::Reload() {
    m_lines.clear();
    m_ownedLinks.clear();
    m_browser->clear();
    for (const CxErrorLine& line : CTarvikApp::GetErrorLines())
        Append(line.text, line.html, line.owner.data(), line.owned);
}

CxErrorListWnd* CxErrorListWnd::Get() {
    if (!g_list) {
        CTarvikApp* app = CTarvikApp::Instance();
        if (auto* frame = qobject_cast<QMainWindow*>(app ? app->GetMainWnd() : nullptr))
            Install(frame);
    }
    return g_list;
}

void CxErrorListWnd::Install(QMainWindow* frame) {
    if (!frame || g_list)
        return;
    g_list = new CxErrorListWnd(frame);
    frame->addDockWidget(Qt::BottomDockWidgetArea, g_list);
    g_list->hide();
}

quint64 CxErrorListWnd::ShowLine(const QString& text) {
    const quint64 number = CTarvikApp::AddErrorMessage(text);
    ShowList();
    return number;
}

void CxErrorListWnd::Withdraw(const QList<quint64>& numbers) {
    if (numbers.isEmpty())
        return;
    CTarvikApp::WithdrawErrorMessages(numbers);
    if (CxErrorListWnd* list = g_list.data(); list && list->m_lines.isEmpty())
        list->hide();
}

void CxErrorListWnd::ShowList() {
    if (CxErrorListWnd* list = Get()) {
        const bool wasHidden = list->isHidden();
        list->show();
        // A few lines high: the window it reports on (and its OK button)
        // stays in view.
        if (wasHidden)
            if (auto* frame = qobject_cast<QMainWindow*>(list->parentWidget())) {
                const int lines = list->fontMetrics().lineSpacing() * 6 + 40;
                // Empty, it keeps to its smallest height.
                if (list->m_lines.isEmpty())
                    frame->resizeDocks({list}, {list->minimumSizeHint().height()}, Qt::Vertical);
                else if (list->height() > lines || list->height() < 40)
                    frame->resizeDocks({list}, {qMin(lines, frame->height() / 3)}, Qt::Vertical);
                KeepActiveWindowInView(frame);
            }
        list->raise();
        list->m_browser->verticalScrollBar()->setValue(
            list->m_browser->verticalScrollBar()->maximum());
    }
}

void CxErrorListWnd::Append(const QString& text, bool html, QObject* owner, bool owned) {
    QTextCursor cursor(m_browser->document());
    cursor.movePosition(QTextCursor::End);
    // Each line starts a paragraph of its own in the plain format, so the
    // look of a line (a link, a heading) never runs on into the next.
    if (!m_lines.isEmpty())
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.setCharFormat(QTextCharFormat());
    if (html) {
        QTextDocument plain;
        plain.setHtml(text);
        m_lines << plain.toPlainText();
        QString shown = text;
        if (owned) {
            // The line's command links are bound to the window that added
            // it: each stands in the page as its place in the table.
            static const QRegularExpression command(
                QStringLiteral("href\\s*=\\s*(['\"])(command:[^'\"]*)\\1"),
                QRegularExpression::CaseInsensitiveOption);
            QString bound;
            qsizetype from = 0;
            for (auto it = command.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                bound += QStringView(text).mid(from, m.capturedStart() - from);
                bound += QStringLiteral("href='%1:%2'").arg(kOwnedScheme).arg(m_ownedLinks.size());
                m_ownedLinks << OwnedLink{m.captured(2), owner};
                from = m.capturedEnd();
            }
            bound += QStringView(text).mid(from);
            shown = bound;
        }
        cursor.insertHtml(shown);
    } else {
        // A plain line shows exactly as it stands: a statement's quotes, a
        // "<" or an "&" are characters, never markup or entities.
        m_lines << text;
        cursor.insertText(text, QTextCharFormat());
    }
    m_browser->verticalScrollBar()->setValue(m_browser->verticalScrollBar()->maximum());
}

void CxErrorListWnd::Clear() {
    m_lines.clear();
    m_ownedLinks.clear();
    m_browser->clear();
    CTarvikApp::ClearErrorMessages();
}

void CxErrorListWnd::OpenLink(const QUrl& url) {
    // The address as the page wrote it: a "%" in its text stays a "%".
    const QString address = CxLinkAddress(url);
    if (url.scheme() == kOwnedScheme) {
        bool ok = false;
        const qsizetype index = address.mid(kOwnedScheme.size() + 1).toLongLong(&ok);
        if (!ok || index < 0 || index >= m_ownedLinks.size())
            return;
        const OwnedLink& link = m_ownedLinks[index];
        CxFormView* view = OwnerView(link.owner.data());
        if (!view) {
            // Never another window in its place.
            CTarvikApp::AddErrorMessage(
                CxTr()("Окно, к которому относится эта ссылка, уже закрыто; ссылка "
                       "ничего не сделала.",
                       "msgLinkOwnerClosed"));
            ShowList();
            return;
        }
        CxDocManager::Instance()->Activate(view);
        view->OnProcessURL(link.address);
        return;
    }
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https") ||
        url.scheme() == QLatin1String("mailto")) {
        QDesktopServices::openUrl(url);
        return;
    }
    if (!CxDocManager::Instance()->ProcessAddress(address))
        CTarvikApp::AddAppQuery(address);
}
