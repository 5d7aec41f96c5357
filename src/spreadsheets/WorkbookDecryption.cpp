#include "WorkbookDecryption.h"

#include "BiffRecordCursor.h"
#include "Rc4.h"
#include "Unreadable.h"
#include "XorObfuscation.h"
#include "data/AppError.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <functional>
#include <memory>
#include <optional>

namespace WorkbookDecryption {

namespace {

// The password Excel encrypts a workbook with when the user gave none to open it.
const char BuiltInPassword[] = "VelvetSweatshop";

constexpr qsizetype RecordHeaderSize = 4;

[[noreturn]] void failUsersPassword()
{
    throw AppError(QStringLiteral("工作簿设置了打开密码（已加密），无法读取。请在 Excel 或 WPS 中输入密码打开它，"
                                  "取消密码后另存为 Excel 工作簿（.xlsx），再选择另存的文件"));
}

[[noreturn]] void failUnknownEncryption()
{
    throw AppError(QStringLiteral("工作簿已加密，其加密方式本程序无法解开。%1").arg(Unreadable::saveAsXlsxAdvice()));
}

// Decrypts the bytes of a record in place, knowing where in the stream they stand.
class RecordCipher
{
public:
    virtual ~RecordCipher() = default;
    virtual void decrypt(char *bytes, qsizetype streamOffset, qsizetype count, qsizetype recordSize) = 0;
};

class XorCipher final : public RecordCipher
{
public:
    XorCipher() : m_array(XorObfuscation::xorArray(BuiltInPassword)) { }

    void decrypt(char *bytes, qsizetype streamOffset, qsizetype count, qsizetype recordSize) override
    {
        for (qsizetype i = 0; i < count; ++i)
            bytes[i] = char(XorObfuscation::decrypt(quint8(bytes[i]), m_array[(streamOffset + recordSize + i) % 16]));
    }

private:
    std::array<quint8, 16> m_array;
};

// RC4 starts afresh every 1024 bytes of the stream, with a key made for that block; the record
// headers in between are in the clear but use up their part of the keystream.
class BlockRc4Cipher final : public RecordCipher
{
public:
    using BlockKey = std::function<QByteArray(quint32 block)>;
    explicit BlockRc4Cipher(BlockKey blockKey) : m_blockKey(std::move(blockKey)) { }

    void decrypt(char *bytes, qsizetype streamOffset, qsizetype count, qsizetype) override
    {
        while (count > 0) {
            const qint64 block = streamOffset / BlockSize;
            const qsizetype inBlock = streamOffset % BlockSize;
            if (!m_rc4 || block != m_block || inBlock < m_position) {
                m_rc4.emplace(m_blockKey(quint32(block)));
                m_block = block;
                m_position = 0;
            }
            m_rc4->skip(inBlock - m_position);
            const qsizetype step = qMin(count, BlockSize - inBlock);
            m_rc4->apply(bytes, step);
            m_position = inBlock + step;
            bytes += step;
            streamOffset += step;
            count -= step;
        }
    }

private:
    static constexpr qsizetype BlockSize = 1024;

