/*
 * Holds which kinds of weather the day and night backgrounds may draw, and derives gradient and
 * tile colours from a cover's colours. The two weather lists live in one process-wide static
 * without a lock: initUseWeatherType fills them from a settings row, setUseWeatherType replaces
 * and writes them, and getLightWeather and getNightWeather draw from them at random. Neither list
 * is left empty, which the draw depends on. A completed load replaces whatever is set by then, so
 * it belongs before any change.
 */
#include "store/playback/music_warp_background.h"

#include "quillon/util/async.h"
#include "quillon/util/global_util.h"
#include "quillon/util/json.h"
#include "quillon/util/logger.h"
#include "quillon/util/random.h"
#include "quillon/util/setting_keys/playback.h"
#include "quillon/util/settings_rows.h"

#include <cmath>
#include <random>

namespace {

struct WeatherCode {
    WeatherType_e type;
    int code;
    const char *name;
};

// The settings row holds these codes, so renumbering one changes the meaning of rows already
// written. Some kinds, such as sunny and foggy, have a code but are in neither choice list, and
// are dropped when a list is split into day and night.
constexpr WeatherCode weatherCodes[] = {
    {WeatherType_e::heavySnow, 10, "heavySnow"},   {WeatherType_e::middleSnow, 11, "middleSnow"},
    {WeatherType_e::lightSnow, 12, "lightSnow"},   {WeatherType_e::cloudy, 13, "cloudy"},
    {WeatherType_e::overcast, 14, "overcast"},     {WeatherType_e::sunny, 15, "sunny"},
    {WeatherType_e::heavyRainy, 20, "heavyRainy"}, {WeatherType_e::cloudyNight, 21, "cloudyNight"},
    {WeatherType_e::lightRainy, 22, "lightRainy"}, {WeatherType_e::middleRainy, 23, "middleRainy"},
    {WeatherType_e::thunder, 24, "thunder"},       {WeatherType_e::sunnyNight, 25, "sunnyNight"},
    {WeatherType_e::hazy, 30, "hazy"},             {WeatherType_e::foggy, 31, "foggy"},
    {WeatherType_e::dusty, 32, "dusty"},
};

// The defaults hold one kind each, since pick has no valid index for an empty list.
struct WeatherState {
    QList<WeatherType_e> light{WeatherType_e::heavySnow};
    QList<WeatherType_e> night{WeatherType_e::lightRainy};
    bool loaded = false;
};

WeatherState &state()
{
    static WeatherState s;
    return s;
}

WeatherType_e pick(const QList<WeatherType_e> &list)
{
    return list.at(MyRandom::get().nextInt(int(list.size())));
}

QColor withOpacity(QColor c, double opacity)
{
    c.setAlphaF(float(opacity));
    return c;
}

} // namespace

QString MusicWarpBackgroundType_c::toName(MusicWarpBackgroundType_e type)
{
    switch (type) {
    case MusicWarpBackgroundType_e::None: return QStringLiteral("无");
    case MusicWarpBackgroundType_e::GradientColor: return QStringLiteral("渐变色");
    case MusicWarpBackgroundType_e::WeatherAuto: return QStringLiteral("天气");
    case MusicWarpBackgroundType_e::MaskColorful: return QStringLiteral("模糊");
    }
    return {};
}

QString MusicWarpBackgroundType_c::toDepict(MusicWarpBackgroundType_e type)
{
    switch (type) {
    case MusicWarpBackgroundType_e::None: return QStringLiteral("• 什么都没有！性能负担小");
    case MusicWarpBackgroundType_e::GradientColor: return QStringLiteral("• 渐变色；这对性能负担中等");
    case MusicWarpBackgroundType_e::WeatherAuto:
        return QStringLiteral("• 跟随白昼、夜间主题随机使用多种动态明、暗天气\n• 这对性能负担较大");
    case MusicWarpBackgroundType_e::MaskColorful: return QStringLiteral("• 这对性能负担较大");
    }
    return {};
}

