#pragma once
// A report pane's page read and clicked as a user does, once the engine has
// loaded it. Header-only: it needs the report view that its tests link
// anyway.
#include "framework/widgets/report_view/rep_pane.h"
#include "tests/support/pane_wait.h"
#include "tests/support/wait.h"

#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <memory>
#include <optional>

// Runs a script of the pane's own in the page and waits for its answer
// (invalid when the script gave none).
inline QVariant AskPane(CRepPane* pane, const QString& script) {
    auto answer = std::make_shared<std::optional<QVariant>>();
    pane->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                [answer](const QVariant& v) { *answer = v; });
    WaitUntil([&] { return answer->has_value(); });
    return **answer;
}

// The page's text, the whole page's as a user who reads it to its end sees
// it (the engine leaves out what it has not laid out yet): cells of a row
// stand apart by tabs, rows and blocks by line breaks.
inline QString PaneText(CRepPane* pane) {
    if (!WaitLoaded(pane))
        return QStringLiteral("<the page was not loaded>");
    const QString whole = QLatin1String(CRepPane::kWholeLayout);
    if (!AskPane(pane, QStringLiteral("document.documentElement.setAttribute('%1','');"
                                      "document.documentElement.scrollHeight")
                           .arg(whole))
             .isValid())
        return QStringLiteral("<the page gave no height>");
    auto text = std::make_shared<std::optional<QString>>();
    pane->page()->toPlainText([text](const QString& plain) { *text = plain; });
    WaitUntil([&] { return text->has_value(); });
    AskPane(pane, QStringLiteral("document.documentElement.removeAttribute('%1')").arg(whole));
    return **text;
}

// Clicks with the mouse the element of the page that `selector` (CSS) finds,
// scrolled into sight first: the engine follows a command address only from
// a user's click. A link that wraps is clicked on its first line (the middle
// of its whole box may fall between its lines). False when the page has no
// such element.
inline bool ClickInPane(CRepPane* pane, const QString& selector) {
    // A pane the window gives no room shows nothing to click.
    if (!WaitLoaded(pane) || pane->focusProxy()->height() < 20)
        return false;
    const QString script =
        QStringLiteral("(function(){var e=document.querySelector('%1');if(!e)return null;"
                       "e.scrollIntoView({block:'center'});"
                       "var r=e.getClientRects()[0]||e.getBoundingClientRect();"
                       "return [r.left+r.width/2,r.top+r.height/2,window.scrollY];})()")
            .arg(QString(selector).replace(u'\'', QLatin1String("\\'")));
    auto answer = std::make_shared<std::optional<QVariant>>();
    pane->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                [answer](const QVariant& v) { *answer = v; });
    WaitUntil([&] { return answer->has_value(); });
    const QVariantList point = (*answer)->toList();
    if (point.size() != 3)
        return false;
    // The click goes where the window shows the element: once the engine
    // has shown the page scrolled.
    const double scrolled = point[2].toDouble();
    WaitUntil([&] { return qAbs(pane->ScrollPosition().y() - scrolled) < 1; });
    QTest::mouseClick(pane->focusProxy(), Qt::LeftButton, {},
                      QPoint(qRound(point[0].toDouble()), qRound(point[1].toDouble())));
    return true;
}
