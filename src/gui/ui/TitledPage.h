#pragma once

#include <QWidget>

class QBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// A page of the main window: a title bar holding a label, then the page's own body.
// The main window calls pageShown/pageHidden when the page becomes or stops being the active one,
// and takes what every page may ask of it through the signals below.
class TitledPage : public QWidget
{
    Q_OBJECT
public:
    TitledPage(const QString &pageName, const QString &titleLabelName, const QString &title, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }

    virtual void pageShown() { }
    virtual void pageHidden() { }

signals:
    // What the page has to say in the status bar's message panel.
    void message(const QString &text);
    // "返回", or an action done: back to the employee list.
    void backRequested();
    // An employee chosen to be shown in the detail window.
    void detailRequested(int personId);

protected:
    // Where the page puts its controls, below the title bar.
    QVBoxLayout *body() const { return m_body; }
    // A named button of this page, added to a row of buttons.
    QPushButton *addButton(QBoxLayout *row, const char *objectName, const QString &caption);

private:
    QLabel *m_title;
    QVBoxLayout *m_body;
};
