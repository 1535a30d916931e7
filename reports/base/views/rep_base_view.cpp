/*
 * Lays out the configurable reports' parameter view on top of CRepParamsView: the period and
 * service-point tree from the base, a form of filters, and the report's variant list with its
 * Новый вариант button and context menu. OnInitialUpdate points the list at the CRepBase
 * document's own preset list and gives the document a callback that edits a variant or confirms
 * its deletion. The record commands run in the base class; afterwards the list is refreshed and
 * any error the document kept is shown. OnPreBuild copies the filters into the document's Params
 * after the base class has checked the period and the worker. StoreState and RestoreState keep the
 * filters, and the checked variant by its title.
 */
#include "rep_base_view.h"

#include "framework/core/app/record_commands.h"

#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "framework/widgets/forms/combo_list.h"
#include "framework/widgets/forms/sql_combo_list.h"
#include "framework/widgets/message_box.h"
#include "model/config/configuration.h"
#include "preset_edit.h"
#include "preset_sel_list.h"
#include "reports/base/core/rep_base.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr CxTr Tr;

// The record commands, which work on the report's variants.
bool IsPresetCommand(unsigned id) {
    // Both command methods use this to switch the three commands off while the variant list is
    // disabled.
    return id == ID_RECORD_NEW || id == ID_RECORD_EDIT || id == ID_RECORD_DELETE;
}
} // namespace

// Every child is made in the initializer list, so the members exist before AddRow and the
// connections use them; the filter form gets its parent when it is added to the params layout
// below.
CRepBaseView::CRepBaseView(QWidget* parent)
    : CRepParamsView(parent, QStringLiteral("CRepBaseView")), m_filters(new QFormLayout),
      m_project(new CxComboList(this)), m_projectExact(new QCheckBox(this)),
      m_clientKind(new CxComboList(this)), m_newClientMode(new CxComboList(this)),
      m_presetLabel(new QLabel(this)), m_presets(new CRepPresetSelList2(this)),
      m_presetNew(new QPushButton(this)) {
    setObjectName(QStringLiteral("CRepBaseView"));
    // Every CRepBaseView uses this one state name, so the configurable reports share the choices
    // they store.
    SetStateVariableName(QStringLiteral("RepVisitsView"));
    QVBoxLayout* params = ParamsLayout();
    AddPeriod(Tr("Период:", "CRepBaseView"));
    // The tree's caption is kept so ShowControl can hide it along with the tree.
    m_labels.insert(kRepCtlPoshTree, AddPoshTree());

    // Long captions move above their fields instead of squeezing them; this works with the
    // word-wrapped captions that AddRow makes.
    m_filters->setRowWrapPolicy(QFormLayout::WrapLongRows);
    m_filters->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    AddRow(m_filters, Tr("Основной социальный работник:", "CRepBaseView"), MakeWorker(),
           kRepCtlWorker);
    m_project->setObjectName(QStringLiteral("project"));
    // The projects keep the order of the list given to the combo in OnInitialUpdate.
    m_project->DisableSort();
    AddRow(m_filters, Tr("Проект:", "CRepBaseView"), m_project, kRepCtlProject);
    m_projectExact->setObjectName(QStringLiteral("projectExact"));
    m_projectExact->setText(Tr("Точное соответствие", "CRepBaseView"));
    // The check box sits in the field column under the project with an empty caption. It is
    // registered directly because it has no label for ShowControl to hide.
    m_filters->addRow(QString(), m_projectExact);
    RegisterControl(kRepCtlProjectExact, m_projectExact);
    m_clientKind->setObjectName(QStringLiteral("clientKind"));
    // OnPreBuild and the state use the codes, not the row positions; code 1 (all clients) is the
    // starting choice.
    m_clientKind->AddItem(1, Tr("Все охваченные клиенты", "msgAllMClients"));
    m_clientKind->AddItem(2, Tr("Новые клиенты", "msgNewClients"));
    m_clientKind->AddItem(3, Tr("Регулярные клиенты", "msgRegualClients"));
    m_clientKind->SetCurSelCode(1);
    AddRow(m_filters, Tr("Показывать клиентов:", "CRepBaseView"), m_clientKind, kRepCtlClientKind);
    m_newClientMode->setObjectName(QStringLiteral("newClientMode"));
    // Codes 0 to 2, with 0 as the starting choice.
    m_newClientMode->AddItem(0, Tr("Обычный, для каждой организации", "msgNCMNormal"));
    m_newClientMode->AddItem(1, Tr("Для каждого проекта", "msgNCMProject"));
    m_newClientMode->AddItem(2, Tr("Новые клиенты в рамках страны", "msgNCMUkraine"));
    m_newClientMode->SetCurSelCode(0);
    AddRow(m_filters, Tr("Алгоритм расчета новых клиентов:", "CRepBaseView"), m_newClientMode,
           kRepCtlNewClientMode);
    params->addLayout(m_filters);

    m_presetLabel->setObjectName(QStringLiteral("presetCaption"));
    m_presetLabel->setText(Tr("Варианты отчета:", "CRepBaseView"));
    params->addWidget(m_presetLabel);
    params->addWidget(m_presets, 2);
    // The built-in variants run as they are; a user's own variant starts
    // here (and in the list's context menu).
    m_presetNew->setObjectName(QStringLiteral("presetNew"));
    m_presetNew->setText(Tr("Новый вариант", "CRepBaseView::Presets"));
    auto* presetRow = new QHBoxLayout;
    presetRow->addStretch(1);
    presetRow->addWidget(m_presetNew);
    params->addLayout(presetRow);
    // The button and the context menu's Новый вариант entry both go through ProcessCommand, so the
    // disabled-list check applies to both.
    connect(m_presetNew, &QPushButton::clicked, this, [this] { ProcessCommand(ID_RECORD_NEW); });
    RegisterControl(kRepCtlPresets, m_presets);
    m_labels.insert(kRepCtlPresets, m_presetLabel);
    m_presets->SetCaption(m_presetLabel);
    m_presets->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position comes in viewport coordinates, as for any scroll area, so the menu is placed by
    // mapping from the viewport. Each entry carries its command id as data, and the chosen action
    // hands that id back to ProcessCommand.
    connect(m_presets, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        const struct {
            unsigned id;
            QString text;
        } commands[] = {{ID_RECORD_NEW, Tr("Новый вариант отчета", "CRepBaseView::Presets")},
                        {ID_RECORD_EDIT, Tr("Изменить вариант", "CRepBaseView::Presets")},
                        {ID_RECORD_DELETE, Tr("Удалить вариант", "CRepBaseView::Presets")}};
        for (const auto& c : commands) {
            QAction* action = menu.addAction(c.text);
            CxCmdUI ui;
            // A fresh CxCmdUI for each entry. An entry is enabled only when CanProcessCommand
            // answers true and leaves ui.enabled set.
            action->setEnabled(CanProcessCommand(c.id, ui) && ui.enabled);
            action->setData(c.id);
        }
        if (QAction* chosen = menu.exec(m_presets->viewport()->mapToGlobal(at)))
            ProcessCommand(chosen->data().toUInt());
    });
}

