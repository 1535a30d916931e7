// The Alt letters of a window's captions: each caption takes a letter of its
// own, the first of one of its words where it can, never one the menu bar or
// another caption shown beside it has; captions on different pages of a tab
// widget may share one; a caption that has a letter keeps it.
#include "framework/widgets/mnemonics.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {
// A label naming a new line edit, in the form's layout.
QLabel* Row(QWidget* parent, QFormLayout* layout, const QString& caption) {
    auto* field = new QLineEdit(parent);
    layout->addRow(caption, field);
    return qobject_cast<QLabel*>(layout->labelForField(field));
}
} // namespace

class TestMnemonics : public QObject {
    Q_OBJECT
private slots:
    void letterOfACaption_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("letter");
        QTest::newRow("first") << QStringLiteral("&Файл") << QStringLiteral("Ф");
        QTest::newRow("inside") << QStringLiteral("П&ерсонал") << QStringLiteral("Е");
        QTest::newRow("small letter") << QStringLiteral("Пакет &услуг") << QStringLiteral("У");
        QTest::newRow("none") << QStringLiteral("Файл") << QString();
        QTest::newRow("ampersand shown") << QStringLiteral("А && Б") << QString();
        QTest::newRow("ampersand at the end") << QStringLiteral("А &") << QString();
    }
    void letterOfACaption() {
        QFETCH(QString, text);
        QFETCH(QString, letter);
        const QChar found = CxMnemonics::Letter(text);
        QCOMPARE(found.isNull() ? QString() : QString(found), letter);
    }

    void letterChosen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("marked");
        QTest::newRow("first letter")
            << QStringLiteral("Дата:") << QString() << QStringLiteral("&Дата:");
        QTest::newRow("next word first")
            << QStringLiteral("Основной социальный работник:") << QStringLiteral("О")
            << QStringLiteral("Основной &социальный работник:");
        QTest::newRow("any letter then")
            << QStringLiteral("Дата:") << QStringLiteral("Д") << QStringLiteral("Д&ата:");
        QTest::newRow("none free")
            << QStringLiteral("Ок") << QStringLiteral("ОК") << QStringLiteral("Ок");
        QTest::newRow("digits are no letters")
            << QStringLiteral("2 мл") << QString() << QStringLiteral("2 &мл");
    }
    void letterChosen() {
        QFETCH(QString, text);
        QFETCH(QString, used);
        QFETCH(QString, marked);
        QSet<QChar> letters(used.begin(), used.end());
        const qsizetype before = letters.size();
        QCOMPARE(CxMnemonics::WithMnemonic(text, &letters), marked);
        QCOMPARE(letters.size(), before + (marked == text ? 0 : 1));
    }

    // A form inside a main window: the menu bar's letters stay the menus';
    // a caption's own letter stays; labels without a field, and buttons
    // that ask for none, get none; pages of a tab widget share letters the
    // form around them does not use.
    void lettersOfAWindow() {
        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("&Файл"));
        window.menuBar()->addMenu(QStringLiteral("&Отчеты"));
        auto* form = new QWidget(&window);
        window.setCentralWidget(form);
        auto* layout = new QFormLayout(form);
        QLabel* surname = Row(form, layout, QStringLiteral("Фамилия:"));
        QLabel* kept = Row(form, layout, QStringLiteral("Адрес (&улица):"));
        QLabel* town = Row(form, layout, QStringLiteral("Улица:"));
        auto* loose = new QLabel(QStringLiteral("Пояснение"), form);
        layout->addRow(loose);
        auto* box = new QCheckBox(QStringLiteral("Отчет готов"), form);
        layout->addRow(box);
        auto* ok = new QPushButton(QStringLiteral("ОК"), form);
        ok->setProperty("cxNoMnemonic", true);
        layout->addRow(ok);
        auto* tabs = new QTabWidget(form);
        layout->addRow(tabs);
        QList<QLabel*> onPages;
        for (int i = 0; i < 2; ++i) {
            auto* page = new QWidget;
            auto* pageLayout = new QFormLayout(page);
            onPages << Row(page, pageLayout, QStringLiteral("Фамилия врача:"));
            tabs->addTab(page, QStringLiteral("Страница %1").arg(i + 1));
        }

        CxMnemonics::Assign(form);
        QCOMPARE(surname->text(), QStringLiteral("Ф&амилия:"));
        QCOMPARE(kept->text(), QStringLiteral("Адрес (&улица):"));
        QCOMPARE(town->text(), QStringLiteral("У&лица:"));
        QCOMPARE(loose->text(), QStringLiteral("Пояснение"));
        QCOMPARE(box->text(), QStringLiteral("Отчет &готов"));
        QCOMPARE(ok->text(), QStringLiteral("ОК"));
        QCOMPARE(onPages[0]->text(), QStringLiteral("Фамилия &врача:"));
        QCOMPARE(onPages[1]->text(), QStringLiteral("Фамилия &врача:"));

        // Again, with a field made later: the letters given stay, the new
        // caption takes another.
        QLabel* later = Row(form, layout, QStringLiteral("Врач:"));
        CxMnemonics::Assign(form);
        QCOMPARE(surname->text(), QStringLiteral("Ф&амилия:"));
        QCOMPARE(later->text(), QStringLiteral("В&рач:"));
    }
};

QTEST_MAIN(TestMnemonics)
#include "test_mnemonics.moc"
