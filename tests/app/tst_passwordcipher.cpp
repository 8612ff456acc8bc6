// The Blowfish cipher against published vectors, and the hex text format of stored secrets.
#include "CBlowFish.h"
#include "PasswordCipher.h"
#include "StoredSecret.h"

#include <QtTest>

// Checks the block cipher with fixed hex vectors, and the password texts built on it with fixed
// texts and round trips. EncipherHex and DecipherHex wrap CBlowFish so that rows can hold keys,
// blocks and results as hex digits; the later tests call the password and stored-secret functions
// directly. Each slot ending in _data fills the table that the slot of the same name reads with
// QFETCH, once per row. The key set by SetPasswordCipherKeyHex outlives the call and acts on later
// calls, so cleanup sets it back after every test.
class tst_PasswordCipher : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void ecbVectors_data();
    void ecbVectors();
    void chainedModesRestartEachCall_data();
    void chainedModesRestartEachCall();
    void partialBlocksAreLeftAlone();
    void hexDecode_data();
    void hexDecode();
    void encryptedLength_data();
    void encryptedLength();
    void legacyTexts_data();
    void legacyTexts();
    void decryptRefuses_data();
    void decryptRefuses();
    void emptyPlainWithSuffix();
    void overlongPlainIsRefused();
    void stringFormsHaveNoSuffix();
    void keySetting();
    void storedSecrets_data();
    void storedSecrets();
};

namespace {

// Works in place: the hex is decoded into a buffer of its own, Encrypt writes over that buffer,
// and the result is returned in upper case because the rows are compared as upper-case text. The
// caller's data is not changed.
QByteArray EncipherHex(const QByteArray& keyHex, const QByteArray& dataHex, int mode, const QByteArray& ivHex)
{
    const QByteArray key = QByteArray::fromHex(keyHex);
    // The constructor takes the initial vector as a bare pointer without a length, so a left-out
    // vector becomes eight zero bytes instead of a pointer to an empty array.
    const QByteArray iv = QByteArray::fromHex(ivHex.isEmpty() ? "0000000000000000" : ivHex);
    QByteArray data = QByteArray::fromHex(dataHex);
    const CBlowFish cipher(reinterpret_cast<const unsigned char*>(key.constData()), key.size(),
                           reinterpret_cast<const unsigned char*>(iv.constData()));
    cipher.Encrypt(reinterpret_cast<unsigned char*>(data.data()), data.size(), mode);
    return data.toHex().toUpper();
}

// Decrypt reads one buffer and writes another, unlike Encrypt above, so the deciphered bytes are
// collected in a second array of the same size.
QByteArray DecipherHex(const QByteArray& keyHex, const QByteArray& dataHex, int mode, const QByteArray& ivHex)
{
    const QByteArray key = QByteArray::fromHex(keyHex);
    const QByteArray iv = QByteArray::fromHex(ivHex.isEmpty() ? "0000000000000000" : ivHex);
    const QByteArray input = QByteArray::fromHex(dataHex);
    // Sized before the call, since Decrypt gets only a raw pointer and the input's length and
    // cannot grow the array.
    QByteArray output(input.size(), '\0');
    const CBlowFish cipher(reinterpret_cast<const unsigned char*>(key.constData()), key.size(),
                           reinterpret_cast<const unsigned char*>(iv.constData()));
    cipher.Decrypt(reinterpret_cast<const unsigned char*>(input.constData()),
                   reinterpret_cast<unsigned char*>(output.data()), input.size(), mode);
    return output.toHex().toUpper();
}

// "7654321 Now is the time for " with its terminating zero, zero-padded to 32 bytes.
const QByteArray kChainPlain = "37363534333231204E6F77206973207468652074696D6520666F722000000000";
// 32 digits make a key of 16 bytes, while the vector below is one block of 8 bytes.
const QByteArray kChainKey = "0123456789ABCDEFF0E1D2C3B4A59687";
const QByteArray kChainIv = "FEDCBA9876543210";

} // namespace

