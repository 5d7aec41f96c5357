#pragma once

#include <QDialog>

class DeptTrees;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class Session;

// "添加班组类别": adds a department below the one selected in TeTVBM. One instance lives from
// start to end and is shown modally each time.
class TAddPersonFrm : public QDialog
{
    Q_OBJECT
public:
    TAddPersonFrm(const Session &session, DeptTrees &trees, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void TeButton2Click();
    void TeButton1Click();

    const Session &m_session;
    DeptTrees &m_trees;
    // The department the new one goes below, taken from TeTVBM when the dialog opens; TeID shows it.
    int m_parentId = 0;
    QLabel *Label1;
    QLineEdit *TEADdLBParent;
    QLabel *Label2;
    QLineEdit *TEADdLB;
    QLineEdit *TeID;
    QPushButton *TeButton2;
    QPushButton *TeButton1;
    QStatusBar *MyStatusBar;
};
