/*
 * Builds the chooser of version-1 presets: a CRepPresetSelList on the left and a column of buttons
 * on the right. The change, new, delete and XML buttons all call ProcessCommand with a command id.
 * ProcessCommand first asks CanProcessCommand, which looks at the list's selected preset, so a
 * click on a button that should be off does nothing. UpdateButtons rebuilds the enabled states
 * from the same answers, both when the list's selection changes and after each command. Choosing,
 * by button or by double click, goes through accept, which keeps the list index for GetChosen.
 */
#include "preset_sel.h"

#include "framework/core/app/record_commands.h"

#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "framework/widgets/message_box.h"
#include "preset_edit.h"
#include "preset_sel_list.h"

#include "framework/widgets/open_external.h"
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QUrl>
#include <QVBoxLayout>

namespace {
constexpr CxTr Tr;

enum : unsigned {
    // One id for the XML command, used alike by its button's slot, Button, CanProcessCommand and
    // ProcessCommand.
    kCmdXML = 2170,
};

// Reads Settings/Debug from the profile with 0 as the default, so a profile without the entry
// hides the XML button and any nonzero value shows it.
bool DebugOn() {
    return CTarvikApp::GetProfileInt(QStringLiteral("Settings"), QStringLiteral("Debug"), 0) != 0;
}
} // namespace

