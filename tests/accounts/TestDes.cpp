/*
 * Tests the Des routines against known DES answers, a full subkey schedule, and OpenSSL's DES-ECB
 * on random inputs. It then pins the behaviour stored passwords depend on: zero padding to whole
 * 8-byte blocks, refusal of data ending in a zero byte, keys cut or zero-extended to 8 bytes,
 * ignored parity bits, independent blocks, and two GBK bytes per Chinese character. The OpenSSL
 * reference is fed the data through zeroPadded and the key through eightKeyBytes, so agreement
 * shows Des equals plain DES-ECB over those transformed inputs. initTestCase stops the run when
 * that reference cannot be built.
 */
#include "data/AppError.h"
#include "data/TextHelpers.h"
#include "accounts/Des.h"

#include <QRegularExpression>
#include <QTest>

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>
#include <random>

namespace {

// The key is eleven bytes long, so only its first eight take effect, as
// keyIsCutOrExtendedToEightBytes checks.
const QByteArray kStoredPasswordKey = QByteArrayLiteral("qelmordavin");

// OpenSSL's DES-ECB, the independent implementation every result here is held against.
// OpenSSL 3 keeps single DES in its legacy provider.
class OpenSslDesEcb
{
public:
    // Members initialise in declaration order, so both providers are loaded before the cipher is
    // fetched. Loading the legacy provider explicitly stops OpenSSL from loading the default one
    // implicitly, which is why the default provider is loaded here as well.
    OpenSslDesEcb()
        : m_legacy(OSSL_PROVIDER_load(nullptr, "legacy")), m_default(OSSL_PROVIDER_load(nullptr, "default")),
          m_cipher(EVP_CIPHER_fetch(nullptr, "DES-ECB", nullptr))
    {
    }

    // The cipher is freed before the providers that supply it are unloaded.
    ~OpenSslDesEcb()
    {
        EVP_CIPHER_free(m_cipher);
        if (m_default)
            OSSL_PROVIDER_unload(m_default);
        if (m_legacy)
            OSSL_PROVIDER_unload(m_legacy);
    }

    OpenSslDesEcb(const OpenSslDesEcb &) = delete;
    OpenSslDesEcb &operator=(const OpenSslDesEcb &) = delete;

    bool isReady() const { return m_legacy && m_default && m_cipher; }

    // key: exactly 8 bytes; blocks: a multiple of 8 bytes. Empty on failure.
    QByteArray encrypt(const QByteArray &key, const QByteArray &blocks) const
    {
        // A wrong size returns empty, and the callers' size checks then fail instead of comparing
        // against garbage.
        if (key.size() != 8 || blocks.size() % 8 != 0)
            return {};
        std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                &EVP_CIPHER_CTX_free);
        const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.constData());
        if (!context || EVP_EncryptInit_ex2(context.get(), m_cipher, keyBytes, nullptr, nullptr) != 1)
            return {};
        // The input is already whole blocks; OpenSSL's default padding would append an extra block
        // that Des does not produce.
        EVP_CIPHER_CTX_set_padding(context.get(), 0);

        // The spare block is room the update and final calls may use; truncate keeps only what
        // they actually wrote.
        QByteArray out(blocks.size() + 8, '\0');
        auto *target = reinterpret_cast<unsigned char *>(out.data());
        int written = 0;
        int finalWritten = 0;
        if (EVP_EncryptUpdate(context.get(), target, &written,
                              reinterpret_cast<const unsigned char *>(blocks.constData()), int(blocks.size()))
                != 1
            || EVP_EncryptFinal_ex(context.get(), target + written, &finalWritten) != 1)
            return {};
        out.truncate(written + finalWritten);
        return out;
    }

private:
    OSSL_PROVIDER *m_legacy;
    OSSL_PROVIDER *m_default;
    EVP_CIPHER *m_cipher;
};

// Three bytes become eight, eight stay eight, and empty stays empty.
QByteArray zeroPadded(QByteArray bytes)
{
    while (bytes.size() % 8 != 0)
        bytes.append('\0');
    return bytes;
}

