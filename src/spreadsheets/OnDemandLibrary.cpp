/*
 * Wraps QLibrary so that the library is loaded by the first address() call. Each failure becomes
 * an AppError that names the purpose and the library file.
 */
#include "OnDemandLibrary.h"

#include "data/AppError.h"

OnDemandLibrary::OnDemandLibrary(const QString &soname, const QString &purpose) : m_library(soname), m_purpose(purpose)
{
}

QFunctionPointer OnDemandLibrary::address(const char *name)
{
    // A failed load is tried again on the next call.
    if (!m_library.isLoaded() && !m_library.load())
        throw AppError(QStringLiteral("无法%1：缺少程序库 %2（%3）。请重新安装本程序。")
                           .arg(m_purpose, m_library.fileName(), m_library.errorString()));
    const QFunctionPointer found = m_library.resolve(name);
    if (!found)
        throw AppError(QStringLiteral("无法%1：程序库 %2 中没有 %3，版本不符。请重新安装本程序。")
                           .arg(m_purpose, m_library.fileName(), QString::fromLatin1(name)));
    return found;
}
