// Every data-entry form driven by Tab alone, on the program's own main window
// at the size of a laptop's screen (1366×768), each opened from its journal
// or directory with Insert: Tab reaches every field of the form once, in
// the order the form reads (top to bottom, then left to right on a line),
// then ОК and «Отмена», and comes back to the first field; every multi-line
// field is left by Tab without a tab typed into it (Ctrl+Tab types one);
// a field the keys reach that is already in view does not move. The
// training's fields typed in that order land where they stand, and after a
// save with ОК the journal's list has the keys, on the saved row; in the
// client journal, Down or Enter after «Найти код» reaches the client found.
#include "app/tests/user_paths.h"
#include "clients/card/clients_journal.h"
#include "clients/trainings/sql_edit_list.h"
#include "clients/trainings/training_form.h"
#include "diary/core/tests/diary_test_data.h"
#include "framework/widgets/dialog.h"
#include "framework/widgets/errors/error_list.h"
#include "framework/widgets/forms/sql_edit_form.h"
#include "framework/widgets/lists/sql_list_ctrl.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolTip>

using namespace UserPath;
using namespace diarytest;

namespace {
constexpr int kMostStops = 150; // more Tabs than any form has fields

void Seed(SchemaTestDatabase& db) {
    FillDirectory(db);
    // A report in a folder: the journal shows the folder's bar and its
    // button up, which must not take the keys after a save.
    db.Exec(QStringLiteral("INSERT INTO dailyreport (ROWID,cComment,nGroupID,bIsFolder) VALUES "
                           "(300,'Март',0,1)"));
    AddReport(db, 301, "2024-03-15");
    db.Exec(QStringLiteral("UPDATE dailyreport SET nGroupID=300 WHERE ROWID=301"));
    AddTraining(db);
}

// What a report names a widget by: its own name or its nearest named
// ancestor's, with its class.
QString NameOf(const QWidget* w) {
    const QWidget* named = w;
    while (named && named->objectName().isEmpty())
        named = named->parentWidget();
    return (named ? named->objectName() : QStringLiteral("?")) + u'/' +
           QString::fromLatin1(w->metaObject()->className());
}

// Whether the field takes text over several lines (Tab would be a
// character in it unless it changes the focus).
bool IsMultiLine(const QWidget* w) {
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w))
        return !plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(w))
        return !rich->isReadOnly();
    return false;
}

QString MultiLineText(const QWidget* w) {
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w))
        return plain->toPlainText();
    if (const auto* rich = qobject_cast<const QTextEdit*>(w))
        return rich->toPlainText();
    return {};
}

// The fields Tab must reach: every control under the form that takes the
// focus by Tab and is shown and enabled.
QList<QWidget*> TabStops(QWidget* form) {
    QList<QWidget*> stops;
    for (QWidget* w : form->findChildren<QWidget*>())
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() &&
            w->isVisibleTo(form) && w->isEnabled())
            stops << w;
    return stops;
}

// Where a field stands in the form as it reads: in a scrolling area (the
// form's fields, an options page) as if the area were not scrolled.
QRect PlaceOf(QWidget* w, QWidget* form) {
    for (QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p);
            area && area->widget() && area->widget()->isAncestorOf(w))
            return QRect(w->mapTo(area->widget(), QPoint(0, 0)) + area->mapTo(form, QPoint(0, 0)),
                         w->size());
    return QRect(w->mapTo(form, QPoint(0, 0)), w->size());
}

// Whether `later` comes before `earlier` as the form reads: wholly above it,
// or on its line (the two overlap in height) and wholly to its left.
bool ReadsBefore(const QRect& later, const QRect& earlier) {
    if (later.bottom() < earlier.top())
        return true;
    if (later.top() > earlier.bottom())
        return false;
    return later.right() < earlier.left();
}

// Where a field reads for the order against another: the framed group it
// stands in below what the two share (its choices read as one block beside
// the other's), else its own place.
QRect ReadingPlace(QWidget* w, QWidget* other, QWidget* form) {
    QWidget* block = w;
    for (QWidget* p = w; p && p != form && !p->isAncestorOf(other); p = p->parentWidget())
        if (qobject_cast<QGroupBox*>(p))
            block = p;
    return PlaceOf(block, form);
}

