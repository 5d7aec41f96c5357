/*
 * Checks that a database is opened, created, backed up to or restored into a folder only when that
 * folder is on this computer's own disk. The first two tests feed kernel magic numbers and mount
 * type names to DatabaseDisk::isNetworkFilesystem, and a fixed mountinfo text to
 * DatabaseDisk::mountTypeIn. The next three create and open real files in a local folder, in tmpfs
 * and through a bind mount, and expect them to work. The last four construct a PretendedShare over
 * a folder just before the call under test. They then compare snapshots of that folder from before
 * and after, to show that a refused call left no file, journal or folder behind.
 */
#include "PretendedShare.h"
#include "SignedIn.h"
#include "TestFiles.h"

#include "accounts/AccountStore.h"
#include "data/DMUnt.h"
#include "setup/DatabaseBackup.h"
#include "data/DatabaseDisk.h"
#include "data/DefaultSettings.h"
#include "setup/DatabaseCreator.h"
#include "setup/FirstStart.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

// A database file lies on this computer's own disk or is refused: which filesystems count as a
// network share, that a local folder, a tmpfs and a bind mount open as before, and that a share
// is refused by every way to the database file with nothing written there.
class TestDatabaseDisk : public QObject
{
    Q_OBJECT

private slots:
    void classification_data();
    void classification();
    void mountOfAFile_data();
    void mountOfAFile();

    void localPlacesOpenAsToday_data();
    void localPlacesOpenAsToday();
    void bindMountOpensAsToday();

    void openingAShareWritesNothing_data();
    void openingAShareWritesNothing();
    void creatingOnAShareMakesNothing();
    void backupOnAShareIsWrittenAndChecked();
    void restoreReadsAShareButNeverWritesOne();
};

namespace {

// One value serves every FUSE row, so in those rows only the mount type text can tell a share from
// a local filesystem.
constexpr quint32 kFuse = 0x65735546;
// The same administrator number and password go into setup(), answers(), logsIn() and the
// bind-mount probe, so the account that is created is the one that signs in.
const QString kAdmin = QStringLiteral("admin");
const QString kPassword = QStringLiteral("admin123");

// Setup for DatabaseCreator::createFile with a single root department, so a new file counts 1
// department in departmentsIn(). The bind-mount test expects 2 after its probe adds one.
DatabaseSetup setup()
{
    DatabaseSetup made;
    made.rootDepartmentName = QStringLiteral("总公司");
    made.adminNumber = kAdmin;
    made.adminPassword = kPassword;
    made.newUserPassword = DefaultSettings::newUserPassword();
    return made;
}

// The same answers as setup(), in the form FirstStart::createDatabase takes; the password fills
// both of the last two places.
FirstStartAnswers answers()
{
    return {QStringLiteral("总公司"), kAdmin, kPassword, kPassword};
}

// Everything in a folder and below it, with each file's bytes: what "nothing written" compares.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    // Keys are paths relative to the first folder. A file maps to its bytes, and a folder maps to
    // its name with a trailing slash and no bytes, so a newly made empty folder also changes the
    // map.
    QMap<QString, QByteArray> files;
    const QDir root(folder);
    // Hidden and system entries are listed too, so a dot-file left behind also shows up as a
    // difference.
    for (const QFileInfo &entry :
         root.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (entry.isDir()) {
            files.insert(entry.fileName() + QLatin1Char('/'), {});
            // Each level calls itself and puts its own name in front of the keys it gets back, so
            // "a/b/c" comes out as one key.
            const QMap<QString, QByteArray> below = snapshot(entry.filePath());
            for (auto file = below.cbegin(); file != below.cend(); ++file)
                files.insert(entry.fileName() + QLatin1Char('/') + file.key(), file.value());
        } else {
            files.insert(entry.fileName(), TestFiles::contentsOf(entry.filePath()));
        }
    }
    return files;
}

// Opens the file as the login does and signs the administrator in.
bool logsIn(const QString &path)
{
    TDataModuleSMS data;
    data.setDatabasePath(path);
    data.reconnect();
    // True only for LoggedIn. Any other login outcome gives false, while an exception from
    // reconnect() reaches the test.
    return AccountStore(Session(data.AC_SMS)).login(kAdmin, kPassword).result == LoginOutcome::Result::LoggedIn;
}

// Opens a fresh connection for each count, so it sees whatever another connection or process
// committed to the file.
int departmentsIn(const QString &path)
{
    TDataModuleSMS data;
    data.setDatabasePath(path);
    data.reconnect();
    return data.AC_SMS.queryAll(QStringLiteral("select count(*) as n from Department")).integer(0, QStringLiteral("n"));
}

