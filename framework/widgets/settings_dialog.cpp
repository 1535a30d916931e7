#include "settings_dialog.h"

#include "error_text.h"
#include "errors/error_tip.h"
#include "framework/core/app/options.h"
#include "framework/core/record/rows_fingerprint.h"
#include "framework/core/tarvik_app.h"
#include "framework/core/translation.h"
#include "framework/widgets/forms/tab_order.h"
#include "icons.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
constexpr CxTr Tr("CSettingsDialog");

// What the dialog shows of an option: its stored value, so that a stored
// pair that bounds the wrong way round is shown as it is and refused at OK
// until it is mended (read elsewhere, it gives the defaults).
int Stored(const CIntOption* option) {
    return option->GetAlone();
}
int Stored(const CBoolOption* option) {
    return option->Get();
}

// The store of one option's editor (shown: its value, show: sets it).
template <class Option>
std::function<bool()> StoreOption(Option* option, std::function<int()> shown,
                                  std::function<void(int)> show) {
    return [option, shown, show, loaded = Stored(option)]() mutable {
        // Only changed values are written: an untouched option keeps what is
        // stored, its default or another copy's value.
        if (shown() == loaded)
            return true;
        // The options live in the database: another copy may have changed
        // this one since the dialog read it; the editor then shows its value.
        if (const int now = Stored(option); now != loaded) {
            CTarvikApp::AddErrorMessage(option->Caption() + QStringLiteral(": ") +
                                        CxRowsFingerprint::ChangedMeanwhileText());
            loaded = now;
            show(now);
            return false;
        }
        if (!option->Set(shown()))
            return false;
        loaded = shown();
        return true;
    };
}
} // namespace

QList<CSettingsSelfReg*> CSettingsSelfReg::All() {
    QList<CSettingsSelfReg*> list;
    for (CSelfRegisterObject* object : CGlobalRegisterObject::Objects(OBJGROUP_SETTINGS_PAGES))
        if (auto* page = dynamic_cast<CSettingsSelfReg*>(object))
            list << page;
    return list;
}

