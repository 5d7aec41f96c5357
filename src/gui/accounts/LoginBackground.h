#pragma once

#include <QPixmap>
#include <QSize>

namespace LoginBackground {
// The login window's background: drawn here rather than shipped, so it scales to any size.
QPixmap picture(const QSize &size);
} // namespace LoginBackground
