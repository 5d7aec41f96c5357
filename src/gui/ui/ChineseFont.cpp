#include "ChineseFont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace ChineseFont {

void install(QApplication &app)
{
    QFont font = app.font();
    QStringList families{QStringLiteral("Liberation Sans"), QString::fromLatin1(simplifiedChineseFamily())};
    font.setFamilies(families);
    // 宋体 is asked for by name in a few places; map it to the SC face we ship with.
    QFont::insertSubstitution(QStringLiteral("宋体"), QString::fromLatin1(simplifiedChineseFamily()));
    app.setFont(font);
}

} // namespace ChineseFont
