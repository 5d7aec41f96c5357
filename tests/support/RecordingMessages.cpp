/*
 * Records every message box and beep the program raises, in order, and answers questions from
 * scripted queues. The constructor installs the object as the Messages presenter and the
 * destructor uninstalls it. show, ask and choose each append an entry, call onShow, and then take
 * the next scripted answer. log turns the entries into prefixed strings for comparison in tests.
 */
#include "RecordingMessages.h"

RecordingMessages::RecordingMessages()
{
    Messages::setPresenter(this);
}

RecordingMessages::~RecordingMessages()
{
    Messages::setPresenter(nullptr);
}

void RecordingMessages::show(Messages::Kind kind, const QString &text)
{
    m_entries.append({kind, text});
    if (onShow)
        onShow(m_entries.last());
}

bool RecordingMessages::ask(const QString &text)
{
    m_entries.append({Messages::Kind::Confirmation, text});
    if (onShow)
        onShow(m_entries.last());
    // Scripted answers are consumed front to back. Once the queue is empty, every further
    // confirmation is answered false.
    return m_answers.isEmpty() ? false : m_answers.takeFirst();
}

int RecordingMessages::choose(const QString &text, const QStringList &buttons)
{
    // The entry joins the text and the buttons, e.g. "Save? | Yes/No/Cancel", so a log line also
    // shows what was offered.
    m_entries.append({Messages::Kind::Choice, text + QStringLiteral(" | ") + buttons.join(QLatin1Char('/'))});
    m_lastButtons = buttons;
    if (onShow)
        onShow(m_entries.last());
    if (m_choices.isEmpty())
        return int(buttons.size()) - 1;
    const QString wanted = m_choices.takeFirst();
    const int index = int(buttons.indexOf(wanted));
    // A script naming a button the question does not offer is the test's fault: the last button
    // stores nothing.
    return index >= 0 ? index : int(buttons.size()) - 1;
}

void RecordingMessages::beep()
{
    // A beep records an empty text and does not call onShow.
    m_entries.append({Messages::Kind::Beep, QString()});
}

QStringList RecordingMessages::log() const
{
    QStringList lines;
    for (const Entry &entry : m_entries) {
        switch (entry.kind) {
        case Messages::Kind::Beep:
            lines << QStringLiteral("beep");
            break;
        case Messages::Kind::Error:
            lines << QStringLiteral("error:") + entry.text;
            break;
        case Messages::Kind::Information:
            lines << QStringLiteral("info:") + entry.text;
            break;
        case Messages::Kind::Confirmation:
            lines << QStringLiteral("confirm:") + entry.text;
            break;
        case Messages::Kind::Choice:
            lines << QStringLiteral("choose:") + entry.text;
            break;
        case Messages::Kind::SystemPrompt:
            lines << QStringLiteral("prompt:") + entry.text;
            break;
        case Messages::Kind::ApplicationError:
            lines << QStringLiteral("apperror:") + entry.text;
            break;
        }
    }
    return lines;
}