// Qt Test runs this after each test function and each data row, also after a failed one. That
// matters for keySetting, where a failed check returns early and would otherwise leave its other
// key to the tests that follow.
void tst_PasswordCipher::cleanup()
{
    SetPasswordCipherKeyHex(QString());
}

void tst_PasswordCipher::ecbVectors_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");
    QTest::newRow("zero") << QByteArray("0000000000000000") << QByteArray("0000000000000000")
                          << QByteArray("4EF997456198DD78");
    QTest::newRow("ones") << QByteArray("FFFFFFFFFFFFFFFF") << QByteArray("FFFFFFFFFFFFFFFF")
                          << QByteArray("51866FD5B85ECB8A");
    QTest::newRow("3000") << QByteArray("3000000000000000") << QByteArray("1000000000000001")
                          << QByteArray("7D856F9A613063F2");
    QTest::newRow("1111") << QByteArray("1111111111111111") << QByteArray("1111111111111111")
                          << QByteArray("2466DD878B963C9D");
    QTest::newRow("0123") << QByteArray("0123456789ABCDEF") << QByteArray("1111111111111111")
                          << QByteArray("61F9C3802281B096");
    QTest::newRow("FEDC") << QByteArray("FEDCBA9876543210") << QByteArray("0123456789ABCDEF")
                          << QByteArray("0ACEAB0FC6A0A28D");
    QTest::newRow("7CA1") << QByteArray("7CA110454A1A6E57") << QByteArray("01A1D6D039776742")
                          << QByteArray("59C68245EB05282B");
    QTest::newRow("0131") << QByteArray("0131D9619DC1376E") << QByteArray("5CD54CA83DEF57DA")
                          << QByteArray("B1B8CC0B250F09A0");
    // Keys over 56 bytes are cut: the 57th byte changes nothing.
    const QByteArray longKey = QByteArray(56, '\x5A').toHex().toUpper();
    // The key is 57 bytes here, but the expected text is worked out with the first 56 only. The
    // row therefore compares two keys with each other and would fail if the last byte, FF, had any
    // effect.
    QTest::newRow("cut key") << QByteArray(longKey + "FF") << QByteArray("0000000000000000")
                             << EncipherHex(longKey, "0000000000000000", CBlowFish::ECB, {});
}

void tst_PasswordCipher::ecbVectors()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);
    QCOMPARE(EncipherHex(key, plain, CBlowFish::ECB, {}), cipher);
    // Deciphering starts from the row's text and not from the result of the line above, so each
    // direction is checked on its own.
    QCOMPARE(DecipherHex(key, cipher, CBlowFish::ECB, {}), plain);
    QCOMPARE(EncipherHex(key, plain, 7, {}), cipher); // an unknown mode is ECB
}

void tst_PasswordCipher::chainedModesRestartEachCall_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("cipher");
    // The cast gives the row the int that the column was declared with; Qt Test stops on a row
    // value whose type differs from its column's.
    QTest::newRow("CBC") << int(CBlowFish::CBC)
                         << QByteArray("6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC");
    QTest::newRow("CFB") << int(CBlowFish::CFB)
                         << QByteArray("E73214A2822139CAF26ECF6D2EB9E76E3DA3DE04D1517200519D57A6C3384ECE");
}

void tst_PasswordCipher::chainedModesRestartEachCall()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, cipher);
    QCOMPARE(EncipherHex(kChainKey, kChainPlain, mode, kChainIv), cipher);
    QCOMPARE(EncipherHex(kChainKey, kChainPlain, mode, kChainIv), cipher);
    QCOMPARE(DecipherHex(kChainKey, cipher, mode, kChainIv), kChainPlain);
}

// Data that is not a whole number of 8-byte blocks must come back unchanged as a whole. The 9-byte
// case shows this best: its first 8 bytes would make a block, yet they are not enciphered either.
void tst_PasswordCipher::partialBlocksAreLeftAlone()
{
    for (const QByteArray& data : {QByteArray("00112233445566"), QByteArray("001122334455667788"), QByteArray()})
        QCOMPARE(EncipherHex("0123456789ABCDEF", data, CBlowFish::ECB, {}), data.toUpper());
}