// Captions wrap so long labels fit. An id of 0 adds the row without registering the control or
// remembering its caption, so nothing can reach that row by id.
void CRepBaseView::AddRow(QFormLayout* form, const QString& label, QWidget* control, int id) {
    auto* caption = new QLabel(label, this);
    caption->setWordWrap(true);
    form->addRow(caption, control);
    if (id) {
        RegisterControl(id, control);
        m_labels.insert(id, caption);
    }
}

void CRepBaseView::AddFilter(const QString& label, QWidget* control, int id) {
    // The control is reparented to the view first, so a control made without a parent is owned and
    // deleted with the view.
    control->setParent(this);
    AddRow(m_filters, label, control, id);
}

// Returns false when no control is registered under the id. Otherwise the control and its
// remembered caption are shown or hidden together; a caption that was never stored, or has been
// deleted, comes back from the QPointer hash as null and is skipped.
bool CRepBaseView::ShowControl(int id, bool show) {
    QWidget* control = GetDlgItem(id);
    if (!control)
        return false;
    control->setVisible(show);
    if (QWidget* label = m_labels.value(id))
        label->setVisible(show);
    return true;
}

// Without a document nothing is set up and false is returned. LoadParams and the preset list come
// before CRepParamsView::OnInitialUpdate, and OnSetupView runs only after that succeeds, so the
// document works on a view that is already filled.
bool CRepBaseView::OnInitialUpdate() {
    if (!GetRepDoc())
        return false;
    LoadParams();
    // The projects come from the current configuration's language; with no configuration the combo
    // stays empty.
    if (xConfiguration* config = CurrentConfiguration())
        m_project->SetEnum(&config->GetCurrentLanguage()->PrjList);
    CRepBase* base = GetRepBase();
    if (base) {
        // The list shows the document's own preset list rather than a copy, so Refresh shows the
        // document's changes.
        m_presets->SetList(&base->GetPresetList());
        m_presets->SetCheckBoxes(true);
        m_presets->Fill(-1);
        // A report with no preset choices keeps the list disabled and the button hidden; the
        // disabled list also switches the record commands off in CanProcessCommand and
        // ProcessCommand.
        m_presets->SetListEnabled(UsesPresets());
        m_presetNew->setVisible(UsesPresets());
        // With deleting set, the document asks for confirmation and Yes gives true. Otherwise the
        // preset passed by reference is edited in CRepPresetEdit2, and only an accepted editor
        // gives true.
        base->SetPresetEditor([this, base](KDRepPresetEx2& preset, bool deleting) {
            if (deleting)
                return CxAsk(this, CxAskKind::YesNo,
                             Tr("Удалить вариант «{name}»?", "CRepBaseView::Presets")
                                 .replace(QLatin1String("{name}"), preset.Title)) == IDYES;
            CRepPresetEdit2 editor(preset, base->GetPresetChoices(), this);
            return editor.exec() == QDialog::Accepted;
        });
    } else {
        // Documents other than CRepBase have no presets, so the list, its caption and the button
        // are hidden.
        ShowControl(kRepCtlPresets, false);
        m_presetNew->hide();
    }
    if (!CRepParamsView::OnInitialUpdate())
        return false;
    if (base)
        base->OnSetupView();
    return true;
}

