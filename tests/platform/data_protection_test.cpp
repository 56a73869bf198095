// test-label: records
#include "quillon/util/logger.h"
#include "support/test_support.h"

#include "platform/data_protection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Checks DataProtection, which seals strings with a key kept in a file and marks the result with a
// prefix. Sealed text must open again, altered text must be refused, and a key file that cannot be
// used must be reported and left untouched. The class holds state between calls, so tests that
// need the key read from disk again call resetForTests first. The key file is shared by the tests,
// and protect creates it when there is none.
class DataProtectionTest : public QObject {
    Q_OBJECT
private slots:
    void roundTripAndTamper();
    void legacyPlainIsReadAsIs();
    void keyFileIsPrivate();
    void keyOutlivesARestart();
    void unusableKeyIsKept_data();
    void unusableKeyIsKept();
};

void DataProtectionTest::roundTripAndTamper()
{
    for (const QString &plain : {QString(), QStringLiteral("secret 密码 \"x\""), QString(5000, u'k')}) {
        const QString p = DataProtection::protect(plain).value();
        QVERIFY(DataProtection::isProtected(p));
        // Every string contains the empty one, so the empty plain text is let off this check.
        QVERIFY(plain.isEmpty() || !p.contains(plain));
        QCOMPARE(DataProtection::unprotect(p).value(), plain);
        QVERIFY(DataProtection::protect(plain).value() != p); // a fresh nonce each time
        // flip one bit of the sealed bytes (tag or cipher text)
        QByteArray raw = QByteArray::fromBase64(p.mid(DataProtection::marker.size()).toLatin1());
        // Changing only the lowest bit of the last byte keeps the length and the encoding valid,
        // so the refusal must come from checking the content.
        raw[raw.size() - 1] = char(raw[raw.size() - 1] ^ 0x01);
        QVERIFY(!DataProtection::unprotect(DataProtection::marker + QString::fromLatin1(raw.toBase64())));
    }
}

void DataProtectionTest::legacyPlainIsReadAsIs()
{
    // Text without the marker passes through readStored unchanged, while unprotect refuses it.
    QCOMPARE(DataProtection::readStored(QStringLiteral("{\"passwd\":\"x\"}")).value(), QStringLiteral("{\"passwd\":\"x\"}"));
    QVERIFY(!DataProtection::unprotect(QStringLiteral("plain")));
}

void DataProtectionTest::keyFileIsPrivate()
{
    // Called for its side effect: it makes the key file if no earlier test has.
    DataProtection::protect(QStringLiteral("x"));
    QFile f(DataProtection::keyFile());
    QVERIFY(f.exists());
    QCOMPARE(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther), QFileDevice::Permissions());
    QCOMPARE(f.size(), 32);
}

void DataProtectionTest::keyOutlivesARestart()
{
    const QString sealed = DataProtection::protect(QStringLiteral("token")).value();
    QFile f(DataProtection::keyFile());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray key = f.readAll();
    DataProtection::resetForTests(); // as a new process
    QCOMPARE(DataProtection::unprotect(sealed).value(), QStringLiteral("token"));
    f.seek(0);
    QCOMPARE(f.readAll(), key);
}

void DataProtectionTest::unusableKeyIsKept_data()
{
    QTest::addColumn<QByteArray>("content"); // what the key file holds
    QTest::addColumn<bool>("folder"); // a folder where the key file belongs: it cannot be read
    QTest::newRow("empty") << QByteArray() << false;
    // 31 and 33 lie one byte either side of the 32 a key must have, so neither padding nor cutting
    // to size is accepted.
    QTest::newRow("31 bytes") << QByteArray(31, 'k') << false;
    QTest::newRow("33 bytes") << QByteArray(33, 'k') << false;
    QTest::newRow("cannot be read") << QByteArray() << true;
}

void DataProtectionTest::unusableKeyIsKept()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, folder);
    // Makes sure there is a key file to remove, and gives a text that was sealed while the key was
    // good.
    const QString sealed = DataProtection::protect(QStringLiteral("secret")).value();
    const QString path = DataProtection::keyFile();
    QVERIFY(QFile::remove(path));
    if (folder) {
        QVERIFY(QDir().mkpath(path + QStringLiteral("/x")));
    } else {
        // The file closes at the end of this branch, which writes the content out before the key
        // is read again.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Drops the state in memory, so the calls below have to face the file.
    DataProtection::resetForTests();
    {
        LogCapture logs;
        QVERIFY(!DataProtection::protect(QStringLiteral("new")));
        QVERIFY(!DataProtection::readStored(sealed));
        QVERIFY(!DataProtection::unprotect(sealed));
        // Three refused calls, yet one log entry for them all.
        QCOMPARE(logs.count(MyLogLevel::SEVERE, QStringLiteral("Data protection key unusable")), 1);
    }
    // the file stays as it was, for the user to mend
    if (folder) {
        QVERIFY(QFileInfo(path + QStringLiteral("/x")).isDir());
        QVERIFY(QDir(path).removeRecursively());
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
        f.close();
        QVERIFY(QFile::remove(path));
    }
    // once it is gone, a new key is made
    DataProtection::resetForTests();
    QCOMPARE(DataProtection::unprotect(DataProtection::protect(QStringLiteral("again")).value()).value(),
             QStringLiteral("again"));
    QCOMPARE(QFileInfo(path).size(), 32);
}

WVN_TEST_MAIN(DataProtectionTest)
#include "data_protection_test.moc"