// Every refusal has to name the file in native separators and also contain all four fixed texts. A
// failed check prints the whole message.
void verifyShareRefusal(const QString &message, const QString &path)
{
    QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("数据库文件必须放在本机自己的磁盘上")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("PostgreSQL")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("employee-migrate")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("“An office on one PostgreSQL server”")), qPrintable(message));
}

} // namespace

// Each row gives a magic number, a mount type text and the expected answer. Rows with an empty
// type show that the magic can decide alone: NFS without a type is still a share, while FUSE
// without a type is not.
void TestDatabaseDisk::classification_data()
{
    QTest::addColumn<quint32>("magic");
    QTest::addColumn<QString>("mountType");
    QTest::addColumn<bool>("network");

    QTest::newRow("CIFS") << quint32(0xFF534D42) << "cifs" << true;
    QTest::newRow("SMB2 and SMB3") << quint32(0xFE534D42) << "smb3" << true;
    QTest::newRow("SMB of old kernels") << quint32(0x517B) << "smbfs" << true;
    QTest::newRow("NFS") << quint32(0x6969) << "nfs4" << true;
    QTest::newRow("NFS, its type unread") << quint32(0x6969) << "" << true;
    QTest::newRow("AFS (OpenAFS)") << quint32(0x5346414F) << "afs" << true;
    QTest::newRow("AFS (kernel)") << quint32(0x6B414653) << "afs" << true;
    QTest::newRow("Coda") << quint32(0x73757245) << "coda" << true;
    QTest::newRow("9p") << quint32(0x01021997) << "9p" << true;
    QTest::newRow("Ceph") << quint32(0x00C36400) << "ceph" << true;
    QTest::newRow("FUSE sshfs") << kFuse << "fuse.sshfs" << true;
    QTest::newRow("FUSE s3fs") << kFuse << "fuse.s3fs" << true;
    QTest::newRow("FUSE rclone") << kFuse << "fuse.rclone" << true;
    QTest::newRow("FUSE GNOME's gvfs (smb://, sftp://)") << kFuse << "fuse.gvfsd-fuse" << true;
    QTest::newRow("FUSE GlusterFS") << kFuse << "fuse.glusterfs" << true;
    QTest::newRow("FUSE ceph-fuse") << kFuse << "fuse.ceph-fuse" << true;
    // The subtype is matched without regard to case, so "fuse.SSHFS" counts the same as
    // "fuse.sshfs".
    QTest::newRow("FUSE subtype in capitals") << kFuse << "fuse.SSHFS" << true;
    // These FUSE rows are all local: a block device, a folder bound elsewhere, an encrypted
    // folder, and plain "fuse" with no subtype.
    QTest::newRow("FUSE ntfs-3g on a local disk") << kFuse << "fuseblk" << false;
    QTest::newRow("FUSE bindfs of a local folder") << kFuse << "fuse.bindfs" << false;
    QTest::newRow("FUSE encfs") << kFuse << "fuse.encfs" << false;
    QTest::newRow("FUSE without a subtype") << kFuse << "fuse" << false;
    QTest::newRow("FUSE, its type unread") << kFuse << "" << false;
    QTest::newRow("ext4") << quint32(0xEF53) << "ext4" << false;
    QTest::newRow("XFS") << quint32(0x58465342) << "xfs" << false;
    QTest::newRow("Btrfs") << quint32(0x9123683E) << "btrfs" << false;
    QTest::newRow("tmpfs") << quint32(0x01021994) << "tmpfs" << false;
    QTest::newRow("overlay") << quint32(0x794C7630) << "overlay" << false;
    // A type name alone decides nothing: the kernel's magic number says what the filesystem is.
    QTest::newRow("ext4 whose mount is named like a share") << quint32(0xEF53) << "fuse.sshfs" << false;
}

void TestDatabaseDisk::classification()
{
    QFETCH(quint32, magic);
    QFETCH(QString, mountType);
    QFETCH(bool, network);
    QCOMPARE(DatabaseDisk::isNetworkFilesystem(magic, mountType), network);
}

