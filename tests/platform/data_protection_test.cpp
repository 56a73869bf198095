// test-label: records
#include "support/test_support.h"

#include "platform/data_protection.h"

#include <QFile>

class DataProtectionTest : public QObject {
    Q_OBJECT
private slots:
    void roundTripAndTamper();
    void legacyPlainIsReadAsIs();
    void keyFileIsPrivate();
};

void DataProtectionTest::roundTripAndTamper()
{
    for (const QString &plain : {QString(), QStringLiteral("secret 密码 \"x\""), QString(5000, u'k')}) {
        const QString p = DataProtection::protect(plain).value();
        QVERIFY(DataProtection::isProtected(p));
        QVERIFY(plain.isEmpty() || !p.contains(plain));
        QCOMPARE(DataProtection::unprotect(p).value(), plain);
        QVERIFY(DataProtection::protect(plain).value() != p); // a fresh nonce each time
        // flip one bit of the sealed bytes (tag or cipher text)
        QByteArray raw = QByteArray::fromBase64(p.mid(DataProtection::marker.size()).toLatin1());
        raw[raw.size() - 1] = char(raw[raw.size() - 1] ^ 0x01);
        QVERIFY(!DataProtection::unprotect(DataProtection::marker + QString::fromLatin1(raw.toBase64())));
    }
}

void DataProtectionTest::legacyPlainIsReadAsIs()
{
    QCOMPARE(DataProtection::readStored(QStringLiteral("{\"passwd\":\"x\"}")).value(), QStringLiteral("{\"passwd\":\"x\"}"));
    QVERIFY(!DataProtection::unprotect(QStringLiteral("plain")));
}

void DataProtectionTest::keyFileIsPrivate()
{
    DataProtection::protect(QStringLiteral("x"));
    QFile f(DataProtection::keyFile());
    QVERIFY(f.exists());
    QCOMPARE(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther), QFileDevice::Permissions());
    QCOMPARE(f.size(), 32);
}

WVN_TEST_MAIN(DataProtectionTest)
#include "data_protection_test.moc"
