// test-label: user
#include "support/test_support.h"

#include "quillon/util/assets.h"
#include "store/user/user_icon.h"
#include "store/user/user_store.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

// Checks how a user's picture is chosen and shown. The first test follows a plain source through
// source() to a typed image and on to imageUrl(), and also covers the animation tag and the cache
// limit. The second creates the real QML item with a fresh UserStore and inspects the picture
// items inside it.
class UserIconTest : public QObject {
    Q_OBJECT
private slots:
    void sourceAndTag();
    void avatarLoadsOffTheUiThread();
};

void UserIconTest::sourceAndTag()
{
    // no avatar: the built-in picture, which the bundle holds
    const MySrcImage_c none = MyUserIcon_c::source(MySrcPlain_c());
    QCOMPARE(none.info->type, MySrcType_e::Asset);
    QCOMPARE(none.src, QStringLiteral("images/gravatar.png"));
    QVERIFY(MyAssets::exists(QStringLiteral("assets/images/gravatar.png")));
    QCOMPARE(MyUserIcon_c::imageUrl(none), QUrl(QStringLiteral("qrc:/assets/images/gravatar.png")));

    // a bare text is a network address
    const MySrcImage_c bare = MyUserIcon_c::source(MySrcPlain_c::fromString(QStringLiteral("https://img.test/u.png")));
    QCOMPARE(bare.info->type, MySrcType_e::UrlLink);
    QCOMPARE(MyUserIcon_c::imageUrl(bare), QUrl(QStringLiteral("https://img.test/u.png")));
    // A bare text that is no complete address gives an empty URL instead of a relative one.
    QCOMPARE(MyUserIcon_c::imageUrl(MyUserIcon_c::source(MySrcPlain_c::fromString(QStringLiteral("file.png")))), QUrl());

    // Without a name there is no tag. Otherwise the tag joins a prefix, the name and the source
    // text.
    QCOMPARE(MyUserIcon_c::buildAnimationTag(std::nullopt, bare), std::nullopt);
    QCOMPARE(MyUserIcon_c::buildAnimationTag(QStringLiteral("MainUser_icon"), bare),
             QStringLiteral("user_icon_MainUser_icon") + bare.toString());

    // 30 is the last value that keeps the cache, and 31 is the first that clears it.
    QVERIFY(!MyUserIcon_c::clearMemoryCacheWhenDispose(30));
    QVERIFY(MyUserIcon_c::clearMemoryCacheWhenDispose(31));
}

void UserIconTest::avatarLoadsOffTheUiThread()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import Wavenest.Shell\nUserIcon { width: 40; height: 40 }", QUrl());
    UserStore store;
    // The store is passed as an initial property, so it is set before the item is completed. icon
    // is declared after store and therefore destroyed before it.
    std::unique_ptr<QObject> icon(component.createWithInitialProperties({{"userStore", QVariant::fromValue<QObject *>(&store)}}));
    QVERIFY2(icon, qPrintable(component.errorString()));
    // the pictures (the round mask beside them is no picture)
    QList<QQuickItem *> images;
    for (QQuickItem *child : icon->findChildren<QQuickItem *>())
        if (child->property("asynchronous").isValid())
            images << child;
    // Without this count the loop below would also pass on an empty list.
    QCOMPARE(images.size(), 2);
    for (QQuickItem *image : images)
        QVERIFY(image->property("asynchronous").toBool());
    QCOMPARE(icon->property("source").toUrl(), QUrl(QStringLiteral("qrc:/assets/images/gravatar.png")));
}

WVN_TEST_MAIN(UserIconTest)
#include "user_icon_test.moc"
