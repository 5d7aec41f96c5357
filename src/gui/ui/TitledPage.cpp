/*
 * Builds a page from a 28-pixel title bar over a body layout that subclasses fill through body()
 * and addButton(). The object names of the title bar and the label come from the names the caller
 * passes, so each page's parts can be found by name.
 */
#include "TitledPage.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TitledPage::TitledPage(const QString &pageName, const QString &titleLabelName, const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(pageName);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);

    auto *titleBar = new QFrame(this);
    titleBar->setObjectName(pageName + QStringLiteral("_TitleBar"));
    titleBar->setFixedHeight(28);
    titleBar->setStyleSheet(QStringLiteral("QFrame { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 "
                                           "#e8f1fb, stop:1 #c9dcf2); border-bottom: 1px solid #9bb7d9; }"));
    auto *titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(10, 0, 10, 0);
    m_title = new QLabel(title, titleBar);
    m_title->setObjectName(titleLabelName);
    m_title->setStyleSheet(
        QStringLiteral("QLabel { color: #1d4f82; font-weight: bold; background: transparent; border: none; }"));
    titleLayout->addWidget(m_title);
    titleLayout->addStretch();
    outer->addWidget(titleBar);

    // The body is added with stretch 1, so it takes all the height the fixed title bar leaves, and
    // its own margins keep the controls off the window's edges.
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(8, 4, 8, 8);
    outer->addLayout(m_body, 1);
}

QPushButton *TitledPage::addButton(QBoxLayout *row, const char *objectName, const QString &caption)
{
    // The button is parented to the page, so it lives as long as the page whatever row it sits in.
    auto *button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(objectName));
    row->addWidget(button);
    return button;
}
