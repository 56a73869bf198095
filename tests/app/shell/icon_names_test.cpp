// test-label: shell
// Every icon and picture that the views ask for by name has its file in the asset
// bundle: the names written in the sources (C++ and QML under src/) and those of the
// tables that build menus and tiles.
#include "app/settings/setting_pages.h"
#include "app/shell/home_pages.h"
#include "app/shell/route_table.h"
#include "quillon/util/assets.h"
#include "support/test_support.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace {

enum class Kind { Icon, Picture };

QString assetOf(Kind kind, const QString &name)
{
    return (kind == Kind::Icon ? QStringLiteral("assets/svg/") : QStringLiteral("assets/svg/img/")) + name
        + QStringLiteral(".svg");
}

// The ways the sources name an icon (tinted, "assets/svg/") or a picture ("assets/svg/img/").
const QList<std::pair<Kind, QRegularExpression>> &namings()
{
    static const QList<std::pair<Kind, QRegularExpression>> list{
        {Kind::Icon, QRegularExpression(QStringLiteral("(?:svgName|leaderSvgName|\\bicon)\\s*:\\s*\"(\\w+)\""))},
        {Kind::Icon, QRegularExpression(QStringLiteral("(?:\\.icon|leaderSvgName)\\s*=\\s*QStringLiteral\\(\"(\\w+)\"\\)"))},
        {Kind::Icon, QRegularExpression(QStringLiteral("set\\(\"icon\",\\s*QStringLiteral\\(\"(\\w+)\"\\)\\)"))},
        {Kind::Icon, QRegularExpression(QStringLiteral("MySvg\\s*\\{[^}]*?\\bname:\\s*\"(\\w+)\""))},
        // helpers that build a menu row or a task from a title (or list) and an icon
        {Kind::Icon, QRegularExpression(QStringLiteral("(?:menuRow|biliAddTickedEntry)\\([^,()]*(?:\\([^()]*\\))?,\\s*QStringLiteral\\(\"(\\w+)\"\\)"))},
        {Kind::Icon, QRegularExpression(QStringLiteral("insertTask\\(QStringLiteral\\(\"(\\w+)\"\\)"))},
        // a sheet's rows (an icon, then the title) and a settings row (title, icon, action)
        {Kind::Icon, QRegularExpression(QStringLiteral("\\brow\\(\"(\\w+)\","))},
        {Kind::Icon, QRegularExpression(QStringLiteral("arrowRow\\(\"[^\"]*\",\\s*\"(\\w+)\""))},
        {Kind::Picture, QRegularExpression(QStringLiteral("(?:svgImg|leaderSvgImg|\\bpicture)\\s*:\\s*\"(\\w+)\""))},
        {Kind::Picture, QRegularExpression(QStringLiteral("(?:\\.picture|leaderSvgImg)\\s*=\\s*QStringLiteral\\(\"(\\w+)\"\\)"))},
        // the lyric menu's rows: a picture, then the title
        {Kind::Picture, QRegularExpression(QStringLiteral("\\brow\\(QStringLiteral\\(\"(\\w+)\"\\),\\s*QStringLiteral\\(\"[^\"]*\\p{Han}"))},
        {Kind::Picture, QRegularExpression(QStringLiteral("set\\(\"picture\",\\s*QStringLiteral\\(\"(\\w+)\"\\)\\)"))},
    };
    return list;
}

} // namespace

class IconNamesTest : public QObject {
    Q_OBJECT
private slots:
    void everyNamedIconHasItsFile();
    void menuAndTilePicturesHaveTheirFiles();
};

void IconNamesTest::everyNamedIconHasItsFile()
{
    const QString src = qEnvironmentVariable("WVN_SOURCE_DIR") + QStringLiteral("/src");
    QVERIFY2(QFileInfo(src + QStringLiteral("/main.cpp")).isFile(), "WVN_SOURCE_DIR names the repository");
    QStringList missing;
    int found = 0;
    QDirIterator it(src, {"*.cpp", "*.h", "*.qml"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        for (const auto &[kind, naming] : namings())
            for (auto m = naming.globalMatch(text); m.hasNext();) {
                const QString name = m.next().captured(1);
                ++found;
                if (!MyAssets::exists(assetOf(kind, name)))
                    missing << assetOf(kind, name) + QStringLiteral(" (") + QDir(src).relativeFilePath(path) + u')';
            }
    }
    QVERIFY(found > 100); // the scan saw the views' names
    missing.removeDuplicates();
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
}

void IconNamesTest::menuAndTilePicturesHaveTheirFiles()
{
    WvnRoute_c::initRouteList(); // the tiles are those of built pages
    for (const WvnSettingMenuPage::Entry &e : WvnSettingMenuPage::entries())
        QVERIFY2(MyAssets::exists(assetOf(Kind::Picture, QString::fromLatin1(e.picture))), e.picture);
    WvnPluginSwitches all;
    all.bili = all.musicCloud = all.webdav = all.aliDrive = all.baiduPan = all.screenMask = all.tavrinClock
        = all.audioEffect = all.audioWave = true;
    for (const HomeSrcEntry &e : HomePage::entriesFor(all, WvnRoute_c::to()))
        QVERIFY2(MyAssets::exists(assetOf(Kind::Picture, e.picture)), qPrintable(e.picture));
}

WVN_TEST_MAIN(IconNamesTest)
#include "icon_names_test.moc"
