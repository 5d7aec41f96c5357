#pragma once

// Makes every write to a database file fail as it fails on a full disk, for every SQLite
// connection of this process, the program's included: the writes reach SQLite's own file layer,
// which answers SQLITE_FULL while the disk is "full". Installed once, before any connection opens.
namespace FullDisk {

void install();
void setFull(bool full);

// Full from construction to destruction.
class Scope
{
public:
    Scope() { setFull(true); }
    ~Scope() { setFull(false); }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};

} // namespace FullDisk