// Each row gives the device (major, minor) of a file, its path, and the type mountTypeIn should
// find in the mountinfo text of mountOfAFile.
void TestDatabaseDisk::mountOfAFile_data()
{
    QTest::addColumn<quint32>("major");
    QTest::addColumn<quint32>("minor");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("type");

    // Lines as /proc/self/mountinfo writes them: optional fields before "-", a blank in a path as \040.
    QTest::newRow("by the file's device") << 0u << 52u << "/home/clerk/share/Employee.mdb"
                                          << "fuse.sshfs";
    // Device 0:45 is the cifs line. The device decides, not the path, in the rows that list it.
    QTest::newRow("by the device, whatever the path says") << 0u << 45u << "/mnt/office/Employee.mdb"
                                                           << "cifs";
    // Device 9:9 is on no line, so the deepest mount point that contains the path decides:
    // "/mnt/office" beats "/", giving cifs.
    QTest::newRow("the longest mount point, the device not listed") << 9u << 9u << "/mnt/office/records/Employee.mdb"
                                                                    << "cifs";
    // The mount point is written "/media/Office\040Share" and must be read with a blank, otherwise
    // it never matches this path.
    QTest::newRow("a mount point with a blank") << 9u << 9u << "/media/Office Share/Employee.mdb"
                                                << "nfs4";
    // "/media/Office Sharers" begins with the same text as the share but is not inside it, so only
    // "/" is left, giving ext4.
    QTest::newRow("not inside the blank's neighbour") << 9u << 9u << "/media/Office Sharers/Employee.mdb"
                                                      << "ext4";
    QTest::newRow("the root's mount at last") << 9u << 9u << "/srv/Employee.mdb"
                                              << "ext4";
}

void TestDatabaseDisk::mountOfAFile()
{
    QFETCH(quint32, major);
    QFETCH(quint32, minor);
    QFETCH(QString, path);
    QFETCH(QString, type);

    // Each line reads: mount id, parent id, major:minor, root, mount point, options, any optional
    // fields, "-", type, source, super options. The sshfs line has two optional fields and the
    // nfs4 line none. The last line has too few fields and must be skipped without error.
    const QByteArray mountinfo
        = "21 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
          "30 21 0:45 / /mnt/office rw,relatime shared:9 - cifs //server/office rw,vers=3.1.1\n"
          "31 21 0:46 / /media/Office\\040Share rw,relatime - nfs4 server:/share rw\n"
          "32 21 0:52 / /home/clerk/share rw,nosuid,nodev,relatime shared:12 master:3 - fuse.sshfs clerk@host: rw\n"
          "garbage without fields\n";
    QCOMPARE(DatabaseDisk::mountTypeIn(mountinfo, major, minor, path), type);
}

// An empty expected type means the mount type is not checked; the current folder may lie on any
// local filesystem.
void TestDatabaseDisk::localPlacesOpenAsToday_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("expectedType");

    QTest::newRow("a folder on the test's own disk") << QDir::currentPath() << "";
    QTest::newRow("tmpfs") << "/dev/shm"
                           << "tmpfs";
}

void TestDatabaseDisk::localPlacesOpenAsToday()
{
    QFETCH(QString, parent);
    QFETCH(QString, expectedType);

    struct statfs filesystem
    {
    };
    // The value compared is the one the tmpfs row of classification_data uses. The test is skipped
    // if /dev/shm cannot be stat'ed or is something else.
    if (expectedType == QLatin1String("tmpfs")
        && (::statfs(QFile::encodeName(parent).constData(), &filesystem) != 0 || filesystem.f_type != 0x01021994))
        QSKIP("this machine has no tmpfs at /dev/shm");
    // The XXXXXX part becomes a unique name under the given parent, and the folder is removed when
    // the object goes.
    QTemporaryDir folder(QDir(parent).filePath(QStringLiteral("disk-XXXXXX")));
    QVERIFY(folder.isValid());
    // The "records" folder does not exist yet; FirstStart::createDatabase has to make it.
    const QString path = folder.filePath(QStringLiteral("records/Employee.mdb"));

    // Asked before the file or its folder exists, the answer must already be "not a share".
    QVERIFY(!DatabaseDisk::networkFilesystemOf(path));
    FirstStart::createDatabase(path, answers());
    QVERIFY(logsIn(path));
    if (!expectedType.isEmpty()) {
        // Reads the real mountinfo and the device of the file just made, and checks that
        // mountTypeIn finds tmpfs the same way it did on the fixture text.
        QFile mounts(QStringLiteral("/proc/self/mountinfo"));
        QVERIFY(mounts.open(QIODevice::ReadOnly));
        struct stat status
        {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
        QCOMPARE(DatabaseDisk::mountTypeIn(mounts.readAll(), major(status.st_dev), minor(status.st_dev), path),
                 expectedType);
    }
}

void TestDatabaseDisk::bindMountOpensAsToday()
{
    QTemporaryDir folder(QDir::current().filePath(QStringLiteral("bind-XXXXXX")));
    QVERIFY(folder.isValid());
    const QDir root(folder.path());
    QVERIFY(root.mkpath(QStringLiteral("real")) && root.mkpath(QStringLiteral("bound")));
    // The file is created in "real"; later only the bind mount at "bound" leads to it.
    DatabaseCreator::createFile(root.filePath(QStringLiteral("real/Employee.mdb")), setup());

    // A mount namespace of its own (and a user namespace, so that no privilege is needed) holds
    // the bind mount; the probe opens the database through it and adds a department.
    const QString probe = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("open-database-probe"));
    QProcess process;
    // "sh" is $0 and the next five arguments are $1 to $5. "mounted" is printed only after the
    // bind succeeded, and exec hands the process to the probe, so the exit code is the probe's
    // own.
    process.start(
        QStringLiteral("unshare"),
        {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount"), QStringLiteral("sh"),
         QStringLiteral("-c"),
         QStringLiteral("mount --bind \"$1\" \"$2\" && echo mounted && exec \"$3\" \"$2/Employee.mdb\" \"$4\" "
                        "\"$5\""),
         QStringLiteral("sh"), root.filePath(QStringLiteral("real")), root.filePath(QStringLiteral("bound")), probe,
         kAdmin, kPassword});
    // waitForFinished returns false if unshare could not start or ran past 60000 ms.
    if (!process.waitForFinished(60000))
        QSKIP("unshare did not run here; a bind mount needs it");
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    // Without "mounted" the bind itself failed here, which is a limit of the machine and not a
    // failure of the program.
    if (!output.startsWith(QLatin1String("mounted")))
        QSKIP(qPrintable(QStringLiteral("this machine lets the test make no bind mount: %1").arg(errors.trimmed())));
    // The probe has to report that it found the file on this computer's disk and that it added a
    // department.
    QVERIFY2(process.exitCode() == 0, qPrintable(output + errors));
    QVERIFY2(output.contains(QLatin1String("on this computer's disk")), qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("added a department")), qPrintable(output));
    // What the probe wrote through the bind mount is in the file itself.
    QCOMPARE(departmentsIn(root.filePath(QStringLiteral("real/Employee.mdb"))), 2);
}

