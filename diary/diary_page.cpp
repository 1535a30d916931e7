/*
 * Gives each sheet tab its report's form and key by walking up its parent widgets. The sheet is
 * read at most once: a failed read leaves the page unread, so the next showing tries again.
 */
#include "diary_page.h"

#include "daily_report_form.h"
#include "diary/core/diary_verdict.h"
#include "framework/core/record/dx_record.h"
#include "framework/core/tarvik_app.h"
#include "framework/widgets/errors/error_list.h"
#include "sheet_view.h"

CDDiaryPage::CDDiaryPage(QWidget* parent) : QWidget(parent) {}

CDDiary* CDDiaryPage::Form() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* form = qobject_cast<CDDiary*>(w))
            return form;
    return nullptr;
}

qint64 CDDiaryPage::ReportKey() const {
    const CDDiary* form = Form();
    return form ? form->ReportKey() : -1;
}

bool CDDiaryPage::CreatePage() {
    if (m_created)
        return true;
    QString error;
    if (!OnCreatePage(&error)) {
        CxErrorListWnd::ShowLine(
            DiaryText("Не удалось прочитать ведомость: %1", "CDDiaryPage::CreatePage").arg(error));
        return false;
    }
    m_created = true;
    return true;
}

void CDDiaryPage::CommitEdits() {
    // Every sheet view inside the page, however deep, keeps the text of its open editor.
    for (CDiarySheetView* view : findChildren<CDiarySheetView*>())
        view->CommitOpenEditor();
}