// Eleven bytes keep their first eight, three bytes gain five zeros, and an empty key becomes eight
// zeros.
QByteArray eightKeyBytes(const QByteArray &key)
{
    QByteArray cut = key.left(8);
    cut.append(8 - cut.size(), '\0');
    return cut;
}

QString hexOf(const QByteArray &bytes)
{
    // Uppercase, so the result compares directly with DesEncryptHex's output.
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// The message of the AppError the call raised, or a null string when it raised none.
template <typename Call>
QString errorRaisedBy(Call call)
{
    // Any exception other than AppError escapes and fails the test. A null string is returned on
    // success, so callers compare the result with QString().
    try {
        call();
    } catch (const AppError &error) {
        return error.message();
    }
    return {};
}

} // namespace

class TestDes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void knownAnswers_data();
    void knownAnswers();
    void keyScheduleOfWorkedExample();

    void matchesOpenSslOnRandomInput();
    void storedPasswordValue();

    void emptyDataGivesEmptyResult();
    void lengthRoundsUpToWholeBlocks_data();
    void lengthRoundsUpToWholeBlocks();
    void ninthByteFormsSecondBlock();
    void trailingZeroByteIsRefused_data();
    void trailingZeroByteIsRefused();
    void zeroByteInsideDataIsEncrypted();
    void keyIsCutOrExtendedToEightBytes_data();
    void keyIsCutOrExtendedToEightBytes();
    void parityBitsOfKeyAreIgnored_data();
    void parityBitsOfKeyAreIgnored();
    void equalBlocksGiveEqualGroups();
    void chineseCharacterContributesTwoBytes();

private:
    OpenSslDesEcb m_openSsl;
};

void TestDes::initTestCase()
{
    // Every other test depends on the reference, so the run stops here when the reference is
    // missing.
    QVERIFY2(m_openSsl.isReady(), "OpenSSL's legacy provider with DES-ECB is not available");
}

