#include "GsfSupport.h"

#include "data/AppError.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

namespace Gsf {

namespace {

Q_LOGGING_CATEGORY(lcGsf, "employee.import.gsf", QtWarningMsg)

void forwardGsfMessage(const gchar *domain, GLogLevelFlags, const gchar *message, gpointer)
{
    qCDebug(lcGsf, "%s: %s", domain, message);
}

} // namespace

void initialise()
{
    static const bool initialised = [] {
        gsf_init();
        const auto levels = GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE
                                           | G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG);
        // Some of libgsf's remarks carry no domain of their own.
        for (const char *domain : {"libgsf", "libgsf:msole", "libgsf:zip", static_cast<const char *>(nullptr)})
            g_log_set_handler(domain, levels, forwardGsfMessage, nullptr);
        return true;
    }();
    Q_UNUSED(initialised);
}

Ptr<GsfInput> openFile(const QString &path)
{
    // libgsf opens a folder as an empty file; say what it is instead.
    if (QFileInfo(path).isDir())
        throw AppError(QStringLiteral("文件无法打开（这是一个文件夹）"));
    initialise();
    ErrorHolder error;
    Ptr<GsfInput> input(gsf_input_stdio_new(QFile::encodeName(path).constData(), &error.error));
    if (!input)
        throw AppError(QStringLiteral("文件无法打开（%1）").arg(error.message()));
    return input;
}

} // namespace Gsf
