#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Every message box and the beep go through here, so that tests can see and answer them.
namespace Messages {

enum class Kind
{
    Error,
    Information,
    Confirmation,
    Choice,
    SystemPrompt,
    ApplicationError,
    Beep
};

// What shows the boxes. The real one uses QMessageBox; tests install a recording double.
class Presenter
{
public:
    virtual ~Presenter() = default;
    virtual void show(Kind kind, const QString &text) = 0;
    // true only for Yes
    virtual bool ask(const QString &text) = 0;
    // The index of the button chosen; closing the box chooses the last one.
    virtual int choose(const QString &text, const QStringList &buttons) = 0;
    virtual void beep() = 0;
};

// Installs a presenter (nullptr restores the real one). Not owned.
void setPresenter(Presenter *presenter);

// The typed boxes: caption "Error" / "Information", single button Yes.
void error(const QString &text);
void information(const QString &text);
// Caption "Confirm", buttons Yes and No; true only when Yes was chosen.
bool confirm(const QString &text);
// A question with buttons of its own (such as "仍然保存" and "返回修改"): caption "系统提示",
// the last button the default and what closing the box chooses, so that a stray Enter or Escape
// never stores. Returns the index of the button chosen.
int choose(const QString &text, const QStringList &buttons);
// The plain system box: caption "系统提示", OK, exclamation icon.
void systemPrompt(const QString &text);
// The application's default error box for an error that ended an action.
void applicationError(const QString &message);
void beep();
// A refusal of what the user asked: the beep, then the error box.
void refuse(const QString &text);

// The default error box's text: a full stop is added when the last character sorts after ".".
QString applicationErrorText(const QString &message);

} // namespace Messages