    BlockKey m_blockKey;
    std::optional<Rc4> m_rc4;
    qint64 m_block = -1;
    qsizetype m_position = 0;
};

QByteArray utf16Password()
{
    QByteArray bytes;
    for (const char c : QByteArrayView(BuiltInPassword))
        bytes += QByteArray(1, c) + QByteArray(1, '\0');
    return bytes;
}

QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// The verifier decrypted with block 0's key must hash to the verifier's hash decrypted after it.
bool opens(const QByteArray &key, QByteArrayView encryptedVerifier, QByteArrayView encryptedHash,
           QCryptographicHash::Algorithm algorithm)
{
    Rc4 rc4(key);
    QByteArray verifier = encryptedVerifier.toByteArray();
    QByteArray hash = encryptedHash.toByteArray();
    rc4.apply(verifier.data(), verifier.size());
    rc4.apply(hash.data(), hash.size());
    return QCryptographicHash::hash(verifier, algorithm) == hash;
}

std::unique_ptr<RecordCipher> xorCipher(quint16 key, quint16 verifier)
{
    if (key != XorObfuscation::key(BuiltInPassword) || verifier != XorObfuscation::verifier(BuiltInPassword))
        failUsersPassword();
    return std::make_unique<XorCipher>();
}

// Office 97/2000 RC4: block keys from MD5 over the password and the salt.
std::unique_ptr<RecordCipher> standardRc4(const BiffRecord &filePass)
{
    filePass.require(54);
    const QByteArrayView salt = filePass.data.sliced(6, 16);
    const auto md5 = [](QByteArrayView bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Md5); };
    const QByteArray passwordHash = md5(utf16Password()).first(5);
    const QByteArray saltedHash = md5((passwordHash + salt.toByteArray()).repeated(16)).first(5);
    BlockRc4Cipher::BlockKey blockKey
        = [md5, saltedHash](quint32 block) { return md5(saltedHash + littleEndian32(block)); };
    if (!opens(blockKey(0), filePass.data.sliced(22, 16), filePass.data.sliced(38, 16), QCryptographicHash::Md5))
        failUsersPassword();
    return std::make_unique<BlockRc4Cipher>(std::move(blockKey));
}

// RC4 with CryptoAPI: block keys from SHA-1 over the salt and the password, of the key size the
// header names; a 40-bit key is padded with zero bytes to 128 bits.
std::unique_ptr<RecordCipher> cryptoApiRc4(const BiffRecord &filePass)
{
    constexpr qsizetype Header = 14;
    constexpr quint32 Rc4Algorithm = 0x6801;
    const qint64 headerSize = filePass.u32(10);
    if (headerSize < 32 || headerSize > filePass.size())
        failUnknownEncryption();
    const quint32 algorithm = filePass.u32(Header + 8);
    const quint32 keyBits = filePass.u32(Header + 16) ? filePass.u32(Header + 16) : 40;
    if ((algorithm != Rc4Algorithm && algorithm != 0) || keyBits < 40 || keyBits > 128 || keyBits % 8 != 0)
        failUnknownEncryption();
    const qsizetype verifier = Header + qsizetype(headerSize);
    if (filePass.u32(verifier) != 16 || filePass.u32(verifier + 36) != 20)
        failUnknownEncryption();
    filePass.require(verifier + 60);
    const auto sha1 = [](QByteArrayView bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1); };
    const QByteArray passwordHash = sha1(filePass.data.sliced(verifier + 4, 16).toByteArray() + utf16Password());
    BlockRc4Cipher::BlockKey blockKey = [sha1, passwordHash, keyBytes = keyBits / 8](quint32 block) {
        QByteArray key = sha1(passwordHash + littleEndian32(block)).first(keyBytes);
        if (keyBytes == 5)
            key += QByteArray(11, '\0');
        return key;
    };
    if (!opens(blockKey(0), filePass.data.sliced(verifier + 20, 16), filePass.data.sliced(verifier + 40, 20),
               QCryptographicHash::Sha1))
        failUsersPassword();
    return std::make_unique<BlockRc4Cipher>(std::move(blockKey));
}

std::unique_ptr<RecordCipher> cipherFor(const BiffRecord &bof, const BiffRecord &filePass)
{
    // Excel 2.x-4.0 encryption opens only with the user's password.
    if (bof.type != BiffType::Bof)
        failUsersPassword();
    if (BiffBof::of(bof).version == BiffBof::Biff5)
        return xorCipher(filePass.u16(0), filePass.u16(2));
    switch (filePass.u16(0)) {
    case 0:
        return xorCipher(filePass.u16(2), filePass.u16(4));
    case 1:
        if (filePass.u16(2) == 1 && filePass.u16(4) == 1)
            return standardRc4(filePass);
        if (filePass.u16(2) >= 2 && filePass.u16(2) <= 4 && filePass.u16(4) == 2)
            return cryptoApiRc4(filePass);
        break;
    default:
        break;
    }
    failUnknownEncryption();
}

bool keptInClear(quint16 type)
{
    switch (type) {
    case BiffType::FilePass:
    case BiffType::InterfaceHdr:
    case BiffType::UsrExcl:
    case BiffType::FileLock:
    case BiffType::RrdInfo:
    case BiffType::RrdHead:
        return true;
    default:
        return BiffType::isAnyBof(type);
    }
}

} // namespace

QByteArrayView plainStream(QByteArrayView stream, QByteArray &storage)
{
    // Damage is left for the reader to name: only a whole FILEPASS record in the first substream counts.
    BiffRecordCursor cursor(stream);
    if (!cursor.atWholeRecord())
        return stream;
    const BiffRecord bof = cursor.next();
    if (!BiffType::isAnyBof(bof.type) || bof.size() < 4)
        return stream;
    std::optional<BiffRecord> filePass;
    while (!filePass && cursor.atWholeRecord()) {
        const BiffRecord record = cursor.next();
        if (record.type == BiffType::Eof)
            return stream;
        if (record.type == BiffType::FilePass)
            filePass = record;
    }
    if (!filePass)
        return stream;
    const std::unique_ptr<RecordCipher> cipher = cipherFor(bof, *filePass);

    storage = stream.toByteArray();
    char *const plain = storage.data();
    BiffRecordCursor records(storage);
    if (cursor.atEnd())
        return storage;
    records.seek(cursor.position());
    while (records.atWholeRecord()) {
        const BiffRecord record = records.next();
        if (keptInClear(record.type))
            continue;
        // A sheet's place in the stream is kept in the clear, the rest of its BOUNDSHEET is not.
        const qsizetype clear = record.type == BiffType::BoundSheet ? qMin<qsizetype>(4, record.size()) : 0;
        const qsizetype start = record.offset + RecordHeaderSize + clear;
        cipher->decrypt(plain + start, start, record.size() - clear, record.size());
    }
    return storage;
}

} // namespace WorkbookDecryption
