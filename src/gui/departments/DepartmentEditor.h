#pragma once

#include <QObject>
#include <QPointer>

class Session;
class DepartmentMenu;
class DeptTrees;
class DepartmentTreeView;
class QModelIndex;
class RenameDelegate;
class TAddPersonFrm;
class Database;

// The commands of the popup menu TPMMyLX: add a department below the one selected in TeTVBM,
// rename it in place, delete it with its employees. Every change reloads the three trees.
class DepartmentEditor : public QObject
{
    Q_OBJECT
public:
    DepartmentEditor(const Session &session, DeptTrees &trees, DepartmentMenu &menu, QObject *parent = nullptr);

    // The add dialog is made after the main window, so it is handed over once it exists.
    void setAddDialog(TAddPersonFrm *dialog);

    void AddMyLXLBClick();
    void UpdateMyLXLBClick();
    void DeleteMyLXLBClick();
    // A confirmed in-place edit; the node still shows its old caption.
    void TeTVBMEdited(const QModelIndex &node, const QString &text);
    // TeTVBM lost the focus: captions are read-only again.
    void TeTVBMExit();

signals:
    // For the message panel of the main window.
    void message(const QString &text);
    // The employee list then shows the employees of every granted department.
    void departmentRenamed();
    // The employee list is then emptied.
    void departmentDeleted();

private:
    DepartmentTreeView *tree() const;
    void setRenaming(bool editable);

    Database &m_database;
    const Session &m_session;
    DeptTrees &m_trees;
    QPointer<TAddPersonFrm> m_addDialog;
    RenameDelegate *m_renameDelegate;
};