// Refused rows leave the bytes column empty because it is not read for them: the test then expects
// the output to keep its old content.
void tst_PasswordCipher::hexDecode_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("bytes");
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    QTest::newRow("upper") << QByteArray("00AF7E") << true << QByteArray("\x00\xAF\x7E", 3);
    QTest::newRow("empty") << QByteArray() << true << QByteArray();
    QTest::newRow("lower") << QByteArray("00af") << false << QByteArray();
    QTest::newRow("odd") << QByteArray("ABC") << false << QByteArray();
    QTest::newRow("letter G") << QByteArray("0G") << false << QByteArray();
    QTest::newRow("blank") << QByteArray("0 ") << false << QByteArray();
}

void tst_PasswordCipher::hexDecode()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(QByteArray, bytes);
    // The starting text tells two outcomes apart: a refused text must leave it standing, while the
    // accepted empty text must replace it with nothing.
    QByteArray output("untouched");
    QCOMPARE(HexDecode(text, output), ok);
    QCOMPARE(output, ok ? bytes : QByteArray("untouched"));
}

// The digits follow from the joined length n of plain text and suffix: n / 8 rounded down, plus
// one, gives the blocks, and each block takes 16 digits. So 7 bytes need one block and 16 digits,
// but 8 bytes already need two blocks and 32 digits: a text that fills its blocks exactly gets one
// more.
void tst_PasswordCipher::encryptedLength_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("suffix");
    QTest::addColumn<int>("digits");
    QTest::newRow("7 bytes") << QByteArray("abc") << QByteArray("defg") << 16;
    QTest::newRow("8 bytes") << QByteArray("abcd") << QByteArray("efgh") << 32;
    QTest::newRow("15 bytes") << QByteArray("0123456") << QByteArray("mokrevun") << 32;
    QTest::newRow("16 bytes") << QByteArray("01234567") << QByteArray("mokrevun") << 48;
    // The length counts UTF-8 bytes, not letters: 12 bytes and 5 of the suffix make 17, which
    // takes three blocks.
    QTest::newRow("UTF-8") << QString("пароль").toUtf8() << QByteArray("admin") << 48; // 12 bytes
}

void tst_PasswordCipher::encryptedLength()
{
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, suffix);
    QFETCH(int, digits);
    QByteArray cipher;
    QVERIFY(EncryptPassword(plain, cipher, suffix));
    QCOMPARE(cipher.size(), digits);
    // Upper case is part of the format, as DecryptPassword refuses lower-case digits.
    QCOMPARE(cipher, cipher.toUpper());
    QByteArray back;
    QVERIFY(DecryptPassword(cipher, back, suffix));
    QCOMPARE(back, plain);
}

void tst_PasswordCipher::legacyTexts_data()
{
    // Texts enciphered by the earlier client with its built-in key.
    QTest::addColumn<QByteArray>("cipher");
    QTest::addColumn<QByteArray>("suffix");
    QTest::addColumn<QByteArray>("plain");
    QTest::newRow("rights of admin") << QByteArray("3A0DAFA52B27F23526ECAD7C9BB9B854") << QByteArray("admin")
                                     << QByteArray("65535");
    QTest::newRow("password of admin") << QByteArray("6E999F15D4BB2DCF55484D81D9742C1A") << QByteArray("admin")
                                       << QByteArray("123456");
    QTest::newRow("no rights") << QByteArray("C17A8ECC75C599E2") << QByteArray("admin") << QByteArray("0");
    QTest::newRow("login setting") << QByteArray("43BF2CE5346B7A034B5451856FE97D11") << QByteArray("mokrevun")
                                   << QByteArray("secret");
    // The suffix alone is 8 bytes, so even an empty plain text takes two blocks here, 32 digits.
    QTest::newRow("suffix only") << QByteArray("AB8AEA8BCDDADC9341A5C1C4B1F45C50") << QByteArray("mokrevun")
                                 << QByteArray();
}