// Whether Tab reaching `later` after `earlier` goes against the reading.
bool OutOfOrder(QWidget* later, QWidget* earlier, QWidget* form) {
    return ReadsBefore(ReadingPlace(later, earlier, form), ReadingPlace(earlier, later, form));
}

// What a Tab walk around a form found wrong, empty when nothing.
struct WalkResult {
    QList<QWidget*> order; // from the first field to «Отмена»
    QStringList faults;
};

WalkResult TabWalk(QWidget* form, QWidget* ok, QWidget* cancel) {
    WalkResult result;
    QScrollArea* area = form->findChild<QScrollArea*>(QStringLiteral("fieldsArea"));
    QHash<QWidget*, QString> texts;
    for (QWidget* w : form->findChildren<QWidget*>())
        if (IsMultiLine(w) && w->isVisibleTo(form))
            texts.insert(w, MultiLineText(w));
    QWidget* start = Focused();
    if (!start || !form->isAncestorOf(start)) {
        result.faults << QStringLiteral("the form does not have the keys");
        return result;
    }
    QList<QWidget*> cycle{start};
    for (int i = 0; i < kMostStops; ++i) {
        QWidget* before = Focused();
        const int scrolled = area ? area->verticalScrollBar()->value() : 0;
        const QRect seen = area ? QRect(QPoint(0, scrolled), area->viewport()->size()) : QRect();
        Key(Qt::Key_Tab);
        QWidget* now = Focused();
        // A grid takes Tab from cell to cell, and leaves after its last.
        for (int cell = 0; now == before && cell < kMostStops; ++cell) {
            auto* grid = qobject_cast<QAbstractItemView*>(now);
            if (!grid || !grid->tabKeyNavigation())
                break;
            Key(Qt::Key_Tab);
            now = Focused();
        }
        if (now == before) {
            result.faults << QStringLiteral("Tab does not leave ") + NameOf(before);
            return result;
        }
        if (!now || !form->isAncestorOf(now)) {
            result.faults << QStringLiteral("Tab leaves the form from ") + NameOf(before);
            return result;
        }
        // A field in view already is not scrolled to.
        if (area && area->widget()->isAncestorOf(now) &&
            seen.contains(QRect(now->mapTo(area->widget(), QPoint(0, 0)), now->size())) &&
            area->verticalScrollBar()->value() != scrolled)
            result.faults << QStringLiteral("the form moved as ") + NameOf(now) +
                                 QStringLiteral(" took the keys");
        if (now == start)
            break;
        if (cycle.contains(now)) {
            QStringList names;
            for (QWidget* w : cycle)
                names << NameOf(w);
            result.faults << QStringLiteral("Tab goes round without coming back, again at ") +
                                 NameOf(now) + QStringLiteral(" after ") +
                                 names.join(QStringLiteral(", "));
            return result;
        }
        cycle << now;
    }
    if (Focused() != start) {
        result.faults << QStringLiteral("Tab never comes back to the first field");
        return result;
    }
    // From the first field after the buttons, the buttons last.
    const int last = int(cycle.indexOf(cancel));
    if (last < 0 || cycle.indexOf(ok) != (last + cycle.size() - 1) % cycle.size())
        result.faults << QStringLiteral("ОК and «Отмена» are not the last two stops");
    else
        result.order = cycle.mid(last + 1) + cycle.mid(0, last + 1);

    for (QWidget* w : TabStops(form))
        if (!cycle.contains(w))
            result.faults << QStringLiteral("Tab never reaches ") + NameOf(w);
    // Every pair of fields in the order of the form as it reads.
    const QList<QWidget*> fields = result.order.mid(0, result.order.size() - 2);
    for (int i = 0; i < fields.size(); ++i)
        for (int j = i + 1; j < fields.size(); ++j)
            if (OutOfOrder(fields[j], fields[i], form))
                result.faults << NameOf(fields[j]) + QStringLiteral(" comes after ") +
                                     NameOf(fields[i]) + QStringLiteral(" but stands before it");
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        if (MultiLineText(it.key()) != it.value())
            result.faults << QStringLiteral("Tab typed into ") + NameOf(it.key());
    return result;
}
} // namespace

