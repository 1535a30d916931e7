#pragma once
// The start page: links into the journals and to the web sites of the
// commissioning organisation and of the program's makers, the news, a
// picture with the organisation's link, and the reminder of an old backup.
// While the database lacks what daily reports are made of, the page says
// first what to fill and in which order, each step a link to its window; the
// steps follow the directories as they are filled.
#include "framework/core/documents/document.h"
#include "framework/core/notify_processor.h"
#include "framework/widgets/documents/welcome_form.h"

class CHTMLNews;
class CHTMLStatic;
class QTimer;

class CKelda2Doc : public CxDocument {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CKelda2Doc(QObject* parent = nullptr) : CxDocument(parent) {}
    static const QMetaObject* GetThisClass() { return &staticMetaObject; }
};

class CKelda2View : public CxWelcomeForm, public CxNotifyProcessor {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CKelda2View(QWidget* parent = nullptr);
    ~CKelda2View() override;
    static const QMetaObject* GetThisClass() { return &staticMetaObject; }

    bool OnInitialUpdate() override;
    void OnInitialSetTitle(CxDocument* document) override;
    // The own organisation's card, from the first steps' link.
    int OnProcessURL(const QString& address) override;
    void OnNotify(const QString& channel, const QString& message) override;
    // Fills the page: the picture, the news, the links and the backup count.
    void FillPage();
    // The first steps as the database stands: shown while one is not done.
    void FillFirstSteps();

    CHTMLNews* News() const { return m_news; }
    CHTMLStatic* Picture() const { return m_picture; }
    CHTMLStatic* FirstSteps() const { return m_steps; }

    static QString NewsAddress();
    static QString OrganisationAddress();
    static QString MakerAddress();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The steps' panel as tall as its text at its width.
    void FitFirstSteps();

    CHTMLStatic* m_steps;
    QTimer* m_stepsTimer;
    CHTMLNews* m_news;
    CHTMLStatic* m_picture;
};
