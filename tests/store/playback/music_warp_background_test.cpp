// test-label: playback
// The now-playing backgrounds: codes, the weather choice, the colours, and the theme
// store's cover palette with its time-out and stale results.
#include "database/db_test_util.h"
#include "quillon/util/logger.h"
#include "quillon/util/random.h"
#include "store/playback/cover_palette.h"
#include "store/playback/music_warp_background.h"
#include "store/shell/theme_store.h"
#include "support/memory_settings_rows.h"
#include "support/test_support.h"

#include <QSignalSpy>

namespace {

using W = WeatherType_e;
using B = MusicWarpBackgroundType_e;

// The stores around the theme store: the kind, the cover, and covers answered by hand.
struct FakeWarp final : IThemeMusicWarpPort {
    B type = B::GradientColor;
    std::optional<MySrcImage_c> cover;
    // Callbacks queue here in the order the store asked for covers. Nothing answers them by
    // itself, so each test decides when a cover arrives, in which order, or whether it comes at
    // all.
    QList<std::function<void(std::optional<QImage>)>> pending;
    B backgroundType() const override { return type; }
    std::optional<MySrcImage_c> coverSrc() const override { return cover; }
    QString playingCoverText() const override { return QStringLiteral("cover-of-song"); }
    // Only the callback is kept and the source is dropped, so the call returns before a result
    // exists, as a slow load would.
    void loadCover(MySrcImage_c, std::function<void(std::optional<QImage>)> done) override { pending << done; }
};

// A picture of one colour has that colour as its dominant one, so the tests can compare the main
// colour exactly.
QImage filled(QRgb colour)
{
    QImage img(32, 32, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// The text serves only as a label here: FakeWarp answers with pictures made in memory, so no such
// file has to exist.
MySrcImage_c coverSrc(const QString &text)
{
    return MySrcImage_c(text, std::make_shared<MySrcInfo_c>(MySrcType_e::Local));
}

} // namespace

class MusicWarpBackgroundTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row. The weather choice is static
    // state, so without the reset one row's choice would leak into the next.
    void init() { MusicWarpBackgroundType_c::resetForTests(); }
    void codes();
    void weatherSplit_data();
    void weatherSplit();
    void storedWeatherChoice();
    void gradientAndTiles();
    void paletteFallbacks();
    void coverPaletteOnWorker();
    void timeoutLeavesColours();
    void stalePaletteDropped();
    void refreshByKind();
};

void MusicWarpBackgroundTest::codes()
{
    QCOMPARE(MusicWarpBackgroundType_c::toEnum(3), std::optional<B>(B::WeatherAuto));
    // Neither 5 nor 0 is a code, and the result is empty rather than some default kind, so the
    // caller picks the fallback.
    QCOMPARE(MusicWarpBackgroundType_c::toEnum(5), std::nullopt);
    QCOMPARE(MusicWarpBackgroundType_c::toEnum(0), std::nullopt);
    QCOMPARE(MusicWarpBackgroundType_c::toCode(B::MaskColorful), 4);
    QCOMPARE(MusicWarpBackgroundType_c::toName(B::GradientColor), QStringLiteral("渐变色"));
    QCOMPARE(MusicWarpBackgroundType_c::toDepict(B::None), QStringLiteral("• 什么都没有！性能负担小"));
    QCOMPARE(MusicWarpBackgroundType_c::weatherTypeToInt(W::sunnyNight), 25);
    QCOMPARE(MusicWarpBackgroundType_c::weatherTypeToInt(W::dusty), 32);
    QCOMPARE(MusicWarpBackgroundType_c::weatherTypeToEnum(13), std::optional<W>(W::cloudy));
    // The weather codes have gaps: 15 and 20 are in use but 16 is not, so a plain range check
    // would not be enough.
    QCOMPARE(MusicWarpBackgroundType_c::weatherTypeToEnum(16), std::nullopt);
    QCOMPARE(MusicWarpBackgroundType_c::weatherTypeName(W::cloudyNight), QStringLiteral("cloudyNight"));
}

void MusicWarpBackgroundTest::weatherSplit_data()
{
    QTest::addColumn<QList<W>>("given");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QList<W>>("day");
    QTest::addColumn<QList<W>>("night");
    QTest::addColumn<QString>("row");
    // Thunder is code 24 and stays in the stored row [10,24,21], yet it appears in neither the day
    // nor the night list.
    QTest::newRow("thunder stored but used by neither")
        << QList<W>{W::heavySnow, W::thunder, W::cloudyNight} << true << QList<W>{W::heavySnow}
        << QList<W>{W::cloudyNight} << "[10,24,21]";
    QTest::newRow("day and night in order") << QList<W>{W::heavySnow, W::cloudy, W::cloudyNight} << true
                                            << QList<W>{W::heavySnow, W::cloudy} << QList<W>{W::cloudyNight}
                                            << "[10,13,21]";
    // A choice needs at least one day type and one night type. Otherwise the setter returns false
    // and both lists keep their defaults, heavySnow and lightRainy.
    QTest::newRow("only day types: refused") << QList<W>{W::heavySnow, W::cloudy} << false
                                             << QList<W>{W::heavySnow} << QList<W>{W::lightRainy} << "";
    QTest::newRow("nothing: refused") << QList<W>{} << false << QList<W>{W::heavySnow} << QList<W>{W::lightRainy}
                                      << "";
}

void MusicWarpBackgroundTest::weatherSplit()
{
    QFETCH(QList<W>, given);
    QFETCH(bool, accepted);
    QFETCH(QList<W>, day);
    QFETCH(QList<W>, night);
    QFETCH(QString, row);
    MemorySettingsRows rows;
    QCOMPARE(MusicWarpBackgroundType_c::setUseWeatherType(given), accepted);
    // Gives queued work a turn before the stored row is read below.
    QCoreApplication::processEvents();
    QCOMPARE(MusicWarpBackgroundType_c::lightWeather(), day);
    QCOMPARE(MusicWarpBackgroundType_c::nightWeather(), night);
    QCOMPARE(rows.rows.value(1210025), row);
    // The seed makes the draws repeatable. The checks only ask that each pick belongs to its list,
    // so they do not depend on this particular seed.
    MyRandom::get().seed(7);
    for (int i = 0; i < 20; ++i) {
        QVERIFY(day.contains(MusicWarpBackgroundType_c::getLightWeather()));
        QVERIFY(night.contains(MusicWarpBackgroundType_c::getNightWeather()));
    }
}

void MusicWarpBackgroundTest::storedWeatherChoice()
{
    MemorySettingsRows rows;
    // 99 is no weather code and is skipped without spoiling the rest: 11 and 12 become the day
    // list in stored order, and 23 the night list.
    rows.rows.insert(1210025, QStringLiteral("[99,11,23,12]"));
    wait(MusicWarpBackgroundType_c::initUseWeatherType());
    QCOMPARE(MusicWarpBackgroundType_c::lightWeather(), (QList<W>{W::middleSnow, W::lightSnow}));
    QCOMPARE(MusicWarpBackgroundType_c::nightWeather(), QList<W>{W::middleRainy});
    // read once per run
    rows.rows.insert(1210025, QStringLiteral("[10,20]"));
    wait(MusicWarpBackgroundType_c::initUseWeatherType());
    // A second read would have lost middleRainy, because its code 23 is not in the new row.
    QCOMPARE(MusicWarpBackgroundType_c::nightWeather(), QList<W>{W::middleRainy});

    // In the last row 11 is a valid day code, but with no night code beside it the whole choice
    // falls back: the day list is heavySnow, not middleSnow.
    for (const QString bad : {QStringLiteral("[10,\"x\",20]"), QStringLiteral("{}"), QStringLiteral("[11]")}) {
        // Needed in every round: the row is read only once until a reset, so a later bad row would
        // otherwise never be looked at.
        MusicWarpBackgroundType_c::resetForTests();
        rows.rows.insert(1210025, bad);
        wait(MusicWarpBackgroundType_c::initUseWeatherType());
        QCOMPARE(MusicWarpBackgroundType_c::lightWeather(), QList<W>{W::heavySnow});
        QCOMPARE(MusicWarpBackgroundType_c::nightWeather(), QList<W>{W::lightRainy});
    }
}

void MusicWarpBackgroundTest::gradientAndTiles()
{
    WvnCoverColors_c none;
    // The flag selects day (true) or night (false). Without cover colours only the two base stops
    // remain.
    const auto day = MusicWarpBackgroundType_c::gradientColors(none, true);
    QCOMPARE(day.size(), 2);
    // rgb() leaves the transparency out, so alpha is checked apart, with a tolerance for rounding.
    QCOMPARE(day[0].color.rgb(), QColor::fromRgba(0xFFC8EBFA).rgb());
    QVERIFY(qAbs(day[0].color.alphaF() - 0.25f) < 0.01f);
    const auto night = MusicWarpBackgroundType_c::gradientColors(none, false);
    QCOMPARE(night.size(), 2);
    QCOMPARE(night[1].color.rgb(), QColor::fromRgba(0xFF2F363E).rgb());

    WvnCoverColors_c p;
    p.main = QColor(255, 0, 0);
    p.darkVibrant = QColor(0, 0, 0);
    const auto dayP = MusicWarpBackgroundType_c::gradientColors(p, true);
    QCOMPARE(dayP.size(), 3);
    // C8EBFA is 200, 235, 250. Each channel moves at most 20 towards the red main colour, so red
    // rises to 220 while green and blue fall to 215 and 230.
    QCOMPARE(dayP[0].color.rgb(), QColor(220, 215, 230).rgb()); // each channel within 20 of C8EBFA
    QCOMPARE(dayP[2].color.rgb(), QColor(255, 0, 0).rgb());
    const auto nightP = MusicWarpBackgroundType_c::gradientColors(p, false);
    QCOMPARE(nightP.size(), 3);
    // At night the pull is towards the black darkVibrant and stops at 10 per channel: 50, 60, 70
    // become 40, 50, 60.
    QCOMPARE(nightP[0].color.rgb(), QColor(0x32 - 10, 0x3C - 10, 0x46 - 10).rgb());
    QVERIFY(qAbs(nightP[2].color.alphaF() - 1.0f / 6) < 0.01f);

    // the tiles: the same pattern each time, absent colours transparent
    WvnCoverColors_c full{QColor(1, 0, 0), QColor(2, 0, 0), QColor(3, 0, 0), QColor(4, 0, 0), QColor(5, 0, 0)};
    QSet<int> seen;
    for (int i = 0; i < 200; ++i) {
        const auto a = MusicWarpBackgroundType_c::maskTileColor(i, full);
        QVERIFY(a);
        QCOMPARE(a, MusicWarpBackgroundType_c::maskTileColor(i, full));
        seen << a->red();
    }
    // The five colours differ only in their red value, 1 to 5, so five distinct reds prove that
    // each colour gets used.
    QCOMPARE(seen.size(), 5);
    WvnCoverColors_c onlyMain;
    onlyMain.main = QColor(3, 0, 0);
    int present = 0;
    for (int i = 0; i < 200; ++i)
        if (const auto c = MusicWarpBackgroundType_c::maskTileColor(i, onlyMain)) {
            QCOMPARE(*c, QColor(3, 0, 0));
            ++present;
        }
    // A tile whose pick falls on an absent colour stays empty instead of moving on to a present
    // one, so some tiles, but not all 200, are coloured.
    QVERIFY(present > 0 && present < 200);
    QCOMPARE(MusicWarpBackgroundType_c::maskTilesAcross(1000), 3);
    QCOMPARE(MusicWarpBackgroundType_c::maskTilesAcross(400), 1);
}

void MusicWarpBackgroundTest::paletteFallbacks()
{
    const WvnCoverColors_c c = WvnPalette_c::coverColors(WvnPalette_c());
    // With no dominant colour at all, the main colour falls back to 7CC4E5, and the vibrant ones
    // are derived from it by taking 30 off each channel: 124, 196, 229 become 94, 166, 199.
    QCOMPARE(c.main->rgb(), QColor::fromRgba(0xFF7CC4E5).rgb());
    const QColor shifted(0x7C - 30, 0xC4 - 30, 0xE5 - 30);
    QCOMPARE(c.lightVibrant->rgb(), shifted.rgb());
    QCOMPARE(c.darkVibrant->rgb(), shifted.rgb());
    QCOMPARE(c.lightMuted->rgb(), QColor(237, 240, 249).rgb()); // near-white from the light vibrant one
    // darkMuted gets no fallback, so users of these colours must check it before reading it.
    QVERIFY(!c.darkMuted);

    WvnPalette_c dark;
    dark.dominant = QColor(10, 20, 20);
    // 10 - 30 and 20 - 30 would both be negative.
    QCOMPARE(WvnPalette_c::coverColors(dark).darkVibrant->rgb(), QColor(0, 0, 0).rgb()); // floored at 0

    // a picture's palette: its dominant colour, its swatches by lightness
    QImage img(40, 40, QImage::Format_RGBA8888);
    img.fill(QColor(230, 40, 40));
    // The top 10 of 40 rows turn dark blue. Red keeps 1200 of 1600 pixels and stays dominant,
    // while blue is there to be found as the dark vibrant swatch.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x)
            img.setPixelColor(x, y, QColor(20, 20, 90));
    // At 4 bytes a pixel a row takes 160 bytes and needs no padding, so the copy is exactly the
    // 6400 bytes that 40 by 40 calls for.
    QByteArray bytes(reinterpret_cast<const char *>(img.constBits()), img.sizeInBytes());
    const auto p = WvnPalette_c::fromRgba(bytes, 40, 40);
    QVERIFY(p);
    QCOMPARE(p->dominant->rgb(), QColor(230, 40, 40).rgb());
    QVERIFY(p->darkVibrant);
    QCOMPARE(p->darkVibrant->rgb(), QColor(20, 20, 90).rgb());
    // No pixels give no palette; the fallback colours come from coverColors, not from here.
    QVERIFY(!WvnPalette_c::fromRgba(QByteArray(), 0, 0));
}

void MusicWarpBackgroundTest::coverPaletteOnWorker()
{
    FakeWarp warp;
    warp.cover = coverSrc(QStringLiteral("/covers/a.jpg"));
    ThemeStore store(false);
    // The store holds a plain pointer, so the fake is declared first and outlives it.
    store.musicWarp = &warp;
    QSignalSpy colours(&store, &ThemeStore::coverColorsChanged);
    auto task = store.getIconColor();
    // The cover is requested before getIconColor returns, without the event loop having to run.
    QCOMPARE(warp.pending.size(), 1);
    warp.pending.takeFirst()(filled(qRgb(200, 30, 30)));
    wait(std::move(task));
    QCOMPARE(colours.size(), 1);
    QCOMPARE(store.coverColors.main->rgb(), qRgb(200, 30, 30));

    // an unreadable cover or none changes nothing
    auto unreadable = store.getIconColor();
    warp.pending.takeFirst()(std::nullopt);
    wait(std::move(unreadable));
    warp.cover.reset();
    // Without a cover the task still finishes, and no load is requested.
    wait(store.getIconColor());
    QCOMPARE(colours.size(), 1);
    QVERIFY(warp.pending.isEmpty());
}

void MusicWarpBackgroundTest::timeoutLeavesColours()
{
    ManualClock clock;
    // From here time moves only through advance(), so the time-out can be hit to the millisecond
    // without real waiting.
    Clock::install(&clock);
    LogCapture logs;
    FakeWarp warp;
    warp.type = B::MaskColorful;
    warp.cover = coverSrc(QStringLiteral("/covers/slow.jpg"));
    ThemeStore store(false);
    store.musicWarp = &warp;
    QSignalSpy colours(&store, &ThemeStore::coverColorsChanged);
    auto refresh = store.flushMusicWarpBackground();
    // One millisecond short of the limit the refresh is still open; reaching the limit exactly
    // ends it.
    clock.advance(ThemeStore::coverLoadTimeoutMs - 1);
    QVERIFY(!refresh.isReady());
    clock.advance(1);
    wait(std::move(refresh));
    QCOMPARE(logs.count(MyLogLevel::SEVERE, QStringLiteral("图片颜色分析-图片加载超时")), 1);
    QVERIFY(logs.containsText(QStringLiteral("cover-of-song")));
    // MaskColorful normally sets a mask after the colours, so a time-out has to skip both.
    QVERIFY(!store.hasMaskStyle());
    // the picture that comes late is ignored
    warp.pending.takeFirst()(filled(qRgb(1, 2, 3)));
    // Lets a wrongly accepted late result come through before the signals are counted.
    QCoreApplication::processEvents();
    QCOMPARE(colours.size(), 0);
    QCOMPARE(logs.count(MyLogLevel::SEVERE, QStringLiteral("图片颜色分析-图片加载超时")), 1);

    // in time: the colours and then the mask
    auto again = store.flushMusicWarpBackground();
    // Must stay below coverLoadTimeoutMs, or this load would time out as well.
    clock.advance(1000);
    warp.pending.takeFirst()(filled(qRgb(40, 40, 200)));
    wait(std::move(again));
    QCOMPARE(colours.size(), 1);
    QVERIFY(store.hasMaskStyle());
    QCOMPARE(store.musicWarpMaskStyle->buttonBar.alpha(), 128);
    clock.advance(ThemeStore::coverLoadTimeoutMs);
    // The count is still the 1 from the first load: a load answered in time must not report a
    // time-out later.
    QCOMPARE(logs.count(MyLogLevel::SEVERE, QStringLiteral("图片颜色分析-图片加载超时")), 1);
    // The clock is a local, so it is uninstalled before it goes out of scope.
    Clock::install(nullptr);
}

void MusicWarpBackgroundTest::stalePaletteDropped()
{
    FakeWarp warp;
    warp.cover = coverSrc(QStringLiteral("/covers/old.jpg"));
    ThemeStore store(false);
    store.musicWarp = &warp;
    auto old = store.getIconColor();
    warp.cover = coverSrc(QStringLiteral("/covers/new.jpg"));
    auto current = store.getIconColor();
    QCOMPARE(warp.pending.size(), 2);
    // Answered by index, not with takeFirst, so that the newer request finishes before the older
    // one.
    warp.pending[1](filled(qRgb(0, 200, 0)));
    wait(std::move(current));
    warp.pending[0](filled(qRgb(200, 0, 0))); // the old cover arrives last
    wait(std::move(old));
    QCOMPARE(store.coverColors.main->rgb(), qRgb(0, 200, 0));
}

void MusicWarpBackgroundTest::refreshByKind()
{
    FakeWarp warp;
    warp.cover = coverSrc(QStringLiteral("/covers/a.jpg"));
    ThemeStore store(false);
    store.musicWarp = &warp;
    // None: only the mask goes
    store.musicWarpMaskStyle = MusicWarpMaskStyle_c();
    warp.type = B::None;
    wait(store.flushMusicWarpBackground());
    QVERIFY(!store.hasMaskStyle());
    QVERIFY(warp.pending.isEmpty());
    QVERIFY(!store.weatherType);
    // WeatherAuto under a night theme (the store starts without a theme): a night weather
    MusicWarpBackgroundType_c::setUseWeatherType({W::cloudy, W::heavyRainy, W::middleRainy});
    warp.type = B::WeatherAuto;
    QSignalSpy weather(&store, &ThemeStore::weatherTypeChanged);
    for (int i = 0; i < 10; ++i) {
        wait(store.flushMusicWarpBackground());
        // The pick is random between the two night types, so only membership can be checked.
        QVERIFY(MusicWarpBackgroundType_c::nightWeather().contains(*store.weatherType));
    }
    // The signal comes once per refresh, not once per change: the same weather may be drawn twice
    // running and still counts.
    QCOMPARE(weather.size(), 10);
    // Changing the theme picks a weather again without a separate refresh. Cloudy is the only day
    // type chosen, so the result is certain.
    wait(store.setIndex(MyThemeIndex_e::tavrinLight, false));
    QCOMPARE(*store.weatherType, W::cloudy);
    // GradientColor asks for the cover
    warp.type = B::GradientColor;
    wait(store.flushMusicWarpBackground());
    // The refresh has finished although its cover is still unanswered: this kind does not wait for
    // the analysis, whereas MaskColorful does.
    QCOMPARE(warp.pending.size(), 1);
    auto settle = store.getIconColor(); // the newest analysis; the one before it is dropped
    // The first callback belongs to the refresh above, the second to the newest analysis, whose
    // colours must win.
    warp.pending.takeFirst()(std::nullopt);
    warp.pending.takeFirst()(filled(qRgb(9, 9, 9)));
    wait(std::move(settle));
    QCOMPARE(store.coverColors.main->rgb(), qRgb(9, 9, 9));
}

WVN_TEST_MAIN(MusicWarpBackgroundTest)
#include "music_warp_background_test.moc"