class TestUserPathsTabWalk : public UserPathTest {
    Q_OBJECT

public:
    TestUserPathsTabWalk() : UserPathTest(QStringLiteral("uptabwalk"), Seed, Windows::Closed) {}

private:
    CxSQLEditForm* ActiveForm() { return qobject_cast<CxSQLEditForm*>(ActiveView(Frame())); }
    // The journal opened from the main menu at a laptop's size, its list
    // having the keys; the daily reports' inside the folder they stand in.
    QTableView* OpenJournal(const QStringList& menu) {
        LaptopScreen();
        if (!TriggerMenu(Frame(), menu))
            return nullptr;
        auto* list = qobject_cast<QTableView*>(Focused());
        if (list && menu.last() == QStringLiteral("Ежедневные учетные формы")) {
            Key(Qt::Key_Return);
            if (Focused() != list)
                return nullptr;
        }
        return list;
    }

    // The laptop's screen of the workers who found the faults.
    void LaptopScreen() {
        Frame().showNormal();
        Frame().resize(1366, 768);
        Frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Frame()));
        Settle();
    }
    // A journal from its menu, a new record by Insert.
    CxSQLEditForm* NewRecord(const QStringList& journal) {
        if (!TriggerMenu(Frame(), journal))
            return nullptr;
        Key(Qt::Key_Insert);
        return ActiveForm();
    }
    qint64 Scalar(const QString& sql) { return Db().Scalar(sql).toLongLong(); }

