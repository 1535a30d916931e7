#pragma once
// Starts a wizard's job as «Выполнить» does and waits, the window's loop
// turning, until it has ended: a job runs on a thread of its own while its
// wizard answers the user.
#include "framework/widgets/wizard/wizard_dlg.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTextBrowser>

// Waits until the wizard's job has ended (its wizard may close then); false
// when it has not ended within timeoutMs (a bench's bound). A test waits
// however long a slow run takes: a job that does not end is a fault, which
// the test function's own time limit reports with this wait on the stack. A
// running job's progress notices keep the wait turning.
inline bool WaitWizardJob(CWizardDlg* wizard, int timeoutMs = -1) {
    const QPointer<CWizardDlg> watched(wizard);
    const QDeadlineTimer deadline(timeoutMs);
    while (watched && watched->GetState() == CWizardDlg::State::Running) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Whether the job started, ended and succeeded.
inline bool RunWizard(CWizardDlg& wizard) {
    return wizard.Run() && WaitWizardJob(&wizard) && wizard.Succeeded();
}

// Waits while a page of the wizard says it is checking the file chosen (it
// reads the file on a thread of its own, «Проверка файла…»): true once it has
// told what the file holds; false when it still checks after timeoutMs (a
// bench's bound; a test waits as WaitWizardJob does).
inline bool WaitFileChecked(CWizardDlg& wizard, int timeoutMs = -1) {
    const auto checking = [&wizard] {
        for (QTextBrowser* text : wizard.findChildren<QTextBrowser*>())
            if (text->isVisible() && text->toPlainText().contains(QStringLiteral("Проверка файла")))
                return true;
        return false;
    };
    const QDeadlineTimer deadline(timeoutMs);
    while (checking()) {
        if (deadline.hasExpired())
            return false;
        // The page looks at its read on a timer, whose ticks keep this
        // turning.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}
