#pragma once

#include <QString>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile-zip.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include <memory>

// What the readers built on libgsf share: its functions, owning pointers to its objects, its
// error holder, its one-time start-up, and opening a file as its input.
namespace Gsf {

// libgsf's functions and the GLib ones the readers call with them. libgsf is opened the first
// time a workbook is read, not when the program starts.
struct Functions
{
    decltype(&::gsf_init) init;
    decltype(&::gsf_input_stdio_new) input_stdio_new;
    decltype(&::gsf_input_memory_new) input_memory_new;
    decltype(&::gsf_input_size) input_size;
    decltype(&::gsf_input_remaining) input_remaining;
    decltype(&::gsf_input_read) input_read;
    decltype(&::gsf_input_seek) input_seek;
    decltype(&::gsf_infile_get_type) infile_get_type;
    decltype(&::gsf_infile_msole_new) infile_msole_new;
    decltype(&::gsf_infile_zip_new) infile_zip_new;
    decltype(&::gsf_infile_num_children) infile_num_children;
    decltype(&::gsf_infile_name_by_index) infile_name_by_index;
    decltype(&::gsf_infile_child_by_index) infile_child_by_index;
    decltype(&::gsf_infile_child_by_vname) infile_child_by_vname;
    decltype(&::g_object_unref) object_unref;
    decltype(&::g_type_check_instance_is_a) type_check_instance_is_a;
    decltype(&::g_error_free) error_free;
    decltype(&::g_log_set_handler) log_set_handler;

    // The input as a folder of the archive, or null when it is a stream.
    GsfInfile *asFolder(GsfInput *input) const
    {
        return input && type_check_instance_is_a(reinterpret_cast<GTypeInstance *>(input), infile_get_type())
            ? reinterpret_cast<GsfInfile *>(input)
            : nullptr;
    }
};

// Opens libgsf on the first call and starts it; fails with a message naming the library when it
// cannot be opened.
const Functions &library();

struct ObjectUnref
{
    void operator()(gpointer object) const { library().object_unref(object); }
};
template <typename T>
using Ptr = std::unique_ptr<T, ObjectUnref>;

struct ErrorHolder
{
    GError *error = nullptr;
    ErrorHolder() = default;
    ErrorHolder(const ErrorHolder &) = delete;
    ErrorHolder &operator=(const ErrorHolder &) = delete;
    ~ErrorHolder()
    {
        if (error)
            library().error_free(error);
    }
    QString message() const { return error ? QString::fromUtf8(error->message) : QString(); }
};

// The file as libgsf input; fails with "文件无法打开（…）" for a missing file or a folder.
Ptr<GsfInput> openFile(const QString &path);

} // namespace Gsf
