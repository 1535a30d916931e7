// The document windows as a user arranges them through «Окно» of the
// program's own main window: cascading leaves each window at its form's
// size, a card opened afterwards shows its fields, the tabs come back on
// request and the choice is kept; the icons are arranged only when there
// are any.
#include "app/tests/app_shell_fixture.h"
#include "app/tests/user_paths.h"
#include "clients/card/client_card.h"
#include "clients/card/clients_journal.h"
#include "framework/core/tarvik_app.h"

#include <QLineEdit>

using namespace UserPath;

namespace {
const QString kJournalTitle = QStringLiteral("Клиенты проекта");

void Seed(SchemaTestDatabase& db) {
    db.Exec(QStringLiteral(
        "INSERT INTO clientdata (ROWID,cClientCode,cOClientCode,bIsFolder,nGroupID,nSex,"
        "nBirthYear,dBirthDate,bNewCode,dEnterDate,nEthnicity,nRelCount,nRegionDataID) VALUES "
        "(9501,'ОКН0185ч','',0,0,1,1985,'1985-01-01',1,'2024-01-01',0,0,0)"));
}

QString ViewModeChoice() {
    return CTarvikApp::GetProfileString(QStringLiteral("Settings\\MainFrame"),
                                        QStringLiteral("ViewMode"));
}

// The line edits of the view that a user sees inside the area.
int VisibleFields(QWidget* view, QWidget* area) {
    int count = 0;
    const QRect shown = area->rect();
    for (QLineEdit* edit : view->findChildren<QLineEdit*>())
        if (edit->isVisible() && edit->width() > 20 && edit->height() > 10 &&
            shown.contains(QRect(edit->mapTo(area, QPoint(0, 0)), edit->size())))
            ++count;
    return count;
}
} // namespace

class TestUserPathsWindows : public UserPathTest {
    Q_OBJECT

public:
    TestUserPathsWindows() : UserPathTest(QStringLiteral("upwin"), Seed, Windows::Closed) {}

private:
    QMdiArea* Area() { return Frame().MDIArea(); }
    void OpenJournal() {
        QVERIFY(
            TriggerMenu(Frame(), {QStringLiteral("Журналы"), QStringLiteral("Карточки клиентов")}));
        QVERIFY(FindWindow(Frame(), kJournalTitle));
    }

private slots:
    void cascadeKeepsFormsUsableAndTabsComeBack() {
        OpenJournal();
        QCOMPARE(Area()->viewMode(), QMdiArea::TabbedView);
        QVERIFY(TriggerMenu(Frame(), {QStringLiteral("Окно"), QStringLiteral("Каскадом")}));
        Settle();
        QCOMPARE(Area()->viewMode(), QMdiArea::SubWindowView);
        QCOMPARE(ViewModeChoice(), QStringLiteral("windows"));
        auto* journal = qobject_cast<QMdiSubWindow*>(FindWindow(Frame(), kJournalTitle));
        QVERIFY(journal);
        QVERIFY2(journal->width() >= 400 && journal->height() >= 300,
                 qPrintable(QStringLiteral("%1x%2").arg(journal->width()).arg(journal->height())));

        // A new card opens as a window at its form's size with its fields in view.
        Area()->setActiveSubWindow(journal);
        QVERIFY(TriggerToolBar(Frame(), QStringLiteral("Новая запись")));
        Settle();
        auto* card = qobject_cast<CDClients*>(ActiveView(Frame()));
        QVERIFY(card);
        QMdiSubWindow* cardWindow = Area()->activeSubWindow();
        const QSize wanted = card->sizeHint().boundedTo(Area()->viewport()->size());
        QVERIFY2(cardWindow->width() >= wanted.width() - 40 &&
                     cardWindow->height() >= wanted.height() - 60,
                 qPrintable(QStringLiteral("%1x%2 for %3x%4")
                                .arg(cardWindow->width())
                                .arg(cardWindow->height())
                                .arg(wanted.width())
                                .arg(wanted.height())));
        QVERIFY(VisibleFields(card, Area()->viewport()) >= 3);

        // «Разместить значки» is offered once a window is an icon.
        QAction* arrange =
            MenuAction(Frame(), {QStringLiteral("Окно"), QStringLiteral("Разместить значки")});
        QVERIFY(arrange);
        Frame().UpdateCommandUI();
        QVERIFY(!arrange->isEnabled());
        journal->showMinimized();
        Settle();
        QVERIFY(Trigger(Frame(), arrange));
        QCOMPARE(journal->geometry().bottom(), Area()->viewport()->height() - 1);

        // Back to tabs: the card fills the area again, and the choice is kept.
        QVERIFY(TriggerMenu(Frame(), {QStringLiteral("Окно"), QStringLiteral("Вкладками")}));
        Settle();
        QCOMPARE(Area()->viewMode(), QMdiArea::TabbedView);
        QCOMPARE(ViewModeChoice(), QStringLiteral("tabs"));
        Area()->setActiveSubWindow(cardWindow);
        Settle();
        QVERIFY(cardWindow->isMaximized());
        QVERIFY(VisibleFields(card, Area()->viewport()) >= 3);
        Answers().Answer(QStringLiteral("Нет"));
    }

    // «Окнами» puts the open windows up at their sizes; the next start of
    // the frame takes the choice over the program's default.
    void windowsChoiceIsKept() {
        OpenJournal();
        QVERIFY(TriggerMenu(Frame(), {QStringLiteral("Окно"), QStringLiteral("Окнами")}));
        Settle();
        QCOMPARE(Area()->viewMode(), QMdiArea::SubWindowView);
        auto* journal = qobject_cast<QMdiSubWindow*>(FindWindow(Frame(), kJournalTitle));
        QVERIFY(journal && !journal->isMaximized() && journal->width() >= 400);
        Frame().EnableMDITabs(true);
        QCOMPARE(Area()->viewMode(), QMdiArea::SubWindowView);
        QVERIFY(TriggerMenu(Frame(), {QStringLiteral("Окно"), QStringLiteral("Вкладками")}));
        Frame().EnableMDITabs(false);
        QCOMPARE(Area()->viewMode(), QMdiArea::TabbedView);
    }
};

QTEST_MAIN(TestUserPathsWindows)
#include "test_user_paths_windows.moc"
