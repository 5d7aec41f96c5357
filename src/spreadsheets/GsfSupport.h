#pragma once

#include <QString>

#include <gsf/gsf-input.h>

#include <memory>

// What the readers built on libgsf share: owning pointers to its objects, its error holder,
// its one-time start-up, and opening a file as its input.
namespace Gsf {

struct ObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
template<typename T>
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
            g_error_free(error);
    }
    QString message() const { return error ? QString::fromUtf8(error->message) : QString(); }
};

// Starts libgsf once and sends its remarks about damaged files to a debug category: the readers
// report damage to the user themselves.
void initialise();

// The file as libgsf input; fails with "文件无法打开（…）" for a missing file or a folder.
Ptr<GsfInput> openFile(const QString &path);

} // namespace Gsf