std::optional<MusicWarpBackgroundType_e> MusicWarpBackgroundType_c::toEnum(qint64 code)
{
    // Codes start at 1 and the enumerators at 0: code 1 gives value 0, code 4 gives value 3, and 0
    // or 5 gives none. A further enumerator needs the bound raised.
    if (code < 1 || code > 4)
        return std::nullopt;
    return MusicWarpBackgroundType_e(code - 1);
}

int MusicWarpBackgroundType_c::weatherTypeToInt(WeatherType_e type)
{
    for (const auto &w : weatherCodes)
        if (w.type == type)
            return w.code;
    return -1;
}

std::optional<WeatherType_e> MusicWarpBackgroundType_c::weatherTypeToEnum(qint64 code)
{
    for (const auto &w : weatherCodes)
        if (w.code == code)
            return w.type;
    return std::nullopt;
}

QString MusicWarpBackgroundType_c::weatherTypeName(WeatherType_e type)
{
    for (const auto &w : weatherCodes)
        if (w.type == type)
            return QString::fromLatin1(w.name);
    return {};
}

const QList<WeatherType_e> &MusicWarpBackgroundType_c::dayChoices()
{
    // No kind is in both this list and nightChoices, so splitting a list does not depend on which
    // of them is tested first.
    static const QList<WeatherType_e> list{WeatherType_e::heavySnow, WeatherType_e::middleSnow,
                                           WeatherType_e::lightSnow, WeatherType_e::cloudy, WeatherType_e::overcast};
    return list;
}

const QList<WeatherType_e> &MusicWarpBackgroundType_c::nightChoices()
{
    static const QList<WeatherType_e> list{WeatherType_e::heavyRainy, WeatherType_e::cloudyNight,
                                           WeatherType_e::lightRainy, WeatherType_e::middleRainy};
    return list;
}

QList<WeatherType_e> MusicWarpBackgroundType_c::lightWeather()
{
    return state().light;
}

QList<WeatherType_e> MusicWarpBackgroundType_c::nightWeather()
{
    return state().night;
}

QString MusicWarpBackgroundType_c::weatherCodesText(const QList<WeatherType_e> &list)
{
    // heavySnow and lightRainy give "[10,22]", a JSON array of integers, the form
    // initUseWeatherType accepts.
    QStringList codes;
    for (WeatherType_e t : list)
        codes << QString::number(weatherTypeToInt(t));
    return QLatin1Char('[') + codes.join(QLatin1Char(',')) + QLatin1Char(']');
}

bool MusicWarpBackgroundType_c::setUseWeatherType(const QList<WeatherType_e> &list)
{
    QList<WeatherType_e> day, night;
    for (WeatherType_e t : list) {
        if (dayChoices().contains(t))
            day << t;
        else if (nightChoices().contains(t))
            night << t;
    }
    // Checked before the state is touched, so a refused list leaves the old ones in place. A kind
    // listed twice stays in twice and takes two places in the draw.
    if (day.isEmpty() || night.isEmpty())
        return false;
    state().light = day;
    state().night = night;
    // The row gets the list as passed: heavySnow, sunny and lightRainy write "[10,15,22]", and
    // reading drops 15 again. Without a port the choice lasts as long as the process. The write is
    // not awaited, so true says just that the lists were taken.
    if (auto *rows = ISettingsRowsPort::get())
        detach(rows->setRow(WvnSettingKey::UseWeatherType, weatherCodesText(list)),
               "MusicWarpBackgroundType_c.setUseWeatherType");
    return true;
}

