// The settings dialog stores what the user changed on "ОК" and nothing on
// "Отмена": the options of the options pages and the settings pages that
// self-registering objects contribute. A minimum above its maximum is
// refused at the field.
#include "framework/core/app/options.h"
#include "framework/core/app/profile_manager.h"
#include "framework/core/record/rows_fingerprint.h"
#include "framework/core/tarvik_app.h"
#include "framework/widgets/settings_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

namespace {
class TestGroup : public COptionsGroup {
public:
    explicit TestGroup(COptionsPage* page) : COptionsGroup(page, QStringLiteral("Group")) {
        least.SetNotAbove(&age);
        RegisterGroup();
    }
    QString GetTitle() override { return QStringLiteral("Группа"); }
    int vProcessMessage(int queryId, void* sender) override {
        if (queryId != MQ_OPTIONS)
            return 3;
        if (sender == this) {
            AppendOption(&count);
            AppendOption(&flag);
            AppendOption(&untouched);
            AppendOption(&age);
            AppendOption(&least);
        }
        count.SetData(this, count.Key(), QStringLiteral("Количество"), QString());
        flag.SetData(this, flag.Key(), QStringLiteral("Признак"), QString());
        untouched.SetData(this, untouched.Key(), QStringLiteral("Прочее"), QString());
        age.SetData(this, age.Key(), QStringLiteral("Максимальный возраст"), QString());
        least.SetData(this, least.Key(), QStringLiteral("Минимальный возраст"), QString());
        return 0;
    }
    CIntOption count{this, QStringLiteral("Count"), 5};
    CBoolOption flag{this, QStringLiteral("Flag"), 0};
    CIntOption untouched{this, QStringLiteral("Untouched"), 7};
    CIntOption age{this, QStringLiteral("Age"), 100, 10, 150};
    CIntOption least{this, QStringLiteral("Least"), 10, 0, 100};
};

class TestOptionsPage : public COptionsPage {
public:
    void Init(int first) override {
        if (!first || group)
            return;
        CGlobalRegisterObject::RegisterObject(this, OBJGROUP_OPTIONS_PAGES, 0);
        SetData(QStringLiteral("Test"), QStringLiteral("Параметры"));
        AppendGroup(group = new TestGroup(this));
    }
    int vProcessMessage(int, void*) override { return 3; }
    TestGroup* group = nullptr;
};

// A settings page with one line edit; what it stores is counted.
class TestSettingsPage : public CSettingsSelfReg {
public:
    void Init(int first) override {
        if (first)
            CGlobalRegisterObject::RegisterObject(this, OBJGROUP_SETTINGS_PAGES, 0);
    }
    QString GetCaption() override { return QStringLiteral("Организация"); }
    QString GetPageClass() override { return QStringLiteral("TestSettingsPage"); }
    QWidget* CreatePage(QWidget* parent) override {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("OrgName"));
        return edit;
    }
    bool StoreData(QWidget* page) override {
        stored << static_cast<QLineEdit*>(page)->text();
        return true;
    }
    QStringList stored;
};

TestOptionsPage g_optionsPage;
TestSettingsPage g_settingsPage;

QString Stored(const QString& key) {
    return CTarvikApp::GetProfileString(QStringLiteral("Options\\Test\\Group"), key);
}
} // namespace

class TestSettingsDialog : public QObject {
    Q_OBJECT

    // Opens the dialog, changes every page, and leaves with the button.
    static void EditAndLeave(QDialogButtonBox::StandardButton button) {
        CSettingsDialog dialog;
        dialog.Build();
        QCOMPARE(dialog.Tabs()->count(), 2);
        auto* count = dialog.findChild<QSpinBox*>(QStringLiteral("Group.Count"));
        auto* flag = dialog.findChild<QCheckBox*>(QStringLiteral("Group.Flag"));
        auto* org = dialog.findChild<QLineEdit*>(QStringLiteral("OrgName"));
        QVERIFY(count && flag && org && dialog.findChild<QSpinBox*>("Group.Untouched"));
        count->setValue(9);
        flag->setChecked(true);
        org->setText(QStringLiteral("Новая"));
        dialog
            .findChild<QPushButton*>(button == QDialogButtonBox::Ok ? QStringLiteral("ok")
                                                                    : QStringLiteral("cancel"))
            ->click();
        QCOMPARE(dialog.result(),
                 int(button == QDialogButtonBox::Ok ? QDialog::Accepted : QDialog::Rejected));
    }

private slots:
    void init() {
        CTarvikApp::SetProfileManager(new CxProfileManager);
        g_settingsPage.stored.clear();
    }

    void cancelStoresNothing() {
        EditAndLeave(QDialogButtonBox::Cancel);
        QCOMPARE(g_optionsPage.group->count.Get(), 5);
        QCOMPARE(g_optionsPage.group->flag.Get(), 0);
        QVERIFY(Stored(QStringLiteral("Count")).isEmpty());
        QVERIFY(Stored(QStringLiteral("Flag")).isEmpty());
        QVERIFY(g_settingsPage.stored.isEmpty());
    }

