#pragma once
// The card of the own organisation (orginf row 0) as a settings page: a grid
// "Показатель" / "Значение" with one row per organisation fact, the values
// wrapped in the width the captions leave, edited in place and written back
// in one transaction when the settings dialog is accepted. A database without
// the card gets it on the first save. ShowOrgInfoSettings opens the settings
// dialog on this page alone.
#include "exchange/core/org_card.h"
#include "framework/widgets/settings_dialog.h"

#include <QWidget>

class CGridCtrl;
class QLabel;
class CxErrorText;
class CxSQL;

class COrgInfoView : public QWidget {
    Q_OBJECT
public:
    // sql null: the application's base connection. Reads the card of
    // organisation `orgId` at once: the own one (0) to edit, a received one
    // to read only.
    explicit COrgInfoView(QWidget* parent = nullptr, CxSQL* sql = nullptr, qint64 orgId = 0);

    // Writes the grid to the card when a value differs from the card as read
    // (or there is no card yet); false when nothing could be written (the
    // reason goes to the application's error list).
    bool OnApply();

    // Wide enough for the captions whole and a value of some length beside.
    QSize sizeHint() const override;

    bool IsNewCard() const { return m_card.IsNew(); }
    bool IsModified() const { return m_modified; }
    CGridCtrl* Grid() const { return m_grid; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reads the card into the grid; false (with the reason shown) when it
    // cannot be read.
    bool Load();
    // What the text above the grid says of the card as read.
    QString Note() const;
    // Sizes the captions' column to the grid's width and the rows to their
    // wrapped texts.
    void FitColumns();

    CxSQL* m_sql;
    qint64 m_orgId;
    COrgInfoCard m_card;
    bool m_loaded = false;
    bool m_modified = false;
    QLabel* m_note;
    CGridCtrl* m_grid;
    CxErrorText* m_error;
};

// The card's page in the settings dialog. It registers itself; the program
// names the global object so that the linker keeps it.
class CSettingsSelfReg_COrgInfoView : public CSettingsSelfReg {
public:
    void Init(int first) override;
    QString GetCaption() override;
    QString GetPageClass() override { return QStringLiteral("COrgInfoView"); }
    int GetIconID() override { return 1968; }
    QWidget* CreatePage(QWidget* parent) override;
    bool StoreData(QWidget* page) override;
};
extern CSettingsSelfReg_COrgInfoView g_OrgInfoSettingsPage;

// The settings dialog with the card's page alone, modal over the main
// window.
void ShowOrgInfoSettings();
// The card of a received organisation, to read only, modal over `parent`.
void ShowReceivedOrgCard(qint64 orgId, QWidget* parent, CxSQL* sql = nullptr);
