#include "framework/core/translation.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

class TestTranslate : public QObject {
    Q_OBJECT
private slots:
    void translate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("expected");
        QTest::newRow("default with known key") << "Мужской"
                                                << "msgGen_mujskoyi_566743875"
                                                << "Мужской";
        QTest::newRow("bare known key") << "msgParsingConfig"
                                        << ""
                                        << "Обработка файла конфигурации";
        QTest::newRow("known key as context, key as text")
            << "msgLoadingTowns"
            << "msgLoadingTowns"
            << "Копирование списка населенных пунктов";
        QTest::newRow("unknown key falls back to default") << "Текст"
                                                           << "msgNoSuchKeyAnywhere"
                                                           << "Текст";
        QTest::newRow("class and method context") << "Ошибка чтения"
                                                  << "CDDiary::OnApply"
                                                  << "Ошибка чтения";
        QTest::newRow("unknown bare key answers itself") << "msgNoSuchKeyAnywhere"
                                                         << ""
                                                         << "msgNoSuchKeyAnywhere";
    }
    void translate() {
        QFETCH(QString, text);
        QFETCH(QString, context);
        QFETCH(QString, expected);
        QCOMPARE(CxTr()(text, context), expected);
    }

    // A translation the user keeps is used from the next start (Load) in its
    // context only; texts with tabs, line breaks and back-slashes come back
    // as they were; an emptied translation gives the text back; the list
    // holds the texts seen, with their translations, and no text not shown.
    void userTranslations() {
        QTemporaryDir dir;
        CxTrDictionary::SetStoreFile(dir.filePath(QStringLiteral("sub/translations.tsv")));
        const auto restore = qScopeGuard([] {
            CxTrDictionary::SetStoreFile(QString());
            CxTrDictionary::Load();
        });
        const QString odd = QStringLiteral("Строка\tс\\табуляцией\nи переводом");
        QCOMPARE(CxTr()("Сохранить", "CTest::Save"), QStringLiteral("Сохранить"));
        QCOMPARE(CxTr()(odd, "CTest::Odd"), odd);
        QString error;
        QVERIFY2(CxTrDictionary::SetTranslation(QStringLiteral("CTest::Save"),
                                                QStringLiteral("Сохранить"),
                                                QStringLiteral("Записать"), &error),
                 qPrintable(error));
        QVERIFY2(CxTrDictionary::SetTranslation(QStringLiteral("CTest::Odd"), odd,
                                                odd + QStringLiteral("\\t!"), &error),
                 qPrintable(error));
        // Until the next start the text stays.
        QCOMPARE(CxTr()("Сохранить", "CTest::Save"), QStringLiteral("Сохранить"));
        QVERIFY(CxTrDictionary::Load());
        QCOMPARE(CxTr()("Сохранить", "CTest::Save"), QStringLiteral("Записать"));
        QCOMPARE(CxTr()("Сохранить", "CTest::Other"), QStringLiteral("Сохранить"));
        QCOMPARE(CxTr()(odd, "CTest::Odd"), odd + QStringLiteral("\\t!"));
        // A message key's text is translated under its key.
        QVERIFY(CxTrDictionary::SetTranslation(QStringLiteral("msgParsingConfig"),
                                               QStringLiteral("Обработка файла конфигурации"),
                                               QStringLiteral("Чтение настроек"), &error));
        QVERIFY(CxTrDictionary::Load());
        QCOMPARE(CxTr()("msgParsingConfig"), QStringLiteral("Чтение настроек"));

        const QList<CxTrEntry> entries = CxTrDictionary::Entries();
        const auto find = [&](const QString& context, const QString& text) {
            for (const CxTrEntry& entry : entries)
                if (entry.context == context && entry.text == text)
                    return entry.translation;
            return QStringLiteral("(нет)");
        };
        QCOMPARE(find(QStringLiteral("CTest::Save"), QStringLiteral("Сохранить")),
                 QStringLiteral("Записать"));
        QCOMPARE(find(QStringLiteral("CTest::Other"), QStringLiteral("Сохранить")), QString());
        QCOMPARE(find(QStringLiteral("msgLoadingTowns"),
                      QStringLiteral("Копирование списка населенных пунктов")),
                 QString());
        QCOMPARE(find(QStringLiteral("msgParsingConfig"),
                      QStringLiteral("Обработка файла конфигурации")),
                 QStringLiteral("Чтение настроек"));
        // A message key's text is listed once it was shown, not before.
        QCOMPARE(find(QStringLiteral("msgMergeOrgWiz"), QStringLiteral("Объединение организаций")),
                 QStringLiteral("(нет)"));
        QCOMPARE(CxTr()("Объединение организаций", "msgMergeOrgWiz"),
                 QStringLiteral("Объединение организаций"));
        bool listed = false;
        for (const CxTrEntry& entry : CxTrDictionary::Entries())
            listed |= entry.context == QStringLiteral("msgMergeOrgWiz");
        QVERIFY(listed);

        QVERIFY(CxTrDictionary::SetTranslation(QStringLiteral("CTest::Save"),
                                               QStringLiteral("Сохранить"), QString(), &error));
        QVERIFY(CxTrDictionary::Load());
        QCOMPARE(CxTr()("Сохранить", "CTest::Save"), QStringLiteral("Сохранить"));
    }

    // A file that cannot be read is said, and the texts stay as they are.
    void unreadableStore() {
        QTemporaryDir dir;
        CxTrDictionary::SetStoreFile(dir.path());
        const auto restore = qScopeGuard([] {
            CxTrDictionary::SetStoreFile(QString());
            CxTrDictionary::Load();
        });
        QString error;
        QVERIFY(!CxTrDictionary::Load(&error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!CxTrDictionary::SetTranslation(QStringLiteral("CTest::Save"),
                                                QStringLiteral("Сохранить"),
                                                QStringLiteral("Записать"), &error));
        QCOMPARE(CxTr()("Сохранить", "CTest::Save"), QStringLiteral("Сохранить"));
    }
};

QTEST_GUILESS_MAIN(TestTranslate)
#include "test_translate.moc"
