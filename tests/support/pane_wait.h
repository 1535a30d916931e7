#pragma once
// Waiting in a test or a bench for what a report window does while its own
// loop turns: its build, and what its pane's engine answers (the page
// loaded, the width it needs, its PDF). The program itself never waits for
// them. Header-only: it needs the report
// view that its users link anyway.
#include "framework/widgets/report_view/rep_pane.h"
#include "framework/widgets/report_view/rep_view.h"
#include "tests/support/wait.h"

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

namespace PaneWait {
struct Answer {
    bool ok = false;
    QString error;
};

// Waits for a `CRepPane::Done` answer that `ask` hands on.
template <class Ask> bool Wait(Ask ask, QString* error) {
    QObject context;
    auto answer = std::make_shared<std::optional<Answer>>();
    ask(&context, [answer](bool ok, const QString& why) { *answer = Answer{ok, why}; });
    WaitUntil([&] { return answer->has_value(); });
    if (error)
        *error = (*answer)->error;
    return (*answer)->ok;
}
} // namespace PaneWait

// The pane's page given last loaded; false with the reason when it could not
// be shown.
inline bool WaitLoaded(CRepPane* pane, QString* error = nullptr) {
    return PaneWait::Wait(
        [pane](QObject* context, CRepPane::Done done) { pane->WhenLoaded(context, done); }, error);
}

// The width the page needs on a sheet `width` wide (CRepPane::NeededWidth).
inline double NeededWidthNow(CRepPane* pane, double width) {
    QObject context;
    auto answer = std::make_shared<std::optional<double>>();
    pane->NeededWidth(width, &context, [answer](double needed) { *answer = needed; });
    WaitUntil([&] { return answer->has_value(); });
    return **answer;
}

// The page's PDF written at `path` on `layout`'s sheets (CRepPane::WritePdf).
inline bool WritePdfNow(CRepPane* pane, const QString& path, const QPageLayout& layout,
                        QString* error = nullptr) {
    return PaneWait::Wait(
        [&](QObject* context, CRepPane::Done done) { pane->WritePdf(path, layout, context, done); },
        error);
}

// The window's «PDF» to `path` (CRepView::ExportPDF), waited for.
inline bool ExportPdfNow(CRepView* view, const QString& path, QString* error = nullptr) {
    auto answer = std::make_shared<std::optional<PaneWait::Answer>>();
    if (!view->ExportPDF(path, [answer](bool ok, const QString& why) {
            *answer = PaneWait::Answer{ok, why};
        }))
        return false;
    WaitUntil([&] { return answer->has_value(); });
    if (error)
        *error = (*answer)->error;
    return (*answer)->ok;
}

// The window's build as «Формировать» starts it (CRepView::StartBuild),
// waited for with the loop turning: false when nothing was built (none
// started, it failed or was stopped, the window went).
inline bool BuildNow(CRepView* view) {
    if (!view->StartBuild())
        return false;
    const QPointer<CRepView> window(view);
    bool built = false;
    // A loop of its own, not a poll: the benches time the build by it.
    QEventLoop wait;
    QObject::connect(view, &CRepView::buildEnded, &wait, [&](bool ok) {
        built = ok;
        wait.quit();
    });
    QObject::connect(view, &QObject::destroyed, &wait, &QEventLoop::quit);
    wait.exec();
    return window && built;
}