CSettingsDialog::CSettingsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(Tr("Параметры программы"));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs, 1);
    m_error = new CxErrorText(this, 4);
    layout->addWidget(m_error);
    auto* bottom = new QHBoxLayout;
    m_info = new QLabel(this);
    m_info->setObjectName(QStringLiteral("InfoArea"));
    m_info->setWordWrap(true);
    bottom->addWidget(m_info, 1);
    // Buttons of its own: a button box orders their Tab stops anew as it
    // shows, before the pages.
    m_ok = new QPushButton(Tr("ОК"), this);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(Tr("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    connect(m_ok, &QPushButton::clicked, this, &CSettingsDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(m_ok);
    bottom->addWidget(m_cancel);
    layout->addLayout(bottom);
    resize(560, 440);
}

void CSettingsDialog::ShowOnly(const QString& pageClass) {
    m_only = pageClass;
}

int CSettingsDialog::exec() {
    Build();
    return QDialog::exec();
}

void CSettingsDialog::Build() {
    if (m_built)
        return;
    m_built = true;
    // Pages join the dialog by registering in their object groups.
    CSelfRegisterObject::RegisterAll();
    if (m_only.isEmpty()) {
        for (CSelfRegisterObject* object : CGlobalRegisterObject::Objects(OBJGROUP_OPTIONS_PAGES)) {
            auto* page = dynamic_cast<COptionsPage*>(object);
            if (!page)
                continue;
            auto* scroll = new QScrollArea(m_tabs);
            // Tab goes from option to option, never to the area around them.
            scroll->setFocusPolicy(Qt::NoFocus);
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            auto* content = new QWidget(scroll);
            auto* column = new QVBoxLayout(content);
            for (COptionsGroup* group : page->Groups()) {
                auto* box = new QGroupBox(group->GetTitle(), content);
                auto* form = new QFormLayout(box);
                form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
                for (COption* option : group->Options()) {
                    QWidget* editor = nullptr;
                    if (auto* number = dynamic_cast<CIntOption*>(option)) {
                        auto* spin = new QSpinBox(box);
                        // Any number may be typed; one outside the option's
                        // range is refused at OK, with the range named.
                        spin->setRange(CIntOption::kNoLimitMin, CIntOption::kNoLimitMax);
                        spin->setMinimumWidth(90);
                        spin->setValue(Stored(number));
                        m_ranges << RangeCheck{spin, number};
                        m_store << StoreOption(
                            number, [spin] { return spin->value(); },
                            [spin](int value) { spin->setValue(value); });
                        form->addRow(option->Caption() + u':', spin);
                        editor = spin;
                    } else if (auto* flag = dynamic_cast<CBoolOption*>(option)) {
                        auto* check = new QCheckBox(option->Caption(), box);
                        check->setChecked(flag->Get());
                        m_store << StoreOption(
                            flag, [check] { return int(check->isChecked()); },
                            [check](int value) { check->setChecked(value != 0); });
                        form->addRow(check);
                        editor = check;
                    }
                    if (editor) {
                        editor->setObjectName(group->Key() + u'.' + option->Key());
                        editor->setProperty("cxInfo", option->Description());
                        editor->setToolTip(option->Description());
                        editor->installEventFilter(this);
                    }
                }
                column->addWidget(box);
            }
            column->addStretch(1);
            scroll->setWidget(content);
            m_tabs->addTab(scroll, page->Title());
        }
    }
    for (CSettingsSelfReg* reg : CSettingsSelfReg::All()) {
        if (!m_only.isEmpty() && reg->GetPageClass() != m_only)
            continue;
        QWidget* page = reg->CreatePage(m_tabs);
        if (!page)
            continue;
        m_tabs->addTab(page, CxIcons::Get(reg->GetIconID()), reg->GetCaption());
        m_store << [reg, page] { return reg->StoreData(page); };
        if (!m_only.isEmpty()) {
            // One page alone is the window's whole content: named as it,
            // and as large as it asks to be.
            setWindowTitle(reg->GetCaption());
            resize(size().expandedTo(sizeHint()));
        }
    }
    // The pages were made after the buttons: Tab goes from the tabs through
    // the page shown, then to ОК and «Отмена»; the keys start in the first
    // option.
    QList<QWidget*> order{m_tabs};
    for (int i = 0; i < m_tabs->count(); ++i)
        order << TabStops(m_tabs->widget(i));
    order << m_ok << m_cancel;
    ChainTabOrder(order);
    if (m_tabs->count() > 0)
        if (const QList<QWidget*> first = TabStops(m_tabs->widget(0)); !first.isEmpty())
            first.first()->setFocus(Qt::TabFocusReason);
}

void CSettingsDialog::RefuseAt(QSpinBox* editor, const QString& text) {
    m_error->SetLines({text});
    for (QWidget* w = editor; w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget()))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(editor))
                    tabs->setCurrentIndex(i);
    editor->setFocus(Qt::OtherFocusReason);
    editor->selectAll();
    ShowErrorTip(editor, text);
}

void CSettingsDialog::accept() {
    for (const RangeCheck& check : std::as_const(m_ranges))
        if (!check.option->InRange(check.editor->value())) {
            RefuseAt(check.editor, check.option->RangeText());
            return;
        }
    // A minimum above its maximum would refuse whatever it bounds (every
    // client's age): the two are refused together, before either is stored.
    for (const RangeCheck& low : std::as_const(m_ranges))
        for (const RangeCheck& high : std::as_const(m_ranges))
            if (low.option->NotAbove() == high.option &&
                low.editor->value() > high.editor->value()) {
                RefuseAt(low.editor, Tr("«%1» (%2) больше, чем «%3» (%4): исправьте "
                                        "одно из двух значений.")
                                         .arg(low.option->Caption())
                                         .arg(low.editor->value())
                                         .arg(high.option->Caption())
                                         .arg(high.editor->value()));
                return;
            }
    const quint64 mark = CTarvikApp::ErrorMessageMark();
    bool stored = true;
    for (const auto& store : std::as_const(m_store))
        stored = store() && stored;
    if (!stored) {
        m_error->SetLines(QStringList{Tr("Не удалось сохранить параметры.")} +
                          CTarvikApp::ErrorMessagesSince(mark));
        return;
    }
    QDialog::accept();
}

bool CSettingsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::Enter)
        m_info->setText(watched->property("cxInfo").toString());
    return QDialog::eventFilter(watched, event);
}
