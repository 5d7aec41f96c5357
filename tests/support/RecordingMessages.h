#pragma once

#include "gui/ui/Messages.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Stands in for the message boxes: records every box and beep in order and answers
// confirmations from a script. Installs itself for its lifetime.
class RecordingMessages : public Messages::Presenter
{
public:
    struct Entry
    {
        Messages::Kind kind;
        QString text;
        bool operator==(const Entry &other) const { return kind == other.kind && text == other.text; }
    };

    RecordingMessages();
    ~RecordingMessages() override;

    void show(Messages::Kind kind, const QString &text) override;
    bool ask(const QString &text) override;
    int choose(const QString &text, const QStringList &buttons) override;
    void beep() override;

    // The answers the next confirmations get, in order; with none left the answer is No.
    void answerNext(bool yes) { m_answers.append(yes); }
    // The buttons the next questions with buttons of their own get, by caption, in order; with
    // none left the answer is the last button, as closing the box chooses.
    void chooseNext(const QString &button) { m_choices.append(button); }
    // The buttons the last question offered.
    const QStringList &lastButtons() const { return m_lastButtons; }

    const QList<Entry> &entries() const { return m_entries; }
    void clear() { m_entries.clear(); }

    // A compact form for comparisons in tests: "beep", "error:…", "info:…", "confirm:…",
    // "choose:…" (the text and, after " | ", the buttons joined by "/"), "prompt:…", "apperror:…".
    QStringList log() const;

    // Runs when a box is shown (after it is recorded), e.g. to look at the focus at that moment.
    std::function<void(const Entry &)> onShow;

private:
    QList<Entry> m_entries;
    QList<bool> m_answers;
    QStringList m_choices;
    QStringList m_lastButtons;
};
