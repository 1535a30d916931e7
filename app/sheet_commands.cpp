// The application's commands of daily sheets filled outside the program: the
// stencil for the spreadsheet program (1744), saved where the user chooses,
// and the loading of filled sheets (1745, and the daily report journal's
// load into a folder).
#include "command_ids.h"
#include "diary/diary_journal.h"
#include "diary/excel/xml_stencil.h"
#include "diary/xml_load.h"
#include "framework/core/files/user_folders.h"
#include "framework/core/sql_connection.h"
#include "framework/core/translation.h"
#include "framework/widgets/cmd_target.h"
#include "framework/widgets/dialog.h"
#include "framework/widgets/message_box.h"
#include "framework/widgets/open_external.h"
#include "kelda2_app.h"
#include "model/options/kelda_options.h"

#include <QDir>
#include <QFileDialog>
#include <QUrl>

namespace {
constexpr CxTr StencilText("CKelda2App::OnMakeSheetStencil");
} // namespace

void CKelda2App::OnMakeSheetStencil() {
    CxSQL* sql = g_pBaseSQLConnection.get();
    // The name is only offered: without the point it still names the day.
    QString point;
    XMLStencilWorkPlace(sql, COption_Diary::GetLastPlace(), &point, nullptr);
    QFileDialog dialog(
        GetMainWnd(), StencilText("Сохранить трафарет для MS Excel"),
        QDir(CxUserFolders::Documents()).filePath(XMLStencilFileName(point, QDate::currentDate())),
        StencilText("Таблицы XML") + QStringLiteral(" (*.xml)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    if (CxDoModal(&dialog) != IDOK || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    QString error;
    if (!MakeXMLTrafaret(sql, path, &error)) {
        CxMessage(GetMainWnd(), CxMessageIcon::Error, error);
        return;
    }
    // The file is complete and closed: the spreadsheet program may open it.
    // Where it is, is said in any case; when the desktop names no program
    // for it, the user opens it by hand.
    CxOpenExternal(QUrl::fromLocalFile(path), this, [path](bool opened) {
        QString text = CxTr()("Сформирован файл-трафарет. Используйте его "
                              "для заполнения",
                              "msgXMLTrafaretDone") +
                       QStringLiteral(":\n") + QDir::toNativeSeparators(path);
        if (!opened)
            text += QStringLiteral("\n\n") +
                    StencilText("Программа для таблиц Excel не найдена: откройте файл в MS "
                                "Excel или LibreOffice Calc.");
        AddAppQuery(QStringLiteral("messagebox:%1:").arg(opened ? 64 : 48) + text);
    });
}

void CKelda2App::RegisterSheetCommands() {
    CxAppCommands::Add(ID_SHEET_STENCIL, [this] { OnMakeSheetStencil(); });
    CxAppCommands::Add(ID_SHEET_LOAD, [this] {
        CXMLLoad wizard(0, GetMainWnd());
        wizard.DoModal();
    });
    CJDiary::SetSheetLoader([](QWidget* parent, qint64 folder) {
        CXMLLoad wizard(folder, parent);
        wizard.DoModal();
    });
}