// Checks both directions, so a text written now must equal the stored one digit for digit. This
// needs the default key in force, and any change to the padding, the suffix handling or the letter
// case breaks it.
void tst_PasswordCipher::legacyTexts()
{
    QFETCH(QByteArray, cipher);
    QFETCH(QByteArray, suffix);
    QFETCH(QByteArray, plain);
    QByteArray back;
    QVERIFY(DecryptPassword(cipher, back, suffix));
    QCOMPARE(back, plain);
    QByteArray again;
    QVERIFY(EncryptPassword(plain, again, suffix));
    QCOMPARE(again, cipher);
}

void tst_PasswordCipher::decryptRefuses_data()
{
    QTest::addColumn<QByteArray>("cipher");
    QTest::addColumn<QByteArray>("suffix");
    const QByteArray adminRights = "3A0DAFA52B27F23526ECAD7C9BB9B854"; // "65535" + "admin"
    QTest::newRow("lower case") << adminRights.toLower() << QByteArray("admin");
    QTest::newRow("odd length") << adminRights.left(31) << QByteArray("admin");
    // 30 digits are valid hex for 15 bytes, one short of two blocks, so this row gets past a check
    // for an even length.
    QTest::newRow("not whole blocks") << adminRights.left(30) << QByteArray("admin");
    QTest::newRow("empty") << QByteArray() << QByteArray("admin");
    // Both suffixes have 5 bytes, so only comparing their content can refuse this row. In the next
    // row the suffix has 13 bytes, more than the 10 bytes of the whole joined text.
    QTest::newRow("other suffix, same length") << adminRights << QByteArray("guest");
    QTest::newRow("other suffix, longer") << adminRights << QByteArray("administrator");
    QByteArray longCipher;
    // 100 bytes and 5 of the suffix make 105, which is 14 blocks or 224 digits. Enciphering takes
    // such a text, but deciphering refuses it for its length.
    QVERIFY(EncryptPassword(QByteArray(100, 'x'), longCipher, QByteArray("admin")));
    QTest::newRow("over 200 digits") << longCipher << QByteArray("admin");
}

void tst_PasswordCipher::decryptRefuses()
{
    QFETCH(QByteArray, cipher);
    QFETCH(QByteArray, suffix);
    // A refusal must leave the caller's output as it was, so the output starts with a known text.
    QByteArray output("untouched");
    QVERIFY(!DecryptPassword(cipher, output, suffix));
    QCOMPARE(output, QByteArray("untouched"));
}

void tst_PasswordCipher::emptyPlainWithSuffix()
{
    QByteArray cipher;
    QVERIFY(EncryptPassword(QByteArray(), cipher, "admin"));
    QCOMPARE(cipher.size(), 16);
    // Starts non-empty to show that a successful call with an empty result clears the old content.
    QByteArray back("x");
    QVERIFY(DecryptPassword(cipher, back, "admin"));
    QVERIFY(back.isEmpty());
}

void tst_PasswordCipher::overlongPlainIsRefused()
{
    QByteArray cipher("untouched");
    // 1023 bytes take 128 blocks of 16 digits, hence 2048. One byte more in the plain text is
    // refused.
    QVERIFY(EncryptPassword(QByteArray(1018, 'a'), cipher, "admin")); // 1023 joined
    QCOMPARE(cipher.size(), 2048);
    QVERIFY(!EncryptPassword(QByteArray(1019, 'a'), cipher, "admin"));
    // A zero byte inside the plain text is refused; the explicit length keeps it in the array.
    QVERIFY(!EncryptPassword(QByteArray("a\0b", 3), cipher, "admin"));
    // The longest text that still deciphers: 95 bytes with the suffix.
    QVERIFY(EncryptPassword(QByteArray(90, 'a'), cipher, "admin"));
    QByteArray back;
    // 95 bytes take 12 blocks, 192 digits. With 96 bytes it would be 13 blocks, 208 digits, which
    // is over the 200 that deciphering accepts.
    QVERIFY(DecryptPassword(cipher, back, "admin"));
    QCOMPARE(back, QByteArray(90, 'a'));
}

