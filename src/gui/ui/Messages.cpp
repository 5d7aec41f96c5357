/*
 * Routes every box and the beep through a single Presenter pointer, which starts at the
 * QMessageBox-based BoxPresenter and can be replaced with setPresenter. Each free function makes
 * one presenter call with its Kind; refuse beeps and then shows the error. BoxPresenter builds
 * each box with its own button captions, parented to the active window.
 */
#include "Messages.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace Messages {

namespace {

QString applicationTitle()
{
    // The application-error caption is the program file's name without its folder and last suffix:
    // "hr.exe" gives "hr".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

class BoxPresenter : public Presenter
{
public:
    void show(Kind kind, const QString &text) override
    {
        switch (kind) {
        case Kind::Error:
            typedBox(QMessageBox::Critical, QStringLiteral("Error"), text);
            break;
        case Kind::Information:
            typedBox(QMessageBox::Information, QStringLiteral("Information"), text);
            break;
        case Kind::SystemPrompt:
            QMessageBox::warning(QApplication::activeWindow(), QStringLiteral("系统提示"), text, QMessageBox::Ok);
            break;
        case Kind::ApplicationError:
            QMessageBox::critical(QApplication::activeWindow(), applicationTitle(), text, QMessageBox::Ok);
            break;
        // These kinds go through ask, choose and beep, so show does nothing for them.
        case Kind::Confirmation:
        case Kind::Choice:
        case Kind::Beep:
            break;
        }
    }

    bool ask(const QString &text) override
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), text, QMessageBox::NoButton,
                        QApplication::activeWindow());
        QPushButton *yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
        QPushButton *no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(no);
        box.exec();
        // Escape or closing the box presses No, so the result is false.
        return box.clickedButton() == yes;
    }

    int choose(const QString &text, const QStringList &buttons) override
    {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("系统提示"), text, QMessageBox::NoButton,
                        QApplication::activeWindow());
        QList<QPushButton *> pushButtons;
        for (const QString &caption : buttons)
            pushButtons.append(box.addButton(caption, QMessageBox::ActionRole));
        if (!pushButtons.isEmpty()) {
            box.setDefaultButton(pushButtons.last());
            box.setEscapeButton(pushButtons.last());
        }
        box.exec();
        // A box closed without a click gives -1 here, which becomes the last index: with three
        // buttons, 2.
        const int chosen = int(pushButtons.indexOf(static_cast<QPushButton *>(box.clickedButton())));
        return chosen >= 0 ? chosen : int(buttons.size()) - 1;
    }

    void beep() override { QApplication::beep(); }

private:
    // A single Yes button with the caption given, unlike the OK button of the system boxes.
    static void typedBox(QMessageBox::Icon icon, const QString &caption, const QString &text)
    {
        QMessageBox box(icon, caption, text, QMessageBox::NoButton, QApplication::activeWindow());
        box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
        box.exec();
    }
};

BoxPresenter g_boxes;
// Never null, because setPresenter falls back to the boxes.
Presenter *g_presenter = &g_boxes;

} // namespace

void setPresenter(Presenter *presenter)
{
    g_presenter = presenter ? presenter : &g_boxes;
}

void error(const QString &text)
{
    g_presenter->show(Kind::Error, text);
}

void information(const QString &text)
{
    g_presenter->show(Kind::Information, text);
}

bool confirm(const QString &text)
{
    return g_presenter->ask(text);
}

int choose(const QString &text, const QStringList &buttons)
{
    return g_presenter->choose(text, buttons);
}

void systemPrompt(const QString &text)
{
    g_presenter->show(Kind::SystemPrompt, text);
}

QString applicationErrorText(const QString &message)
{
    // Compared by character code: "File not found" gets a full stop and "Done!" does not ('!'
    // sorts before '.'); a text already ending in "." is left as it is.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void applicationError(const QString &message)
{
    g_presenter->show(Kind::ApplicationError, applicationErrorText(message));
}

void beep()
{
    g_presenter->beep();
}

void refuse(const QString &text)
{
    beep();
    error(text);
}

} // namespace Messages