private slots:
    void everyFieldOnceInReadingOrder_data() {
        QTest::addColumn<QStringList>("journal");
        QTest::addColumn<int>("tab");       // the form's page (-1: a form without pages)
        QTest::addColumn<QString>("press"); // a button pressed by the keys first (its name's start)
        const QStringList diary{QStringLiteral("Журналы"),
                                QStringLiteral("Ежедневные учетные формы")};
        const QStringList clients{QStringLiteral("Журналы"), QStringLiteral("Карточки клиентов")};
        QTest::newRow("daily report") << diary << -1 << QString();
        for (int tab = 0; tab < 6; ++tab)
            QTest::addRow("client card, tab %d", tab) << clients << tab << QString();
        // The dated tabs with a page filled in, the health tab's section, the
        // visits tab with a visit added.
        for (int tab = 1; tab < 4; ++tab)
            QTest::addRow("client card, tab %d, a page", tab)
                << clients << tab << QStringLiteral("fillPage");
        QTest::newRow("client card, a visit added") << clients << 5 << QStringLiteral("addVisit");
        QTest::newRow("client card, health filled")
            << clients << 4 << QStringLiteral("fillSection");
        QTest::newRow("training") << QStringList{QStringLiteral("Журналы"),
                                                 QStringLiteral("Проведенные тренинги")}
                                  << -1 << QString();
        for (const char* directory :
             {"Раздаточные материалы и услуги", "Пункты предоставления услуг",
              "Наркотические вещества", "Типы мероприятий (тренинги, занятия)", "Пакет услуг",
              "Персонал проекта", "Источники финансирования"})
            QTest::newRow(directory)
                << QStringList{QStringLiteral("Справочники"), QString::fromUtf8(directory)} << -1
                << QString();
        // Each kind of material shows a page of its own.
        for (const char* kind :
             {"kind_Syringes", "kind_Needles", "kind_Medicines", "kind_Other", "kind_Services",
              "kind_Booklets", "kind_Returned", "kind_Consultations", "kind_Condoms"})
            QTest::addRow("material, %s", kind)
                << QStringList{QStringLiteral("Справочники"),
                               QStringLiteral("Раздаточные материалы и услуги")}
                << -1 << QString::fromLatin1(kind);
    }
    void everyFieldOnceInReadingOrder() {
        QFETCH(QStringList, journal);
        QFETCH(int, tab);
        QFETCH(QString, press);
        LaptopScreen();
        CxSQLEditForm* form = NewRecord(journal);
        QVERIFY2(form, qPrintable(journal.join(u'/')));
        if (tab >= 0) {
            auto* tabs = form->findChild<QTabWidget*>();
            QVERIFY(tabs);
            if (tab >= tabs->count())
                QSKIP("the card has fewer tabs");
            QTabBar* bar = tabs->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
            Settle();
            QCOMPARE(tabs->currentIndex(), tab);
            // Tab from the page's tab.
            bar->setFocus(Qt::TabFocusReason);
            Settle();
        }
        if (!press.isEmpty()) {
            QAbstractButton* button = nullptr;
            for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
                if (!button && b->objectName().startsWith(press) && b->isVisible())
                    button = b;
            if (!button)
                QSKIP("nothing of that kind to press here");
            QWidget* back = Focused();
            button->setFocus(Qt::TabFocusReason);
            Key(Qt::Key_Space);
            // Tab from where the walk starts.
            if (back && back->isVisible())
                back->setFocus(Qt::TabFocusReason);
            else
                form->FirstField()->setFocus(Qt::TabFocusReason);
            Settle();
        }
        const WalkResult walk = TabWalk(form, form->OKButton(), form->CancelButton());
        QStringList order;
        for (QWidget* w : walk.order)
            order << NameOf(w);
        QVERIFY2(walk.faults.isEmpty(),
                 qPrintable(walk.faults.join(u'\n') + QStringLiteral("\nin the order: ") +
                            order.join(QStringLiteral(", "))));
        QVERIFY(walk.order.size() > 3);
        Answers().Answer(QStringLiteral("Нет"));
        Key(Qt::Key_Escape);
        Answers().Clear();
        QVERIFY(!FindView<CxSQLEditForm>(Frame()));
    }

    // «Параметры программы» opens with the keys in its first option; Tab
    // goes through the options as they read, then ОК and «Отмена», with no
    // stop where nothing shows the keys.
    void optionsInReadingOrder() {
        LaptopScreen();
        bool shown = false;
        QString first;
        QStringList faults, order;
        SetModalDriver([&](QDialog* dialog) {
            auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("ok"));
            auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancel"));
            if (!ok || !cancel)
                return;
            shown = true;
            Settle();
            first = NameOf(Focused());
            const WalkResult walk = TabWalk(dialog, ok, cancel);
            faults = walk.faults;
            // Named while the dialog stands.
            for (QWidget* w : walk.order)
                order << NameOf(w);
            dialog->reject();
        });
        const bool opened =
            TriggerMenu(Frame(), {QStringLiteral("Услуги"), QStringLiteral("Параметры программы")});
        SetModalDriver({});
        QVERIFY(opened && shown);
        QCOMPARE(first, QStringLiteral("ClientData.MinAge/QSpinBox"));
        QVERIFY2(faults.isEmpty(),
                 qPrintable(faults.join(u'\n') + QStringLiteral("\nin the order: ") +
                            order.join(QStringLiteral(", "))));
        // The tabs, every option of the page, ОК and «Отмена».
        QVERIFY(order.size() > 10);
    }

    // Ctrl+Tab types the tab a multi-line field may want; Tab leaves it.
    void ctrlTabTypesATab() {
        LaptopScreen();
        auto* form = qobject_cast<CDTraining*>(
            NewRecord({QStringLiteral("Журналы"), QStringLiteral("Проведенные тренинги")}));
        QVERIFY(form);
        for (QWidget* field : {static_cast<QWidget*>(form->Participants()),
                               form->findChild<QWidget*>(QStringLiteral("cComment"))}) {
            QVERIFY(field);
            field->setFocus(Qt::TabFocusReason);
            Settle();
            Type(QStringLiteral("а"));
            Key(Qt::Key_Tab, Qt::ControlModifier);
            Type(QStringLiteral("б"));
            QCOMPARE(Focused(), field);
            QCOMPARE(MultiLineText(field), QStringLiteral("а\tб"));
            Key(Qt::Key_Tab);
            QVERIFY(Focused() != field);
            QCOMPARE(MultiLineText(field), QStringLiteral("а\tб"));
        }
        Answers().Answer(QStringLiteral("Нет"));
        Key(Qt::Key_Escape);
        Answers().Clear();
        QVERIFY(!FindView<CxSQLEditForm>(Frame()));
    }

    // A new training typed field after field, as the form reads, with Tab
    // between them and without the mouse: each value lands in its field and
    // is stored.
    void trainingTypedInOrder() {
        LaptopScreen();
        auto* form = qobject_cast<CDTraining*>(
            NewRecord({QStringLiteral("Журналы"), QStringLiteral("Проведенные тренинги")}));
        QVERIFY(form);
        Type(QStringLiteral("Снижение вреда"));
        Key(Qt::Key_Tab); // «Тип мероприятия»
        Key(Qt::Key_Tab); // the date
        Type(QStringLiteral("12.04.2024"));
        Key(Qt::Key_Tab);
        Type(QStringLiteral("7"));
        Key(Qt::Key_Tab);
        Type(QStringLiteral("3"));
        Key(Qt::Key_Tab);
        Type(QStringLiteral("Иванова, Петров"));
        // A group of choices takes Tab once; the arrows choose in it.
        Key(Qt::Key_Tab); // «Тренинг»
        Key(Qt::Key_Space);
        QVERIFY(form->findChild<QAbstractButton*>(QStringLiteral("nTrainingType_1"))->isChecked());
        Key(Qt::Key_Tab); // «Источник финансирования»
        Key(Qt::Key_Tab);
        Type(QStringLiteral("фонд"));
        Key(Qt::Key_Tab); // «для клиентов проекта»
        QVERIFY(Focused());
        QCOMPARE(NameOf(Focused()), QStringLiteral("nForType_1/QRadioButton"));
        Key(Qt::Key_Space);
        QCOMPARE(form->CurrentAudience(), 1);
        Key(Qt::Key_Tab);
        QCOMPARE(Focused(), static_cast<QWidget*>(form->Participants()));
        Key(Qt::Key_Tab);
        Type(QStringLiteral("О программе"));
        Key(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY2(!FindView<CxSQLEditForm>(Frame()), qPrintable(ErrorTips(ActiveForm())));
        QCOMPARE(Db().Scalar(QStringLiteral("SELECT CONCAT_WS('|',dDate,nNumberOfClients,"
                                            "nTimeInHours,cTrainers,nTrainingType,cFCompanyName,"
                                            "nForType,cComment) FROM traininglist WHERE "
                                            "cName='Снижение вреда'")),
                 QStringLiteral("2024-04-12|7|3|Иванова, Петров|1|фонд|1|О программе"));
    }

    // A participant not found stops ОК at the list of participants, as any
    // field's refusal stops it at its field: the list is in view in the
    // form, the keys are in it, and the tip stands at it rather than at the
    // window's foot beside «Сообщения».
    void trainingRefusalAtTheList() {
        LaptopScreen();
        QToolTip::hideText();
        auto* form = qobject_cast<CDTraining*>(
            NewRecord({QStringLiteral("Журналы"), QStringLiteral("Проведенные тренинги")}));
        QVERIFY(form);
        Type(QStringLiteral("Снижение вреда"));
        Key(Qt::Key_Tab);
        Key(Qt::Key_Tab);
        Type(QStringLiteral("12.04.2024"));
        // The count, the hours, the trainers, the kind, the money: to the
        // audience, where Space picks the clients.
        for (int i = 0; i < 7; ++i)
            Key(Qt::Key_Tab);
        QCOMPARE(NameOf(Focused()), QStringLiteral("nForType_1/QRadioButton"));
        Key(Qt::Key_Space);
        Key(Qt::Key_Tab);
        QWidget* list = form->Participants();
        QCOMPARE(Focused(), list);
        Type(QStringLiteral("ЯЯЯ0000Я"));
        Key(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(ActiveForm() == form);
        Settle();
        const QString refusal = QStringLiteral("Не найдены: ЯЯЯ0000Я.");
        QVERIFY2(list->property("cxErrorTip").toString().startsWith(refusal),
                 qPrintable(ErrorTips(form)));
        QCOMPARE(Focused(), list);
        auto* area = form->findChild<QScrollArea*>(QStringLiteral("fieldsArea"));
        QVERIFY(area);
        const QRect inArea(list->mapTo(area->viewport(), QPoint(0, 0)), list->size());
        QVERIFY2(area->viewport()->rect().contains(inArea),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                .arg(inArea.x())
                                .arg(inArea.y())
                                .arg(inArea.width())
                                .arg(inArea.height())
                                .arg(area->viewport()->width())
                                .arg(area->viewport()->height())));
        QWidget* tip = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits("QLabel") &&
                QLatin1String(w->metaObject()->className()) == QLatin1String("QTipLabel"))
                tip = w;
        QVERIFY(tip);
        QVERIFY2(qobject_cast<QLabel*>(tip)->text().contains(QStringLiteral("ЯЯЯ0000Я")),
                 qPrintable(qobject_cast<QLabel*>(tip)->text()));
        // At the list: its top edge at the list's foot, within its width.
        const QRect field(list->mapToGlobal(QPoint(0, 0)), list->size());
        const QRect at = tip->geometry();
        QVERIFY2(qAbs(at.top() - field.bottom()) < 40 && at.left() >= field.left() - 40 &&
                     at.left() < field.right(),
                 qPrintable(QStringLiteral("tip %1,%2 field %3,%4-%5,%6")
                                .arg(at.left())
                                .arg(at.top())
                                .arg(field.left())
                                .arg(field.top())
                                .arg(field.right())
                                .arg(field.bottom())));
        QToolTip::hideText();
        CTarvikApp::ClearErrorMessages();
        Answers().Answer(QStringLiteral("Нет"));
        Key(Qt::Key_Escape);
        Answers().Clear();
        QVERIFY(!FindView<CxSQLEditForm>(Frame()));
    }

    // A participant not found, refused at ОК, is said in «Сообщения» until
    // it is mended: saved once mended, or closed unsaved, the training
    // leaves no line of its refusal there, and the list goes out of view.
    void trainingRefusalLeavesTheListOnceMended_data() {
        QTest::addColumn<bool>("mend"); // mended and saved, else closed unsaved
        QTest::newRow("mended, saved") << true;
        QTest::newRow("closed unsaved") << false;
    }
    void trainingRefusalLeavesTheListOnceMended() {
        QFETCH(bool, mend);
        LaptopScreen();
        CTarvikApp::ClearErrorMessages();
        auto* form = qobject_cast<CDTraining*>(
            NewRecord({QStringLiteral("Журналы"), QStringLiteral("Проведенные тренинги")}));
        QVERIFY(form);
        const QString name = QStringLiteral("Мелкие ошибки, ") + QTest::currentDataTag();
        Type(name);
        Key(Qt::Key_Tab);
        Key(Qt::Key_Tab);
        Type(QStringLiteral("13.04.2024"));
        for (int i = 0; i < 7; ++i)
            Key(Qt::Key_Tab);
        Key(Qt::Key_Space);
        Key(Qt::Key_Tab);
        QCOMPARE(Focused(), static_cast<QWidget*>(form->Participants()));
        Type(QStringLiteral("ЯЯЯ0000Я"));
        Key(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(ActiveForm() == form);
        const auto listed = [] { return CTarvikApp::GetErrorMessages().join(u'\n'); };
        QVERIFY2(listed().contains(QStringLiteral("Не найдены: ЯЯЯ0000Я")), qPrintable(listed()));
        QVERIFY(CxErrorListWnd::Get()->isVisible());

        if (mend) {
            QCOMPARE(Focused(), static_cast<QWidget*>(form->Participants()));
            Key(Qt::Key_A, Qt::ControlModifier);
            Type(QStringLiteral("АБВ0190Ч"));
            Key(Qt::Key_Return, Qt::ControlModifier);
        } else {
            Answers().Answer(QStringLiteral("Нет"));
            Key(Qt::Key_Escape);
            QCOMPARE(Answers().Take().size(), 1);
        }
        QVERIFY(!FindView<CxSQLEditForm>(Frame()));
        QVERIFY2(!listed().contains(QStringLiteral("Не найдены")), qPrintable(listed()));
        QVERIFY(!CxErrorListWnd::Get()->isVisible());
        QCOMPARE(
            Scalar(QStringLiteral("SELECT COUNT(*) FROM traininglist WHERE cName='%1'").arg(name)),
            mend ? 1 : 0);
    }

    // After ОК the journal's list has the keys on the saved row, in a folder
    // (whose button up stands before the list) as at its top: Enter opens
    // the row again, the arrows move from it. The saved row is the only row
    // chosen: the row current before (the one a copy was made from) is not
    // left chosen beside it for «Удалить» or «Переместить» to take.
    void afterSaveTheListHasTheKeys_data() {
        QTest::addColumn<QStringList>("journal");
        QTest::addColumn<bool>("insert");  // a new record, else the current row
        QTest::addColumn<bool>("copy");    // a copy of the current row (Ctrl+Insert)
        QTest::addColumn<QString>("type"); // typed into the form's first field
        const QStringList diary{QStringLiteral("Журналы"),
                                QStringLiteral("Ежедневные учетные формы")};
        const QStringList trainings{QStringLiteral("Журналы"),
                                    QStringLiteral("Проведенные тренинги")};
        QTest::newRow("daily report changed") << diary << false << false << QString();
        QTest::newRow("daily report copied") << diary << false << true << QString();
        QTest::newRow("training changed") << trainings << false << false << QString();
        QTest::newRow("new training")
            << trainings << true << false << QStringLiteral("Новый тренинг");
    }
    void afterSaveTheListHasTheKeys() {
        const QStringList trainings{QStringLiteral("Журналы"),
                                    QStringLiteral("Проведенные тренинги")};
        QFETCH(QStringList, journal);
        QFETCH(bool, insert);
        QFETCH(bool, copy);
        QFETCH(QString, type);
        QTableView* list = OpenJournal(journal);
        QVERIFY(list);
        QVERIFY(list->currentIndex().isValid());
        if (copy) {
            Key(Qt::Key_Insert, Qt::ControlModifier);
            QVERIFY(ActiveForm());
        } else if (insert) {
            Key(Qt::Key_Insert);
            QVERIFY(ActiveForm());
            Type(type);
            // A training has its date.
            if (journal == trainings) {
                Key(Qt::Key_Tab);
                Key(Qt::Key_Tab);
                Type(QStringLiteral("01.04.2024"));
            }
        } else {
            Key(Qt::Key_Return);
            QVERIFY(ActiveForm());
        }
        const qint64 opened = insert || copy ? -1 : ActiveForm()->GetDXRecord()->GetKey();
        // The report of a day long past is saved as it is, and a copy beside
        // the report like it.
        Answers().Answer(QStringLiteral("Да"));
        if (copy)
            Answers().Answer(QStringLiteral("Да"));
        Key(Qt::Key_Return, Qt::ControlModifier);
        const QStringList asked = Answers().Take();
        QVERIFY2(!FindView<CxSQLEditForm>(Frame()),
                 qPrintable(ErrorTips(ActiveForm()) + asked.join(u'\n')));
        Answers().Clear();
        QCOMPARE(Focused(), static_cast<QWidget*>(list));
        CxSQLListCtrl* ctrl = nullptr;
        for (QWidget* w = list; w && !ctrl; w = w->parentWidget())
            ctrl = qobject_cast<CxSQLListCtrl*>(w);
        QVERIFY(ctrl);
        const qint64 saved = ctrl->CurrentKey();
        QVERIFY(saved > 0);
        QCOMPARE(ctrl->SelectedKeys(), QList<qint64>{saved});
        QCOMPARE(list->selectionModel()->selectedRows(),
                 QModelIndexList{list->currentIndex().siblingAtColumn(0)});
        if (!insert && !copy)
            QCOMPARE(saved, opened);
        else
            QVERIFY2(ctrl->RowName(saved).contains(type) ||
                         list->model()
                             ->index(list->currentIndex().row(), 1)
                             .data()
                             .toString()
                             .contains(type, Qt::CaseInsensitive),
                     qPrintable(ctrl->RowName(saved)));
        // Enter opens the saved row again.
        Key(Qt::Key_Return);
        QVERIFY(ActiveForm());
        QCOMPARE(ActiveForm()->GetDXRecord()->GetKey(), saved);
        Key(Qt::Key_Escape);
        QVERIFY(!FindView<CxSQLEditForm>(Frame()));
        QCOMPARE(Answers().Take(), QStringList());
    }

    // A form closed unsaved gives the keys back to the list as well, on the
    // row it was opened from: Escape on a form left as it was, Escape and
    // «Нет» on a changed one, «Отмена».
    void afterCloseTheListHasTheKeys_data() {
        QTest::addColumn<QStringList>("journal");
        QTest::addColumn<QString>("type");   // typed into the form's comment
        QTest::addColumn<QString>("answer"); // to the question on closing
        QTest::addColumn<bool>("cancel");    // «Отмена» in place of Escape
        const QStringList diary{QStringLiteral("Журналы"),
                                QStringLiteral("Ежедневные учетные формы")};
        const QStringList trainings{QStringLiteral("Журналы"),
                                    QStringLiteral("Проведенные тренинги")};
        QTest::newRow("daily report left as it was") << diary << QString() << QString() << false;
        QTest::newRow("daily report changed, Нет")
            << diary << QStringLiteral("выезд") << QStringLiteral("Нет") << false;
        QTest::newRow("training changed, Нет")
            << trainings << QStringLiteral(" вновь") << QStringLiteral("Нет") << false;
        QTest::newRow("training, Отмена") << trainings << QString() << QString() << true;
    }
    void afterCloseTheListHasTheKeys() {
        QFETCH(QStringList, journal);
        QFETCH(QString, type);
        QFETCH(QString, answer);
        QFETCH(bool, cancel);
        QTableView* list = OpenJournal(journal);
        QVERIFY(list);
        const QModelIndex row = list->currentIndex();
        QVERIFY(row.isValid());
        Key(Qt::Key_Return);
        QVERIFY(ActiveForm());
        if (!type.isEmpty()) {
            auto* comment = ActiveForm()->findChild<QWidget*>(QStringLiteral("cComment"));
            QVERIFY(comment);
            QTest::mouseClick(comment, Qt::LeftButton);
            Type(type);
        }
        if (!answer.isEmpty())
            Answers().Answer(answer);
        if (cancel) {
            QAbstractButton* button = ActiveForm()->CancelButton();
            QVERIFY(button);
            button->setFocus(Qt::TabFocusReason);
            Key(Qt::Key_Space);
        } else {
            Key(Qt::Key_Escape);
        }
        QCOMPARE(Answers().Take().size(), answer.isEmpty() ? 0 : 1);
        QVERIFY(!FindView<CxSQLEditForm>(Frame()));
        QCOMPARE(Focused(), static_cast<QWidget*>(list));
        QCOMPARE(list->currentIndex().row(), row.row());
        // Enter opens the same row again.
        Key(Qt::Key_Return);
        QVERIFY(ActiveForm());
        Key(Qt::Key_Escape);
        QVERIFY(!FindView<CxSQLEditForm>(Frame()));
        QCOMPARE(Focused(), static_cast<QWidget*>(list));
    }

    // «Найти код»: the beginning of a code typed, Down or Enter goes to the
    // list, on the client found.
    void findCodeThenDownOrEnter_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Down") << int(Qt::Key_Down);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }
    void findCodeThenDownOrEnter() {
        QFETCH(int, key);
        LaptopScreen();
        QVERIFY(
            TriggerMenu(Frame(), {QStringLiteral("Журналы"), QStringLiteral("Карточки клиентов")}));
        auto* journal = FindView<CJClients>(Frame());
        QVERIFY(journal);
        journal->CodeFilter()->setFocus(Qt::MouseFocusReason);
        Type(QStringLiteral("ГДЕ"));
        Key(Qt::Key(key));
        QCOMPARE(Focused(), static_cast<QWidget*>(journal->List()->View()));
        QCOMPARE(journal->List()->CurrentKey(), qint64(kClientB));
    }
};

QTEST_MAIN(TestUserPathsTabWalk)
#include "test_user_paths_tab_walk.moc"
