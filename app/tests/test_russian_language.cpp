// The program speaks Russian on a machine whose language is not Russian: the
// application object makes Qt's own buttons, calendars and locale formats
// Russian. The machine's language is set to C before Qt starts.
#include "app/kelda2_app.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

class TestRussianLanguage : public QObject {
    Q_OBJECT
    std::unique_ptr<CKelda2App> m_app;

    // The row of the list under its root with that name.
    static QModelIndex Row(QTreeView* list, const QString& name) {
        const QModelIndex root = list->rootIndex();
        for (int r = 0; r < list->model()->rowCount(root); ++r)
            if (list->model()->index(r, 0, root).data().toString() == name)
                return list->model()->index(r, 0, root);
        return QModelIndex();
    }

private slots:
    void initTestCase() {
        QCOMPARE(QLocale::system().language(), QLocale::C);
        m_app = std::make_unique<CKelda2App>();
    }
    void cleanupTestCase() { m_app.reset(); }

    // Qt's standard buttons, as every question of the program shows them.
    void messageBoxButtons() {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Kelda2"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QStringList texts;
        for (QMessageBox::StandardButton b :
             {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
            texts << box.button(b)->text().remove(u'&');
        QCOMPARE(texts, (QStringList{"Да", "Нет", "Отмена"}));
    }

    // A calendar names its month and week days in Russian and starts the
    // week on Monday.
    void calendar() {
        QCalendarWidget calendar;
        calendar.setCurrentPage(2026, 1);
        auto* month = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(month);
        QCOMPARE(month->text().toLower(), QStringLiteral("январь"));
        QCOMPARE(calendar.firstDayOfWeek(), Qt::Monday);
        QCOMPARE(calendar.locale().dayName(1, QLocale::ShortFormat), QStringLiteral("пн"));
    }

    // Qt's own file dialog: its list names a folder «Папка» and writes its
    // date as the program does, where Qt's translation and the machine's
    // language would say "Folder" and "12 Dec".
    void fileDialogList() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Отчеты")));
        QFileDialog dialog(nullptr, QString(), dir.path());
        dialog.setViewMode(QFileDialog::Detail);
        dialog.show();
        auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(list);
        QModelIndex folder;
        QTRY_VERIFY((folder = Row(list, QStringLiteral("Отчеты"))).isValid());
        QCOMPARE(folder.siblingAtColumn(2).data().toString(), QStringLiteral("Папка"));
        const QString date = folder.siblingAtColumn(3).data().toString();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$"))
                     .match(date)
                     .hasMatch(),
                 qPrintable(date));
        dialog.close();
    }

    // What Qt formats by the locale reads as a Russian user writes it.
    void localeFormats() {
        QCOMPARE(QLocale().toString(QDate(2026, 12, 11), QLocale::ShortFormat),
                 QStringLiteral("11.12.2026"));
        QCOMPARE(QLocale().toString(1.5), QStringLiteral("1,5"));
    }
};

int main(int argc, char* argv[]) {
    // The machine speaks no Russian.
    qputenv("LC_ALL", "C");
    qputenv("LANG", "C");
    qputenv("LANGUAGE", "C");
    QApplication app(argc, argv);
    TestRussianLanguage test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_russian_language.moc"