    void okStoresTheChanges() {
        EditAndLeave(QDialogButtonBox::Ok);
        QCOMPARE(g_optionsPage.group->count.Get(), 9);
        QCOMPARE(g_optionsPage.group->flag.Get(), 1);
        QCOMPARE(Stored(QStringLiteral("Count")), QStringLiteral("9"));
        QCOMPARE(Stored(QStringLiteral("Flag")), QStringLiteral("1"));
        // An option left as it was keeps following its default.
        QVERIFY(Stored(QStringLiteral("Untouched")).isEmpty());
        QCOMPARE(g_settingsPage.stored, QStringList{QStringLiteral("Новая")});
    }

    // The options live in the database that several copies share: an option
    // another copy changed while the dialog was open keeps that value when
    // the user left it alone, and a change of it here is refused, naming
    // it, with the other copy's value shown; what else the user changed is
    // stored, and the next OK goes through.
    void optionChangedByAnotherCopy() {
        CSettingsDialog dialog;
        dialog.Build();
        auto* count = dialog.findChild<QSpinBox*>(QStringLiteral("Group.Count"));
        auto* flag = dialog.findChild<QCheckBox*>(QStringLiteral("Group.Flag"));
        QVERIFY(count && flag);
        QVERIFY(g_optionsPage.group->count.Set(3));     // another copy
        QVERIFY(g_optionsPage.group->untouched.Set(8)); // another copy
        flag->setChecked(true);
        count->setValue(9);
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("ok"));
        const quint64 mark = CTarvikApp::ErrorMessageMark();
        ok->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected)); // still open
        const QString errors = CTarvikApp::ErrorMessagesSince(mark).join(u'\n');
        QVERIFY2(errors.contains(QStringLiteral("Количество: ") +
                                 CxRowsFingerprint::ChangedMeanwhileText()),
                 qPrintable(errors));
        QCOMPARE(count->value(), 3);
        QCOMPARE(Stored(QStringLiteral("Count")), QStringLiteral("3"));
        QCOMPARE(Stored(QStringLiteral("Untouched")), QStringLiteral("8"));
        QCOMPARE(Stored(QStringLiteral("Flag")), QStringLiteral("1"));
        count->setValue(4);
        ok->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Stored(QStringLiteral("Count")), QStringLiteral("4"));
        QCOMPARE(Stored(QStringLiteral("Untouched")), QStringLiteral("8"));
    }

    // A stored value outside its option's range reads as the nearest value
    // allowed, one that is no number as the default, and the error list
    // names the option, once per value; nothing stored reads as the default
    // without a word.
    void storedValueOutOfRange_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("read");
        QTest::addColumn<bool>("told");
        QTest::newRow("zero") << "0" << 10 << true;
        QTest::newRow("minus one") << "-1" << 10 << true;
        QTest::newRow("too big") << "151" << 150 << true;
        QTest::newRow("beyond int") << "99999999999" << 150 << true;
        QTest::newRow("lowest") << "10" << 10 << false;
        QTest::newRow("highest") << "150" << 150 << false;
        QTest::newRow("no number") << "много" << 100 << true;
        QTest::newRow("number with letters") << "12x" << 100 << true;
        QTest::newRow("nothing stored") << "" << 100 << false;
    }
    void storedValueOutOfRange() {
        QFETCH(QString, stored);
        QFETCH(int, read);
        QFETCH(bool, told);
        QVERIFY(CTarvikApp::WriteProfileString(QStringLiteral("Options\\Test\\Group"),
                                               QStringLiteral("Age"), stored));
        const quint64 mark = CTarvikApp::ErrorMessageMark();
        QCOMPARE(g_optionsPage.group->age.Get(), read);
        QCOMPARE(g_optionsPage.group->age.Get(), read);
        const QStringList lines = CTarvikApp::ErrorMessagesSince(mark);
        QCOMPARE(lines.size(), told ? 1 : 0);
        if (told)
            QVERIFY2(lines[0].contains(QStringLiteral("«Максимальный возраст»")) &&
                         lines[0].contains(stored) && lines[0].contains(QString::number(read)),
                     qPrintable(lines[0]));
    }

    // The dialog refuses a number outside the range at its field, names the
    // range and stores nothing, not even the other changes; a number within
    // it is stored.
    void dialogRefusesOutOfRange() {
        CSettingsDialog dialog;
        dialog.Build();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* age = dialog.findChild<QSpinBox*>(QStringLiteral("Group.Age"));
        auto* count = dialog.findChild<QSpinBox*>(QStringLiteral("Group.Count"));
        QVERIFY(age && count);
        count->setValue(6);
        for (const char* typed : {"0", "-1", "151"}) {
            age->setFocus();
            age->selectAll();
            QTest::keyClicks(age, QString::fromLatin1(typed));
            auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("ok"));
            ok->click();
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            const QString tip = age->property("cxErrorTip").toString();
            QVERIFY2(tip.contains(QStringLiteral("от 10 до 150")), qPrintable(tip));
            QVERIFY(Stored(QStringLiteral("Age")).isEmpty());
            QVERIFY(Stored(QStringLiteral("Count")).isEmpty());
        }
        age->setFocus();
        age->selectAll();
        QTest::keyClicks(age, QStringLiteral("42"));
        dialog.findChild<QPushButton*>(QStringLiteral("ok"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Stored(QStringLiteral("Age")), QStringLiteral("42"));
        QCOMPARE(Stored(QStringLiteral("Count")), QStringLiteral("6"));
    }

    void minimumAboveMaximum_data() {
        QTest::addColumn<QString>("least");
        QTest::addColumn<QString>("most");
        QTest::addColumn<bool>("refused");
        QTest::newRow("90 and 20") << "90"
                                   << "20" << true;
        QTest::newRow("the minimum one above") << "51"
                                               << "50" << true;
        QTest::newRow("equal") << "50"
                               << "50" << false;
        QTest::newRow("the maximum lowered to the minimum") << ""
                                                            << "10" << false;
        QTest::newRow("both within") << "18"
                                     << "70" << false;
    }
    // Options that bound one another are refused together at the field:
    // a minimum above its maximum names both and stores neither (nor any
    // other change); equal values are a client of one age.
    void minimumAboveMaximum() {
        QFETCH(QString, least);
        QFETCH(QString, most);
        QFETCH(bool, refused);
        CSettingsDialog dialog;
        dialog.Build();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* low = dialog.findChild<QSpinBox*>(QStringLiteral("Group.Least"));
        auto* high = dialog.findChild<QSpinBox*>(QStringLiteral("Group.Age"));
        auto* count = dialog.findChild<QSpinBox*>(QStringLiteral("Group.Count"));
        QVERIFY(low && high && count);
        count->setValue(8);
        for (const auto& [editor, typed] : {std::pair{low, least}, std::pair{high, most}}) {
            if (typed.isEmpty())
                continue;
            editor->setFocus();
            editor->selectAll();
            QTest::keyClicks(editor, typed);
        }
        dialog.findChild<QPushButton*>(QStringLiteral("ok"))->click();
        QCOMPARE(dialog.isVisible(), refused);
        if (refused) {
            const QString tip = low->property("cxErrorTip").toString();
            QVERIFY2(tip.contains(QStringLiteral("«Минимальный возраст» (%1)").arg(least)) &&
                         tip.contains(QStringLiteral("«Максимальный возраст» (%1)").arg(most)),
                     qPrintable(tip));
            QCOMPARE(QApplication::focusWidget(), low);
            for (const char* key : {"Least", "Age", "Count"})
                QVERIFY(Stored(QString::fromLatin1(key)).isEmpty());
        } else {
            QCOMPARE(Stored(QStringLiteral("Age")), most);
            QCOMPARE(Stored(QStringLiteral("Count")), QStringLiteral("8"));
        }
    }

    // A pair stored the wrong way round (an older copy, a hand) is read as
    // the defaults elsewhere; the dialog shows what is stored and refuses it
    // at OK until one of the two is mended, which is then stored.
    void storedPairShownAsStored() {
        g_optionsPage.Init(1);
        QVERIFY(CTarvikApp::WriteProfileString(QStringLiteral("Options\\Test\\Group"),
                                               QStringLiteral("Least"), QStringLiteral("70")));
        QVERIFY(CTarvikApp::WriteProfileString(QStringLiteral("Options\\Test\\Group"),
                                               QStringLiteral("Age"), QStringLiteral("60")));
        QCOMPARE(g_optionsPage.group->least.Get(), 10);
        QCOMPARE(g_optionsPage.group->age.Get(), 100);
        CSettingsDialog dialog;
        dialog.Build();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* low = dialog.findChild<QSpinBox*>(QStringLiteral("Group.Least"));
        auto* high = dialog.findChild<QSpinBox*>(QStringLiteral("Group.Age"));
        QVERIFY(low && high);
        QCOMPARE(low->value(), 70);
        QCOMPARE(high->value(), 60);
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("ok"));
        ok->click();
        QVERIFY(dialog.isVisible());
        const QString tip = low->property("cxErrorTip").toString();
        QVERIFY2(tip.contains(QStringLiteral("«Минимальный возраст» (70)")), qPrintable(tip));
        high->setFocus();
        high->selectAll();
        QTest::keyClicks(high, QStringLiteral("80"));
        ok->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Stored(QStringLiteral("Least")), QStringLiteral("70"));
        QCOMPARE(Stored(QStringLiteral("Age")), QStringLiteral("80"));
        QCOMPARE(g_optionsPage.group->least.Get(), 70);
        QCOMPARE(g_optionsPage.group->age.Get(), 80);
    }

    void showOnlyOnePage() {
        CSettingsDialog dialog;
        dialog.ShowOnly(QStringLiteral("TestSettingsPage"));
        dialog.Build();
        QCOMPARE(dialog.Tabs()->count(), 1);
        QCOMPARE(dialog.Tabs()->tabText(0), QStringLiteral("Организация"));
    }
};

QTEST_MAIN(TestSettingsDialog)
#include "test_settings_dialog.moc"