// False for a document that is not CRepBase and for an empty choice catalogue.
bool CRepBaseView::UsesPresets() const {
    CRepBase* base = GetRepBase();
    return base && !base->GetPresetChoices().isEmpty();
}

bool CRepBaseView::OnPreBuild() {
    // The base class checks and copies the period, worker and points first; if it refuses, these
    // filters are not copied.
    if (!CRepParamsView::OnPreBuild())
        return false;
    if (CRepBase* base = GetRepBase()) {
        CRepBaseParams& params = base->Params();
        params.clientKind = int(m_clientKind->GetCurSelCode());
        params.newClientMode = int(m_newClientMode->GetCurSelCode());
        // A disabled project combo sends -1 and a disabled exact-match box sends false, whatever
        // they show, so a report that switched them off in OnSetupView is not filtered by them.
        params.project = m_project->isEnabled() ? m_project->GetCurSelCode() : -1;
        params.projectExact = m_projectExact->isEnabled() && m_projectExact->isChecked();
    }
    return true;
}

// Combos are stored as codes and the exact-match box as 1 or 0. The checked variant is stored by
// its title; when none is checked, no title is written and the previous entry stays.
void CRepBaseView::StoreState() {
    CRepParamsView::StoreState();
    const auto write = [this](const char* entry, const QString& value) {
        WriteStateEntry(QString::fromLatin1(entry), value);
    };
    write("ClientKind", QString::number(m_clientKind->GetCurSelCode()));
    write("NewClientMode", QString::number(m_newClientMode->GetCurSelCode()));
    write("Project", QString::number(m_project->GetCurSelCode()));
    write("ProjectExact", m_projectExact->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    const int checked = m_presets->GetChecked();
    if (CRepBase* base = GetRepBase(); base && checked >= 0)
        write("Preset", base->GetPresetList().GetAt(checked)->Title);
}

// A missing or non-numeric entry leaves the combo on the choice set in the constructor.
void CRepBaseView::RestoreState() {
    CRepParamsView::RestoreState();
    const auto read = [this](const char* entry) {
        return ReadStateEntry(QString::fromLatin1(entry));
    };
    bool ok = false;
    if (const long kind = read("ClientKind").toLong(&ok); ok)
        m_clientKind->SetCurSelCode(kind);
    if (const long mode = read("NewClientMode").toLong(&ok); ok)
        m_newClientMode->SetCurSelCode(mode);
    if (const long project = read("Project").toLong(&ok); ok)
        m_project->SetCurSelCode(project);
    // Anything other than exactly 1, including a missing entry, unticks the box.
    m_projectExact->setChecked(read("ProjectExact") == QLatin1String("1"));
    // An empty stored title leaves the list as it was filled.
    if (const QString preset = read("Preset"); !preset.isEmpty())
        m_presets->SelectByName(preset);
    // For a report with presets, the first variant is checked if nothing is checked yet, so a
    // build always has a variant to run.
    if (UsesPresets())
        m_presets->CheckFirstWhenNone();
}

void CRepBaseView::OnCloned(CRepView* source) {
    // The state the source stored is already restored; the preset is
    // copied as it stands.
    CRepParamsView::OnCloned(source);
    // Only a source of this class has a variant list to copy; the checked variant is matched by
    // title in this view's list, as in RestoreState.
    if (auto* from = qobject_cast<CRepBaseView*>(source)) {
        const int checked = from->m_presets->GetChecked();
        if (CRepBase* other = from->GetRepBase(); other && checked >= 0)
            m_presets->SelectByName(other->GetPresetList().GetAt(checked)->Title);
    }
}

bool CRepBaseView::CanProcessCommand(unsigned id, CxCmdUI& ui) {
    // While the list is disabled the record commands answer with ui.enabled false. Other commands,
    // and these when the list is on, get the base class's answer.
    if (IsPresetCommand(id) && !m_presets->isEnabled()) {
        ui.enabled = false;
        return true;
    }
    return CRepParamsView::CanProcessCommand(id, ui);
}

bool CRepBaseView::ProcessCommand(unsigned id) {
    // Returns true without running the command, so the disabled list's presets stay untouched.
    if (IsPresetCommand(id) && !m_presets->isEnabled())
        return true; // the list is off: nothing of it to change
    const bool handled = CRepParamsView::ProcessCommand(id);
    if (IsPresetCommand(id)) {
        // The document refilled its list (or refused with a reason).
        m_presets->Refresh();
        // The document's error text is shown as a warning only when it is non-empty.
        if (CRepBase* base = GetRepBase(); base && !base->GetPresetCommandError().isEmpty())
            CxMessage(this, CxMessageIcon::Warning, base->GetPresetCommandError());
    }
    return handled;
}