void TestDes::knownAnswers_data()
{
    // All three columns are hex, giving an 8-byte key, an 8-byte plaintext and the expected block.
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");

    auto add = [](const char *name, const char *key, const char *plain, const char *cipher) {
        QTest::newRow(name) << QByteArray::fromHex(key) << QByteArray::fromHex(plain) << QByteArray::fromHex(cipher);
    };

    // The worked example that accompanies the standard in most textbooks.
    add("worked example", "133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405");

    // NIST SP 800-17, variable plaintext (key of parity bits only).
    add("var-text 1", "0101010101010101", "8000000000000000", "95F8A5E5DD31D900");
    add("var-text 2", "0101010101010101", "4000000000000000", "DD7F121CA5015619");
    add("var-text 3", "0101010101010101", "2000000000000000", "2E8653104F3834EA");
    add("var-text 4", "0101010101010101", "1000000000000000", "4BD388FF6CD81D4F");
    add("var-text 25", "0101010101010101", "0000008000000000", "750D079407521363");
    add("var-text 33", "0101010101010101", "0000000080000000", "E943D7568AEC0C5C");
    add("var-text 51", "0101010101010101", "0000000000002000", "1D1CA853AE7C0C5F");
    add("var-text 63", "0101010101010101", "0000000000000002", "06E7EA22CE92708F");
    add("var-text 64", "0101010101010101", "0000000000000001", "166B40B44ABA4BD6");

    // NIST SP 800-17, variable key (plaintext 0).
    add("var-key 1", "8001010101010101", "0000000000000000", "95A8D72813DAA94D");
    add("var-key 2", "4001010101010101", "0000000000000000", "0EEC1487DD8C26D5");
    add("var-key 3", "2001010101010101", "0000000000000000", "7AD16FFB79C45926");
    add("var-key 4", "1001010101010101", "0000000000000000", "D3746294CA6A6CF3");
    add("var-key 8", "0180010101010101", "0000000000000000", "2055123350C00858");
    add("var-key 14", "0102010101010101", "0000000000000000", "A8468EE3BC18F06D");
    add("var-key 15", "0101800101010101", "0000000000000000", "A2DC9E92FD3CDE92");
    add("var-key 56", "0101010101010102", "0000000000000000", "869EFD7F9F265A09");

    // NIST SP 800-17, permutation operation (plaintext 0).
    add("permutation 1", "1046913489980131", "0000000000000000", "88D55E54F54C97B4");
    add("permutation 2", "1007103489988020", "0000000000000000", "0C0CC00C83EA48FD");
    add("permutation 3", "10071034C8980120", "0000000000000000", "83BC8EF3A6570183");
    add("permutation 32", "1002911698100101", "0000000000000000", "1AEAC39A61F0A464");

    // NIST SP 800-17, substitution table: together they reach every S-box entry that matters.
    add("substitution 1", "7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B");
    add("substitution 2", "0131D9619DC1376E", "5CD54CA83DEF57DA", "7A389D10354BD271");
    add("substitution 3", "07A1133E4A0B2686", "0248D43806F67172", "868EBB51CAB4599A");
    add("substitution 4", "3849674C2602319E", "51454B582DDF440A", "7178876E01F19B2A");
    add("substitution 5", "04B915BA43FEB5B6", "42FD443059577FA2", "AF37FB421F8C4095");
    add("substitution 6", "0113B970FD34F2CE", "059B5E0851CF143A", "86A560F10EC6D85B");
    add("substitution 7", "0170F175468FB5E6", "0756D8E0774761D2", "0CD3DA020021DC09");
    add("substitution 8", "43297FAD38E373FE", "762514B829BF486A", "EA676B2CB7DB2B7A");
    add("substitution 9", "07A7137045DA2A16", "3BDD119049372802", "DFD64A815CAF1A0F");
    add("substitution 10", "04689104C2FD3B2F", "26955F6835AF609A", "5C513C9C4886C088");
    add("substitution 11", "37D06BB516CB7546", "164D5E404F275232", "0A2AEEAE3FF4AB77");
    add("substitution 12", "1F08260D1AC2465E", "6B056E18759F5CCA", "EF1BF03E5DFA575A");
    add("substitution 13", "584023641ABA6176", "004BD6EF09176062", "88BF0DB6D70DEE56");
    add("substitution 14", "025816164629B007", "480D39006EE762F2", "A1F9915541020B56");
    add("substitution 15", "49793EBC79B3258F", "437540C8698F3CFA", "6FBF1CAFCFFD0556");
    add("substitution 16", "4FB05E1515AB73A7", "072D43A077075292", "2F22E49BAB7CA1AC");
    add("substitution 17", "49E95D6D4CA229BF", "02FE55778117F12A", "5A6B612CC26CCE4A");
    add("substitution 18", "018310DC409B26D6", "1D9D5C5018F728C2", "5F4C038ED12B2E41");
    add("substitution 19", "1C587F1C13924FEF", "305532286D6F295A", "63FAC0D034D9F793");
}

void TestDes::knownAnswers()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);

    // The block routine is driven directly with the schedule, so these rows test the cipher
    // itself, apart from any padding or key cutting.
    const Des::KeySchedule subkeys = Des::makeKeySchedule(reinterpret_cast<const std::uint8_t *>(key.constData()));
    QByteArray out(8, '\0');
    Des::DesEncryptBlock(reinterpret_cast<const std::uint8_t *>(plain.constData()),
                         reinterpret_cast<std::uint8_t *>(out.data()), subkeys);
    QCOMPARE(hexOf(out), hexOf(cipher));

    // The string form gives the same block whenever the plaintext can pass through it.
    if (plain.back() != '\0')
        QCOMPARE(Des::DesEncryptHex(plain, key), hexOf(cipher));
}

