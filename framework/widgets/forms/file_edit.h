#pragma once
// A path typed or chosen with the file dialog ("..."): a file to open, a file
// to write or a folder. Filters are given in the framework's form,
// "description (mask)|mask|description (mask)|mask", as the engines' file
// filters are.
#include <QWidget>

class QLineEdit;
class QToolButton;

class CxFileEdit : public QWidget {
    Q_OBJECT
public:
    enum class Mode { OpenFile, SaveFile, Folder };
    explicit CxFileEdit(Mode mode = Mode::OpenFile, QWidget* parent = nullptr);

    void SetMode(Mode mode) { m_mode = mode; }
    void SetFilter(const QString& filter) { m_filter = filter; }
    QString GetPath() const;
    void SetPath(const QString& path);
    // Where the file dialog opens while no path is typed (by default the
    // user's documents folder); with a path, it opens at the path, or in the
    // nearest folder of it that exists.
    void SetStartFolder(const QString& folder) { m_startFolder = folder; }
    // What the file dialog is given: a folder, or a file in its folder.
    QString DialogStart() const;

    // The filter in the file dialog's form ("description (mask);;...").
    static QString DialogFilter(const QString& filter);

signals:
    void pathChanged(const QString& path);

private:
    void Browse();

    Mode m_mode;
    QString m_filter;
    QString m_startFolder;
    QLineEdit* m_edit;
    QToolButton* m_browse;
};
