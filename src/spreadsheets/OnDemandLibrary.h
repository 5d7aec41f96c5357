#pragma once

#include <QLibrary>
#include <QString>

// A shared library opened the first time one of its functions is wanted rather than when the
// program starts. The file-format libraries, with the libraries they bring, cost the start of
// every session although most sessions never read or write a table file.
class OnDemandLibrary
{
public:
    // soname: the library's file name, e.g. "libgsf-1.so.114"; purpose: what it is needed for,
    // in the words of the message shown when it cannot be opened ("读写 Excel 文件").
    OnDemandLibrary(const QString &soname, const QString &purpose);

    // The named function, typed as the library's header declares it. Fails with a message that
    // names the library when it cannot be opened or does not hold the function.
    template <typename Function>
    Function function(const char *name)
    {
        return reinterpret_cast<Function>(address(name));
    }

private:
    QFunctionPointer address(const char *name);

    QLibrary m_library;
    QString m_purpose;
};
