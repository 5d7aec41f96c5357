#pragma once

#include <QString>

// Makes a folder and everything below it look, to this process, as if it lay on a network share:
// statfs(2) answers with the share's filesystem magic number (CIFS unless another is given), while
// reading and writing still reach the real folder. For as long as it lives.
class PretendedShare
{
public:
    static constexpr quint32 kCifs = 0xFF534D42;

    explicit PretendedShare(const QString &folder, quint32 magic = kCifs);
    ~PretendedShare();
    PretendedShare(const PretendedShare &) = delete;
    PretendedShare &operator=(const PretendedShare &) = delete;

private:
    QString m_folder;
};