void TestDes::keyScheduleOfWorkedExample()
{
    // K1 to K16 of key 133457799BBCDFF1 as the textbook walk-through lists them.
    const QByteArray expected = QByteArray::fromHex("1B02EFFC7072"
                                                    "79AED9DBC9E5"
                                                    "55FC8A42CF99"
                                                    "72ADD6DB351D"
                                                    "7CEC07EB53A8"
                                                    "63A53E507B2F"
                                                    "EC84B7F618BC"
                                                    "F78A3AC13BFB"
                                                    "E0DBEBEDE781"
                                                    "B1F347BA464F"
                                                    "215FD3DED386"
                                                    "7571F59467E9"
                                                    "97C5D1FABA41"
                                                    "5F43B7F2E73A"
                                                    "BF918D3D3F0A"
                                                    "CB3D8B0E17F5");
    const QByteArray key = QByteArray::fromHex("133457799BBCDFF1");

    const Des::KeySchedule subkeys = Des::makeKeySchedule(reinterpret_cast<const std::uint8_t *>(key.constData()));
    // The schedule's storage is read as raw bytes, six to a round, and compared round by round so
    // that a failure names the round where it went wrong.
    const QByteArray actual(reinterpret_cast<const char *>(subkeys.data()), qsizetype(subkeys.size()));
    for (int round = 0; round < 16; ++round)
        QCOMPARE(hexOf(actual.mid(6 * round, 6)), hexOf(expected.mid(6 * round, 6)));
}

void TestDes::matchesOpenSslOnRandomInput()
{
    // The fixed seed makes any failing round repeat the same way on the next run.
    std::mt19937 random(20240611u);
    // Lengths from 0 to 12 cover empty, short, exact and over-long keys.
    std::uniform_int_distribution<int> keyLength(0, 12);
    std::uniform_int_distribution<int> dataLength(0, 40);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<int> nonZeroByte(1, 255);
    const QRegularExpression upperHex(QStringLiteral("^[0-9A-F]*$"));

    for (int round = 0; round < 400; ++round) {
        QByteArray key(keyLength(random), '\0');
        for (char &byte : key)
            byte = char(anyByte(random));
        QByteArray data(dataLength(random), '\0');
        for (char &byte : data)
            byte = char(anyByte(random));
        // The last byte is forced non-zero because Des refuses trailing zeros; zero bytes inside
        // the data remain possible.
        if (!data.isEmpty())
            data.back() = char(nonZeroByte(random));

        const QByteArray reference = m_openSsl.encrypt(eightKeyBytes(key), zeroPadded(data));
        const QByteArray what = "round " + QByteArray::number(round) + " key " + key.toHex() + " data " + data.toHex();
        // This confirms the reference itself succeeded, since an empty reference would otherwise
        // make the comparisons below meaningless.
        QVERIFY2(reference.size() == zeroPadded(data).size(), what.constData());

        QVERIFY2(Des::DesEncryptString(data, key) == reference, what.constData());
        const QString hex = Des::DesEncryptHex(data, key);
        QVERIFY2(hex == hexOf(reference), what.constData());
        // The hex must consist only of uppercase digits and letters, and it is empty for empty
        // data.
        QVERIFY2(upperHex.match(hex).hasMatch(), what.constData());
    }
}

void TestDes::storedPasswordValue()
{
    // Every stored password was written under this key; one value pins the whole chain.
    const QByteArray password = QByteArrayLiteral("526413");
    const QByteArray reference = m_openSsl.encrypt(eightKeyBytes(kStoredPasswordKey), zeroPadded(password));
    // The six bytes pad to a single block.
    QCOMPARE(reference.size(), 8);

    // The value is logged with qInfo so it can be read from the test output.
    const QString hex = Des::DesEncryptHex(password, kStoredPasswordKey);
    QCOMPARE(hex, hexOf(reference));
    qInfo("DesEncryptHex(\"526413\", \"qelmordavin\") = %s", qPrintable(hex));
}

void TestDes::emptyDataGivesEmptyResult()
{
    // Empty data gives empty output under any key, including an empty one, and the hex form is a
    // null string.
    QVERIFY(Des::DesEncryptString(QByteArray(), kStoredPasswordKey).isEmpty());
    QCOMPARE(Des::DesEncryptHex(QByteArray(), kStoredPasswordKey), QString());
    QCOMPARE(Des::DesEncryptHex(QByteArray(), QByteArray()), QString());
}