// The suffix is simply appended before enciphering, so a text that already ends in it gives the
// same cipher text without one. DecryptString checks and removes no suffix, so the whole joined
// text comes back.
void tst_PasswordCipher::stringFormsHaveNoSuffix()
{
    QByteArray cipher;
    QVERIFY(EncryptString("secretmokrevun", cipher));
    QByteArray withSuffix;
    QVERIFY(EncryptPassword("secret", withSuffix, "mokrevun"));
    QCOMPARE(cipher, withSuffix);
    QByteArray back;
    QVERIFY(DecryptString(cipher, back));
    QCOMPARE(back, QByteArray("secretmokrevun"));
}

void tst_PasswordCipher::keySetting()
{
    QByteArray withDefault;
    QVERIFY(EncryptPassword("65535", withDefault, "admin"));
    QVERIFY(SetPasswordCipherKeyHex(kDefaultCipherKeyHex));
    QByteArray again;
    QVERIFY(EncryptPassword("65535", again, "admin"));
    QCOMPARE(again, withDefault);

    QVERIFY(SetPasswordCipherKeyHex("00112233445566778899"));
    QByteArray withOther;
    QVERIFY(EncryptPassword("65535", withOther, "admin"));
    QVERIFY(withOther != withDefault);
    QByteArray back;
    // A text enciphered with the former key is refused after the change, not returned as garbage.
    QVERIFY(!DecryptPassword(withDefault, back, "admin"));

    QVERIFY(!SetPasswordCipherKeyHex("not hex"));
    // The setting refuses a key of more than 56 bytes, while CBlowFish itself cuts one, as the
    // "cut key" row shows.
    QVERIFY(!SetPasswordCipherKeyHex(QString(114, 'A'))); // 57 bytes
    QVERIFY(EncryptPassword("65535", again, "admin"));
    QCOMPARE(again, withOther); // a refused key leaves the key as it was

    // An empty key text is accepted and brings the default key back, which is what cleanup relies
    // on.
    QVERIFY(SetPasswordCipherKeyHex(QString()));
    QVERIFY(EncryptPassword("65535", again, "admin"));
    QCOMPARE(again, withDefault);
}

void tst_PasswordCipher::storedSecrets_data()
{
    QTest::addColumn<QString>("plain");
    QTest::newRow("ascii") << "admin123";
    QTest::newRow("empty") << "";
    QTest::newRow("unicode") << "密码 pass";
    // Longer than DecryptPassword could read back, so stored secrets must not come under its limit
    // of 200 digits.
    QTest::newRow("long") << QString(300, 'p');
    // Only the {BF} mark tells a stored secret from plain text. This one consists of valid hex
    // digits but has no mark, so it must be read as it stands.
    QTest::newRow("looks enciphered") << "3A0DAFA52B27F23526ECAD7C9BB9B854";
}

void tst_PasswordCipher::storedSecrets()
{
    QFETCH(QString, plain);
    const QString stored = EncodeStoredSecret(plain);
    // Every string contains the empty one, so the second check could not hold for an empty secret.
    if (!plain.isEmpty()) {
        QVERIFY(stored.startsWith("{BF}"));
        QVERIFY(!stored.contains(plain));
    }
    QCOMPARE(DecodeStoredSecret(stored), plain);
    // Values written in plain text before secrets were enciphered still read.
    QCOMPARE(DecodeStoredSecret(plain), plain);
    // A damaged value reads as empty rather than as cipher text.
    QTest::ignoreMessage(QtWarningMsg, "A stored secret cannot be deciphered and is read as empty");
    // Three digits cannot make whole bytes, so the marked value is refused. The warning has to be
    // announced before this call, and the test fails if it does not come.
    QCOMPARE(DecodeStoredSecret("{BF}ABC"), QString());
}

QTEST_GUILESS_MAIN(tst_PasswordCipher)
#include "tst_passwordcipher.moc"
