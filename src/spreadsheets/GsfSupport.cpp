#include "GsfSupport.h"

#include "OnDemandLibrary.h"
#include "data/AppError.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace Gsf {

namespace {

Q_LOGGING_CATEGORY(lcGsf, "employee.import.gsf", QtWarningMsg)

void forwardGsfMessage(const gchar *domain, GLogLevelFlags, const gchar *message, gpointer)
{
    qCDebug(lcGsf, "%s: %s", domain, message);
}

Functions load()
{
    OnDemandLibrary gsf(QStringLiteral(EMPLOYEE_GSF_LIBRARY), QStringLiteral("读取 Excel 工作簿"));
    // GLib's and GObject's functions are found through libgsf, which brings them.
    Functions f{
        gsf.function<decltype(Functions::init)>("gsf_init"),
        gsf.function<decltype(Functions::input_stdio_new)>("gsf_input_stdio_new"),
        gsf.function<decltype(Functions::input_memory_new)>("gsf_input_memory_new"),
        gsf.function<decltype(Functions::input_size)>("gsf_input_size"),
        gsf.function<decltype(Functions::input_remaining)>("gsf_input_remaining"),
        gsf.function<decltype(Functions::input_read)>("gsf_input_read"),
        gsf.function<decltype(Functions::input_seek)>("gsf_input_seek"),
        gsf.function<decltype(Functions::infile_get_type)>("gsf_infile_get_type"),
        gsf.function<decltype(Functions::infile_msole_new)>("gsf_infile_msole_new"),
        gsf.function<decltype(Functions::infile_zip_new)>("gsf_infile_zip_new"),
        gsf.function<decltype(Functions::infile_num_children)>("gsf_infile_num_children"),
        gsf.function<decltype(Functions::infile_name_by_index)>("gsf_infile_name_by_index"),
        gsf.function<decltype(Functions::infile_child_by_index)>("gsf_infile_child_by_index"),
        gsf.function<decltype(Functions::infile_child_by_vname)>("gsf_infile_child_by_vname"),
        gsf.function<decltype(Functions::object_unref)>("g_object_unref"),
        gsf.function<decltype(Functions::type_check_instance_is_a)>("g_type_check_instance_is_a"),
        gsf.function<decltype(Functions::error_free)>("g_error_free"),
        gsf.function<decltype(Functions::log_set_handler)>("g_log_set_handler"),
    };
    f.init();
    const auto levels = GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE
                                       | G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG);
    // libgsf's remarks about damaged files go to a debug category: the readers report damage to
    // the user themselves. Some of its remarks carry no domain of their own.
    for (const char *domain : {"libgsf", "libgsf:msole", "libgsf:zip", static_cast<const char *>(nullptr)})
        f.log_set_handler(domain, levels, forwardGsfMessage, nullptr);
    return f;
}

} // namespace

const Functions &library()
{
    // A failed load is tried again on the next call: the static is only set by a return.
    static const Functions functions = load();
    return functions;
}

Ptr<GsfInput> openFile(const QString &path)
{
    // libgsf opens a folder as an empty file; say what it is instead.
    if (QFileInfo(path).isDir())
        throw AppError(QStringLiteral("文件无法打开（这是一个文件夹）"));
    const Functions &gsf = library();
    ErrorHolder error;
    Ptr<GsfInput> input(gsf.input_stdio_new(QFile::encodeName(path).constData(), &error.error));
    if (!input)
        throw AppError(QStringLiteral("文件无法打开（%1）").arg(error.message()));
    return input;
}

} // namespace Gsf