void TestDes::lengthRoundsUpToWholeBlocks_data()
{
    QTest::addColumn<int>("dataLength");
    QTest::addColumn<int>("byteLength");

    // Eight bytes fill one block, nine need two, and seventeen need three. Each byte becomes two
    // hex characters, which is why the hex length is doubled.
    for (int length : {1, 2, 7, 8})
        QTest::addRow("%d bytes", length) << length << 8;
    for (int length : {9, 15, 16})
        QTest::addRow("%d bytes", length) << length << 16;
    QTest::addRow("17 bytes") << 17 << 24;
}

void TestDes::lengthRoundsUpToWholeBlocks()
{
    QFETCH(int, dataLength);
    QFETCH(int, byteLength);

    const QByteArray data(dataLength, 'x');
    QCOMPARE(Des::DesEncryptString(data, kStoredPasswordKey).size(), byteLength);
    QCOMPARE(Des::DesEncryptHex(data, kStoredPasswordKey).size(), 2 * byteLength);
}

void TestDes::ninthByteFormsSecondBlock()
{
    const QByteArray data = QByteArrayLiteral("password9");
    const QString hex = Des::DesEncryptHex(data, kStoredPasswordKey);
    // Thirty-two hex characters are two blocks.
    QCOMPARE(hex.size(), 32);

    // The blocks are independent: the first is the first eight bytes alone, the second is the
    // ninth byte followed by seven bytes 0, both under the same key.
    QCOMPARE(hex.left(16), Des::DesEncryptHex(data.left(8), kStoredPasswordKey));
    const QByteArray secondBlock = QByteArrayLiteral("9") + QByteArray(7, '\0');
    QCOMPARE(hex.mid(16), hexOf(m_openSsl.encrypt(eightKeyBytes(kStoredPasswordKey), secondBlock)));
}

void TestDes::trailingZeroByteIsRefused_data()
{
    QTest::addColumn<QByteArray>("data");

    // The zero lands at the end of a partial block, a full block and a second block; each case
    // must give the same exact message.
    QTest::newRow("only a zero byte") << QByteArray(1, '\0');
    QTest::newRow("text then zero") << QByteArrayLiteral("abc") + QByteArray(1, '\0');
    QTest::newRow("full block ending in zero") << QByteArrayLiteral("abcdefg") + QByteArray(1, '\0');
    QTest::newRow("second block ending in zero") << QByteArrayLiteral("abcdefghij") + QByteArray(2, '\0');
}

void TestDes::trailingZeroByteIsRefused()
{
    QFETCH(QByteArray, data);

    // Both entry points must raise this exact message.
    const QString expected = QStringLiteral("Error: the last char is NULL char.");
    QCOMPARE(errorRaisedBy([&] { Des::DesEncryptString(data, kStoredPasswordKey); }), expected);
    QCOMPARE(errorRaisedBy([&] { Des::DesEncryptHex(data, kStoredPasswordKey); }), expected);
}

void TestDes::zeroByteInsideDataIsEncrypted()
{
    const QByteArray data = QByteArrayLiteral("a") + QByteArray(1, '\0') + QByteArrayLiteral("b");
    QString hex;
    // An interior zero byte is neither refused nor dropped, which is why the result differs from
    // encrypting "ab".
    QCOMPARE(errorRaisedBy([&] { hex = Des::DesEncryptHex(data, kStoredPasswordKey); }), QString());
    QCOMPARE(hex, hexOf(m_openSsl.encrypt(eightKeyBytes(kStoredPasswordKey), zeroPadded(data))));
    QVERIFY(hex != Des::DesEncryptHex(QByteArrayLiteral("ab"), kStoredPasswordKey));
}

