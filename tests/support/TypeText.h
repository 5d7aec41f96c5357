#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

// Types text into a widget one character at a time. QTest::keyClicks only knows ASCII keys;
// this sends every character, Chinese ones included, as the text of a key event.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar character : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
}
