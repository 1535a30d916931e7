#pragma once
// A wizard page that asks for one file: an introduction, the path chooser and
// a note under it (what is wrong with the path, or what will become of the
// file). The path goes to the wizard's "filename" variable; the page lets the
// wizard go on once the path has no problem.
#include "framework/widgets/forms/file_edit.h"
#include "wizard_pane.h"

#include <QStringList>

class CvRunLog;
class QLabel;

class CWizardFilePane : public CWizardPane {
public:
    static constexpr char kFileVar[] = "filename";

    CWizardFilePane(const QString& title, const QString& intro, CxFileEdit::Mode mode,
                    const QString& filter);

    QString GetPaneTitle() const override { return m_title; }
    bool IsValid() const override;
    CxFileEdit* File() const { return m_file; }

protected:
    // Why the path cannot be taken; empty when it can.
    virtual QString Problem(const QString& path) const = 0;
    // The line under the path: its problem, or what will become of the file.
    virtual QString Note(const QString& path) const { return Problem(path); }

private:
    QString m_title;
    CxFileEdit* m_file;
    QLabel* m_note;
};

// A wizard page that asks for the folder a job writes its files into: the
// folder chosen last time (kept under a section and entry of the settings),
// at first the job's own proposal. A folder that is not there yet is made by
// the job; the job calls Remember once its files are written.
class CWizardFolderPane : public CWizardFilePane {
public:
    CWizardFolderPane(const QString& title, const QString& intro, QString section, QString entry,
                      QString proposed);

    void OnSetActive() override;
    // The folder chosen (empty before the page was shown).
    QString Folder() const;
    // Keeps the folder chosen for the next run.
    void Remember() const;
    // Before the job: notes the levels of the folder that are not there yet,
    // which the job makes.
    void NoteMissingLevels();
    // After a job that wrote nothing (stopped or failed): removes the levels
    // it made and left empty, never a folder that was there before.
    void RemoveEmptyLevels();
    // Opens the folder in the desktop's file manager, without making the
    // window wait; without one, the log says where the files are.
    void OpenFolder(CvRunLog* log);

protected:
    QString Problem(const QString& path) const override;
    QString Note(const QString& path) const override;

private:
    QString m_section;
    QString m_entry;
    QString m_proposed;
    // NoteMissingLevels: the deepest first.
    QStringList m_missing;
};