void TestDes::keyIsCutOrExtendedToEightBytes_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("sameAs");

    // A key longer than eight bytes acts as its first eight; a shorter key acts as if
    // zero-extended.
    QTest::newRow("eleven bytes") << kStoredPasswordKey << QByteArrayLiteral("qelmorda");
    QTest::newRow("nine bytes") << QByteArrayLiteral("abcdefghZ") << QByteArrayLiteral("abcdefgh");
    QTest::newRow("three bytes") << QByteArrayLiteral("abc") << QByteArrayLiteral("abc") + QByteArray(5, '\0');
    QTest::newRow("seven bytes") << QByteArrayLiteral("abcdefg") << QByteArrayLiteral("abcdefg") + QByteArray(1, '\0');
    QTest::newRow("empty") << QByteArray() << QByteArray(8, '\0');
}

void TestDes::keyIsCutOrExtendedToEightBytes()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, sameAs);

    // The data spans several blocks, so every block is compared under both keys.
    const QByteArray data = QByteArrayLiteral("a password of three blocks");
    QCOMPARE(Des::DesEncryptHex(data, key), Des::DesEncryptHex(data, sameAs));
}

void TestDes::parityBitsOfKeyAreIgnored_data()
{
    QTest::addColumn<QByteArray>("flipMask");

    // The lowest bit of each DES key byte is a parity bit that the key schedule skips; the masks
    // flip only those bits.
    QTest::newRow("first byte") << QByteArray::fromHex("0100000000000000");
    QTest::newRow("last byte") << QByteArray::fromHex("0000000000000001");
    QTest::newRow("every byte") << QByteArray::fromHex("0101010101010101");
}

void TestDes::parityBitsOfKeyAreIgnored()
{
    QFETCH(QByteArray, flipMask);

    const QByteArray key = QByteArrayLiteral("qelmorda");
    QByteArray flipped = key;
    for (int i = 0; i < 8; ++i)
        flipped[i] = char(flipped[i] ^ flipMask[i]);
    QVERIFY(flipped != key);

    const QByteArray data = QByteArrayLiteral("526413");
    QCOMPARE(Des::DesEncryptHex(data, flipped), Des::DesEncryptHex(data, key));

    // A bit that is not a parity bit does change the result, so the equality above means something.
    QByteArray otherKey = key;
    // Bit 0x02 is a real key bit, so flipping it must change the ciphertext.
    otherKey[0] = char(otherKey[0] ^ 0x02);
    QVERIFY(Des::DesEncryptHex(data, otherKey) != Des::DesEncryptHex(data, key));
}

void TestDes::equalBlocksGiveEqualGroups()
{
    // The two 8-byte halves are identical, and blocks are encrypted independently of each other,
    // so the two 16-character hex groups must match.
    const QString hex = Des::DesEncryptHex(QByteArrayLiteral("samepartsamepart"), kStoredPasswordKey);
    QCOMPARE(hex.size(), 32);
    QCOMPARE(hex.left(16), hex.mid(16));
}

void TestDes::chineseCharacterContributesTwoBytes()
{
    const QByteArray zhang = Text::toGbk(QStringLiteral("张"));
    // In GBK each Chinese character is two bytes.
    QCOMPARE(zhang, QByteArray::fromHex("D5C5"));

    // Two Chinese characters and four letters fill exactly one block; one more letter starts a second.
    const QByteArray oneBlock = Text::toGbk(QStringLiteral("张三abcd"));
    // Two characters at two bytes each plus four letters make eight bytes, one block.
    QCOMPARE(oneBlock.size(), 8);
    const QString hex = Des::DesEncryptHex(oneBlock, kStoredPasswordKey);
    QCOMPARE(hex.size(), 16);
    QCOMPARE(hex, hexOf(m_openSsl.encrypt(eightKeyBytes(kStoredPasswordKey), oneBlock)));

    // Nine bytes need two blocks, which is 32 hex characters.
    QCOMPARE(Des::DesEncryptHex(Text::toGbk(QStringLiteral("张三abcde")), kStoredPasswordKey).size(), 32);
}

// The tests need no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TestDes)
#include "TestDes.moc"