void TestDatabaseDisk::openingAShareWritesNothing_data()
{
    QTest::addColumn<quint32>("magic");
    QTest::addColumn<QString>("named");

    // The first row uses PretendedShare's own constant; the other two use the magic numbers of
    // their classification rows.
    QTest::newRow("CIFS") << quint32(PretendedShare::kCifs) << "CIFS/SMB";
    QTest::newRow("NFS") << quint32(0x6969) << "NFS";
    QTest::newRow("9p") << quint32(0x01021997) << "9p";
}

void TestDatabaseDisk::openingAShareWritesNothing()
{
    QFETCH(quint32, magic);
    QFETCH(QString, named);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Employee.mdb"));
    // The file is made before the share exists, so creating it is not refused; only the later open
    // is under test.
    DatabaseCreator::createFile(path, setup());
    const QMap<QString, QByteArray> before = snapshot(folder.path());

    const PretendedShare share(folder.path(), magic);
    TDataModuleSMS data;
    data.setDatabasePath(path);
    // Only NetworkShareRefused is caught here; any other exception from reconnect() reaches the
    // test runner as a failure.
    try {
        data.reconnect();
        QFAIL("a database file on a network share was opened");
    } catch (const DatabaseDisk::NetworkShareRefused &refused) {
        verifyShareRefusal(refused.message(), path);
        // Besides the common texts, the message names the kind of share in full-width parentheses,
        // for example "（NFS）".
        QVERIFY2(refused.message().contains(QStringLiteral("（%1）").arg(named)), qPrintable(refused.message()));
    }
    // The connection stays closed after the refusal.
    QVERIFY(!data.AC_SMS.isOpen());
    // Not a byte, not a journal: the file is as it was.
    QCOMPARE(snapshot(folder.path()), before);
}

void TestDatabaseDisk::creatingOnAShareMakesNothing()
{
    QTemporaryDir folder;
    // A share built without a magic number, over a folder that is still empty.
    const PretendedShare share(folder.path());

    const QString direct = folder.filePath(QStringLiteral("Employee.mdb"));
    try {
        DatabaseCreator::createFile(direct, setup());
        QFAIL("employee-createdb made a database file on a network share");
    } catch (const DatabaseDisk::NetworkShareRefused &refused) {
        verifyShareRefusal(refused.message(), direct);
        // Only the creator's refusal has to carry this further sentence; the first start's is
        // checked for the common texts alone.
        QVERIFY(refused.message().contains(QStringLiteral("数据库没有建立")));
    }
    // The first start makes the missing folders too: none of them either.
    const QString deeper = folder.filePath(QStringLiteral("employee-records/data/Employee.mdb"));
    try {
        FirstStart::createDatabase(deeper, answers());
        QFAIL("the first start made a database file on a network share");
    } catch (const DatabaseDisk::NetworkShareRefused &refused) {
        verifyShareRefusal(refused.message(), deeper);
    }
    // An empty map means no file, no journal and none of the missing folders were made by either
    // call.
    QCOMPARE(snapshot(folder.path()), (QMap<QString, QByteArray>{}));
}