QCoro::Task<> MusicWarpBackgroundType_c::initUseWeatherType()
{
    if (state().loaded)
        co_return;
    // Set before the await, so a second call during the read returns at once, perhaps while the
    // defaults still stand. A read that finds nothing usable is not repeated.
    state().loaded = true;
    auto *rows = ISettingsRowsPort::get();
    if (!rows)
        co_return;
    auto reading = rows->getRow(WvnSettingKey::UseWeatherType);
    const std::optional<QString> text = co_await reading;
    if (!text)
        co_return;
    const std::optional<Json> parsed = JsonHelper::tryParse(*text);
    if (!parsed || !parsed->is_array())
        co_return;
    QList<WeatherType_e> types;
    for (const Json &v : *parsed) {
        if (!v.is_number_integer())
            co_return; // not a list of integers: ignored whole
        // An unknown integer is skipped by itself: [10,99,22] still loads 10 and 22, while
        // [10,"x",22] is ignored whole.
        if (const auto t = weatherTypeToEnum(v.get<qint64>()))
            types << *t;
    }
    // a stored list without a day or a night type leaves the defaults
    QList<WeatherType_e> day, night;
    for (WeatherType_e t : types) {
        if (dayChoices().contains(t))
            day << t;
        else if (nightChoices().contains(t))
            night << t;
    }
    if (day.isEmpty() || night.isEmpty())
        co_return;
    state().light = day;
    state().night = night;
}

WeatherType_e MusicWarpBackgroundType_c::getLightWeather()
{
    return pick(state().light);
}

WeatherType_e MusicWarpBackgroundType_c::getNightWeather()
{
    return pick(state().night);
}

void MusicWarpBackgroundType_c::resetForTests()
{
    // This lowers loaded too, so the next initUseWeatherType reads the row again.
    state() = WeatherState();
}

QList<WvnGradientStop_c> MusicWarpBackgroundType_c::gradientColors(const WvnCoverColors_c &p, bool isDay)
{
    // Two stops are added in any case, and a third when the cover has a main colour by day or a
    // dark vibrant one by night, so callers must take either count.
    QList<WvnGradientStop_c> stops;
    if (isDay) {
        stops << WvnGradientStop_c{withOpacity(MyGlobalUtil_c::nearSetColor(p.main, QColor::fromRgba(0xFFC8EBFA), 20), 0.25)};
        stops << WvnGradientStop_c{
            withOpacity(MyGlobalUtil_c::nearSetColor(p.lightVibrant, QColor::fromRgba(0xFFF7F8FC), 10), 0.25)};
        if (p.main)
            stops << WvnGradientStop_c{withOpacity(*p.main, 0.25)};
    } else {
        stops << WvnGradientStop_c{
            withOpacity(MyGlobalUtil_c::nearSetColor(p.darkVibrant, QColor::fromRgba(0xFF323C46), 10), 0.25)};
        const QColor mutedRef = QColor::fromRgba(0xFF2F363E);
        stops << WvnGradientStop_c{
            withOpacity(MyGlobalUtil_c::nearSetColor(p.darkMuted ? p.darkMuted : mutedRef, mutedRef, 20), 0.25)};
        if (p.darkVibrant)
            stops << WvnGradientStop_c{withOpacity(*p.darkVibrant, 1.0 / 6.0)};
    }
    return stops;
}

std::optional<QColor> MusicWarpBackgroundType_c::maskTileColor(qint64 index, const WvnCoverColors_c &p)
{
    // seeded by the tile alone: every rebuild gives the same pattern
    std::mt19937_64 gen(quint64(index) * 777u);
    // The C++ standard fixes the generator's sequence but not how the distribution maps it, so the
    // pattern can differ between standard libraries. When the picked colour is absent, no other is
    // tried.
    std::uniform_int_distribution<int> pickOne(0, 4);
    switch (pickOne(gen)) {
    case 0: return p.darkVibrant;
    case 1: return p.darkMuted;
    case 2: return p.main;
    case 3: return p.lightMuted;
    default: return p.lightVibrant;
    }
}

// One tile for each started 400 units: 400 gives 1, 401 gives 2 and 1000 gives 3. A width of zero
// or less still gives 1, so the result can be used as a divisor.
int MusicWarpBackgroundType_c::maskTilesAcross(double widthUnits)
{
    if (widthUnits <= 0)
        return 1;
    return qMax(1, int(std::ceil(widthUnits / 400.0)));
}