// The catalogue is kept by value because the change command hands it to the editor long after
// construction.
CRepPresetSel::CRepPresetSel(const QList<CRepPresetChoice>& catalogue, QWidget* parent)
    : QDialog(parent), m_catalogue(catalogue), m_list(new CRepPresetSelList(this)) {
    setObjectName(QStringLiteral("CRepPresetSel"));
    setWindowTitle(Tr("Подготовленные отчеты", "CRepPresetSel"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(560, 420);
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(Tr("Отчеты:", "CRepPresetSel"), this));
    left->addWidget(m_list, 1);
    layout->addLayout(left, 1);
    auto* buttons = new QVBoxLayout;
    // Makes a button with its caption translated in this dialog's context and a Latin-1 object
    // name, adds it to the button column and returns it; the order of the calls below is the order
    // on screen.
    const auto button = [&](const char* name, const char* text) {
        auto* b = new QPushButton(Tr(text, "CRepPresetSel"), this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    m_choose = button("choose", "Выбрать");
    // Enter chooses the selected preset.
    m_choose->setDefault(true);
    m_new = button("new", "Новый");
    // The note stands under Новый to give the reason that button is never enabled
    // (CanProcessCommand refuses the new command outright); the fixed width keeps the wrapped text
    // inside the narrow column.
    m_newNote = new QLabel(Tr("Варианты этих отчетов задаются только в конфигурации программы: "
                              "свой вариант здесь создать и сохранить нельзя.",
                              "CRepPresetSel"),
                           this);
    m_newNote->setObjectName(QStringLiteral("newNote"));
    m_newNote->setWordWrap(true);
    m_newNote->setMaximumWidth(200);
    buttons->addWidget(m_newNote);
    m_edit = button("edit", "Изменить");
    m_delete = button("delete", "Удалить");
    m_xml = button("xml", "XML");
    // Pushes Закрыть to the bottom of the column.
    buttons->addStretch(1);
    m_close = button("close", "Закрыть");
    layout->addLayout(buttons);

    m_list->SetCheckBoxes(false);
    // The list is filled before the selection signal is connected, so the UpdateButtons call at
    // the end of the constructor sets the first states.
    m_list->Reload(-1);
    // Only the visibility depends on the debug switch; UpdateButtons still sets the XML button's
    // enabled state either way.
    m_xml->setVisible(DebugOn());
    connect(m_choose, &QPushButton::clicked, this, &CRepPresetSel::accept);
    connect(m_close, &QPushButton::clicked, this, &CRepPresetSel::reject);
    // The buttons go through ProcessCommand rather than doing the work themselves, so the checks
    // in CanProcessCommand also apply to clicks.
    connect(m_new, &QPushButton::clicked, this, [this] { ProcessCommand(ID_RECORD_NEW); });
    connect(m_edit, &QPushButton::clicked, this, [this] { ProcessCommand(ID_RECORD_EDIT); });
    connect(m_delete, &QPushButton::clicked, this, [this] { ProcessCommand(ID_RECORD_DELETE); });
    connect(m_xml, &QPushButton::clicked, this, [this] { ProcessCommand(kCmdXML); });
    connect(m_list, &CRepPresetSelList::selectionChanged2, this, &CRepPresetSel::UpdateButtons);
    // A double click on empty space with no selection is refused by accept, so the dialog stays
    // open.
    connect(m_list, &QAbstractItemView::doubleClicked, this, &CRepPresetSel::accept);
    UpdateButtons();
}

// Only an accepted dialog gives kChosen; Закрыть, Escape and closing the window all give kClosed.
int CRepPresetSel::DoModal() {
    return exec() == QDialog::Accepted ? kChosen : kClosed;
}

// Maps a command id to its button: 1 gives Выбрать, 2 gives Закрыть, the record commands and
// kCmdXML give their own buttons, and any other id gives null.
QPushButton* CRepPresetSel::Button(unsigned id) const {
    switch (id) {
    case 1:
        return m_choose;
    case 2:
        return m_close;
    case ID_RECORD_NEW:
        return m_new;
    case ID_RECORD_EDIT:
        return m_edit;
    case ID_RECORD_DELETE:
        return m_delete;
    case kCmdXML:
        return m_xml;
    default:
        return nullptr;
    }
}

// The button states and ProcessCommand both use this answer; every command that can answer true
// needs a non-null preset from GetAt.
bool CRepPresetSel::CanProcessCommand(unsigned id) const {
    const int selected = m_list->GetSelected();
    const KDRepPresetEx* preset = m_list->List()->GetAt(selected);
    switch (id) {
    case ID_RECORD_NEW:
        // The configuration is the only home of these presets: a new one
        // would be filled in and then could not be kept.
        return false;
    case ID_RECORD_EDIT:
    case ID_RECORD_DELETE:
        // A preset whose RecordType is 0 can only be chosen or shown as XML.
        return preset && preset->RecordType != 0;
    case kCmdXML:
        return preset != nullptr;
    // Ids 1 and 2 fall here too: Выбрать and Закрыть never pass through this path.
    default:
        return false;
    }
}

// Выбрать depends only on there being a selection; the other buttons follow CanProcessCommand.
void CRepPresetSel::UpdateButtons() {
    m_new->setEnabled(CanProcessCommand(ID_RECORD_NEW));
    m_edit->setEnabled(CanProcessCommand(ID_RECORD_EDIT));
    m_delete->setEnabled(CanProcessCommand(ID_RECORD_DELETE));
    m_choose->setEnabled(m_list->GetSelected() >= 0);
    m_xml->setEnabled(CanProcessCommand(kCmdXML));
}

void CRepPresetSel::ProcessCommand(unsigned id) {
    // Repeating the check turns a stale click, or a direct call with a refused id, into a no-op.
    // Every id that gets past it needs a selected preset, so the pointer below is non-null in each
    // case of the switch.
    if (!CanProcessCommand(id))
        return;
    const KDRepPresetEx* selected = m_list->List()->GetAt(m_list->GetSelected());
    switch (id) {
    case ID_RECORD_EDIT: {
        // The editor works on a copy, so the listed preset is untouched; the list is reloaded only
        // when the editor is accepted.
        KDRepPresetEx copy;
        copy.Copy(*selected);
        CRepPresetEdit editor(m_catalogue, copy, this);
        if (editor.exec() == QDialog::Accepted)
            m_list->Reload(-1);
        break;
    }
    case ID_RECORD_DELETE: {
        // The preset's title is put in for {name} in the translated question.
        const QString question =
            Tr("Удалить настройку отчета \"{name}\"?", "CRepPresetSel::ProcessCommand")
                .replace(QLatin1String("{name}"), selected->Title);
        // Any answer other than Yes leaves the list as it is.
        if (CxAsk(this, CxAskKind::YesNo, question,
                  Tr("Внимание!", "CRepPresetSel::ProcessCommand")) != IDYES)
            break;
        // The user list of these presets is always empty: nothing to remove.
        xKDReportPresets user;
        // The profile is written back only when it was read, so a store that failed to load is not
        // written over.
        if (user.LoadFromProfile())
            user.SaveToProfile();
        m_list->Reload(-1);
        break;
    }
    case kCmdXML: {
        KDRepPresetEx copy;
        copy.Copy(*selected);
        CXMLOut out;
        copy.BuildXML(out);
        // Files go in a folder named after the application under the system temp directory; mkpath
        // creates it when it is missing.
        const QString folder = QDir::temp().filePath(QCoreApplication::applicationName());
        QDir().mkpath(folder);
        // QTemporaryFile replaces XXXXXX with a unique suffix, so each export gets its own file.
        QTemporaryFile file(QDir(folder).filePath(QStringLiteral("preset-XXXXXX.xml")));
        // Turning auto-removal off keeps the file after this object is destroyed, so the external
        // viewer can still open it.
        file.setAutoRemove(false);
        // A failed open or write shows the file name and the error, and leaves m_lastXML at its
        // previous value.
        if (!file.open() || file.write(out.ToString().toUtf8()) < 0) {
            CxMessage(this, CxMessageIcon::Error,
                      Tr("Не удалось записать файл {file}: {error}", "CRepDoc::SaveHTML")
                          .replace(QLatin1String("{file}"), file.fileName())
                          .replace(QLatin1String("{error}"), file.errorString()));
            break;
        }
        // Closed before it is handed to the viewer so the written bytes are flushed to disk.
        file.close();
        m_lastXML = file.fileName();
        CxOpenExternal(QUrl::fromLocalFile(m_lastXML));
        break;
    }
    default:
        break;
    }
    // Runs after every command that passed the check, since an edit or a delete may have reloaded
    // the list.
    UpdateButtons();
}

// With no selection the dialog stays open. The index is stored before QDialog::accept, so
// GetChosen is already set when exec returns.
void CRepPresetSel::accept() {
    if (m_list->GetSelected() < 0)
        return;
    m_chosen = m_list->GetSelected();
    QDialog::accept();
}