// The database is on a local folder and the backup target on a share: writing the copy there is
// allowed, and afterwards the copy has to open as a full database.
void TestDatabaseDisk::backupOnAShareIsWrittenAndChecked()
{
    QTemporaryDir local;
    QTemporaryDir shared;
    const QString path = local.filePath(QStringLiteral("Employee.mdb"));
    DatabaseCreator::createFile(path, setup());
    const QString target = shared.filePath(QStringLiteral("备份.mdb"));
    {
        TDataModuleSMS data;
        data.setDatabasePath(path);
        data.reconnect();
        // The share is built after reconnect(), so only backupTo sees it.
        const PretendedShare share(shared.path());
        DatabaseBackup(SignedIn(data.AC_SMS)).backupTo(target);
        // Only the copy on the share; beside the database nothing but its own files.
        QCOMPARE(snapshot(shared.path()).keys(), QStringList{QStringLiteral("备份.mdb")});
        // Beside the database only its own files may appear; a name containing "backup" would be a
        // copy put down locally.
        for (const QString &name : QDir(local.path()).entryList(QDir::Files))
            QVERIFY2(name.startsWith(QLatin1String("Employee.mdb")) && !name.contains(QLatin1String("backup")),
                     qPrintable(name));
    }
    // The copy is a whole database of this program, private to its owner.
    QCOMPARE(QFile::permissions(target) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    QVERIFY(logsIn(target));
    // The root department from setup() is the only one, just as in the source at backup time.
    QCOMPARE(departmentsIn(target), 1);
}

// The backup holds 1 department and the live file 2. A refused restore leaves 2, and an accepted
// one brings back 1.
void TestDatabaseDisk::restoreReadsAShareButNeverWritesOne()
{
    QTemporaryDir local;
    QTemporaryDir shared;
    const QString path = local.filePath(QStringLiteral("Employee.mdb"));
    DatabaseCreator::createFile(path, setup());
    const QString backupFile = shared.filePath(QStringLiteral("备份.mdb"));
    {
        TDataModuleSMS data;
        data.setDatabasePath(path);
        data.reconnect();
        DatabaseBackup(SignedIn(data.AC_SMS)).backupTo(backupFile);
        // Added after the backup, so a restore shows up as the count falling from 2 to 1.
        data.AC_SMS.execute(QStringLiteral("insert into Department(pid, name) values(1, '备份以后')"));
    }

    {
        // The database's own folder a share now (mounted over it since the login): nothing is replaced.
        TDataModuleSMS data;
        data.setDatabasePath(path);
        data.reconnect();
        // The share is put over the database's folder after the connection is open, so the open
        // succeeds and only the restore meets it.
        const PretendedShare share(local.path());
        try {
            // restoreFrom refuses with BackupRefused, and the message names the database path, not
            // the backup's.
            DatabaseBackup(SignedIn(data.AC_SMS)).restoreFrom(backupFile, QDateTime::currentDateTime());
            QFAIL("a restore wrote a database file on a network share");
        } catch (const BackupRefused &refused) {
            verifyShareRefusal(refused.message(), path);
        }
        // No ".bak" file was put beside the database before the refusal.
        QCOMPARE(QDir(local.path()).entryList({QStringLiteral("*.bak")}, QDir::Files), QStringList());
    }
    QCOMPARE(departmentsIn(path), 2);

    // A backup on a share is only read: the restore takes it, and the share stays as it was.
    const QMap<QString, QByteArray> sharedBefore = snapshot(shared.path());
    {
        TDataModuleSMS data;
        data.setDatabasePath(path);
        data.reconnect();
        const PretendedShare share(shared.path());
        DatabaseBackup(SignedIn(data.AC_SMS)).restoreFrom(backupFile, QDateTime::currentDateTime());
    }
    // Back to the root department alone, so the backup's contents replaced the live file.
    QCOMPARE(departmentsIn(path), 1);
    QCOMPARE(snapshot(shared.path()), sharedBefore);
}

// Runs the tests inside a QCoreApplication without a GUI; bindMountOpensAsToday needs its
// applicationDirPath() to find the probe.
QTEST_GUILESS_MAIN(TestDatabaseDisk)
#include "TestDatabaseDisk.moc"
