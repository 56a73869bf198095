/*
 * Reads typed values out of the JSON data of triggers and works and builds the Chinese names and
 * descriptions for them. The ScriptData readers give no value when the data is not an object, the
 * key is missing or the kind is wrong. The text functions then use a placeholder or a bare label,
 * so a half-configured task can still be named. Two further functions list which triggers and
 * works a song or a playlist may use.
 */
#include "entity/script_texts.h"

#include "quillon/util/parse.h"

#include <algorithm>
#include <cmath>

namespace ScriptData {

std::optional<qint64> integral(const Json &data, const char *key)
{
    if (!data.is_object())
        return std::nullopt;
    const auto it = data.find(key);
    if (it == data.end())
        return std::nullopt;
    if (it->is_number_integer())
        return it->get<qint64>();
    if (it->is_number_float()) {
        const double d = it->get<double>();
        // Floats count when they hold a whole number: 50.0 gives 50, 50.5 gives nothing. Below
        // 9.0e15, just under 2^53, a double still holds each whole number exactly and the cast to
        // qint64 cannot overflow.
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 9.0e15)
            return qint64(d);
    }
    return std::nullopt;
}

std::optional<double> number(const Json &data, const char *key)
{
    if (!data.is_object())
        return std::nullopt;
    const auto it = data.find(key);
    if (it == data.end() || !it->is_number())
        return std::nullopt;
    const double d = it->get<double>();
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

std::optional<QString> text(const Json &data, const char *key)
{
    if (!data.is_object())
        return std::nullopt;
    const auto it = data.find(key);
    if (it == data.end() || !it->is_string())
        return std::nullopt;
    return it->get<QString>();
}

std::optional<qint64> seekMs(const Json &data)
{
    const std::optional<qint64> ms = integral(data, "seek");
    if (!ms)
        return std::nullopt;
    // A time out of range is pulled to the nearest limit, not refused: -5 gives 0 and 90000000
    // gives 86400000. An absent time stays distinct from 0.
    return std::clamp<qint64>(*ms, 0, maxSeekMs);
}

std::optional<QString> shownText(const Json &data, const char *key)
{
    std::optional<QString> t = text(data, key);
    if (t && t->size() > maxTextChars)
        t->truncate(maxTextChars);
    return t;
}

} // namespace ScriptData

namespace ScriptTexts {

namespace {
std::optional<QString> seekTime(const Json &data)
{
    const auto ms = ScriptData::seekMs(data);
    if (!ms)
        return std::nullopt;
    // The formatter is given thousandths of a millisecond, hence the factor. The clamp in seekMs()
    // keeps the product at 86400000000 at most, well within 64 bits.
    return MyParse_c::formatDurationToStr(*ms * 1000);
}
} // namespace

QString playModeName(qint64 code)
{
    switch (code) {
    case 1: return QStringLiteral("循环播放");
    case 2: return QStringLiteral("随机播放");
    case 3: return QStringLiteral("单曲循环");
    // workName() relies on this empty result to fall back to its general wording.
    default: return {};
    }
}

QString speedText(double v)
{
    // For a finite value, fixed notation gives no exponent and a decimal point, where the loop
    // stops at the latest: 1.250000 becomes 1.25, while 10.000000 becomes "10." and then 10.0.
    QString s = QString::number(v, 'f', 6);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s += u'0';
    return s;
}

QString conditionName(ScriptConditionType_e kind, ScriptType_e task, const Json &data)
{
    using C = ScriptConditionType_e;
    switch (kind) {
    case C::Undefined: return {};
    case C::StartPlay: return QStringLiteral("开始播放");
    case C::EveryPlay: return QStringLiteral("每一次播放");
    case C::Pause: return QStringLiteral("暂停");
    case C::Seek: return QStringLiteral("播放到") + seekTime(data).value_or(QStringLiteral("..."));
    case C::Init:
        return task == ScriptType_e::Song ? QStringLiteral("播放歌曲")
            : task == ScriptType_e::Playlist ? QStringLiteral("播放歌单内的歌曲")
                                             : QStringLiteral("初始化自动任务");
    case C::LockScreen: return QStringLiteral("关闭屏幕");
    case C::UnlockScreen: return QStringLiteral("打开屏幕");
    case C::Dispose:
        return task == ScriptType_e::Song ? QStringLiteral("切换歌曲")
            : task == ScriptType_e::Playlist ? QStringLiteral("切换播放歌单")
                                             : QStringLiteral("切换自动任务");
    }
    // Reached only if kind holds a value outside the enumerators. With no default above, a
    // compiler can warn when a new enumerator is left out of the switch.
    return {};
}

QString conditionDepict(ScriptConditionType_e kind, const Json &data)
{
    using C = ScriptConditionType_e;
    switch (kind) {
    case C::Undefined: return {};
    case C::StartPlay: return QStringLiteral("当开始播放歌曲时触发，播放期间暂停后又播放不触发");
    case C::EveryPlay: return QStringLiteral("每一次播放时都会触发，播放期间暂停后又播放会触发");
    case C::Pause: return QStringLiteral("暂停时触发");
    case C::Seek: return QStringLiteral("播放到") + seekTime(data).value_or(QStringLiteral("指定时间")) + QStringLiteral("时触发");
    case C::Init: return QStringLiteral("即当前自动任务被使用时触发");
    case C::LockScreen:
    case C::UnlockScreen: return QStringLiteral("仅支持安卓设备");
    case C::Dispose: return QStringLiteral("即当前自动任务被移除时触发");
    }
    return {};
}

QString workName(ScriptWorkType_e kind, const Json &data)
{
    using W = ScriptWorkType_e;
    switch (kind) {
    case W::Undefined: return {};
    case W::Play: return QStringLiteral("播放");
    case W::Pause: return QStringLiteral("暂停");
    case W::Seek: return QStringLiteral("跳转到") + seekTime(data).value_or(QStringLiteral("...")) + QStringLiteral("播放");
    case W::NextSong: return QStringLiteral("播放下一曲");
    case W::PrevSong: return QStringLiteral("播放上一曲");
    case W::ThemeLight: return QStringLiteral("切换白昼主题");
    case W::ThemeNight: return QStringLiteral("切换夜间主题");
    case W::ThemeShift: return QStringLiteral("反转切换主题");
    case W::SendAppNotify: return QStringLiteral("发送通知 ") + ScriptData::shownText(data, "sendAppNotify").value_or(QString());
    case W::SendOverlayLyric:
        return QStringLiteral("发送悬浮歌词 ") + ScriptData::shownText(data, "sendOverlayLyric").value_or(QString());
    case W::PlayLoopModel: {
        // A missing mode becomes 0, which playModeName() does not know, so it is worded like an
        // unknown code.
        const QString mode = playModeName(ScriptData::integral(data, "playLoopModel").value_or(0));
        return QStringLiteral("切换 ") + (mode.isEmpty() ? QStringLiteral("播放模式") : mode);
    }
    case W::SetVolume: {
        const auto v = ScriptData::integral(data, "setVolume");
        return QStringLiteral("调整音量 ") + (v ? QString::number(*v) + u'%' : QString());
    }
    case W::SetSpeed: {
        const auto v = ScriptData::number(data, "setSpeed");
        return QStringLiteral("调整播放速度 ") + (v ? speedText(*v) : QString());
    }
    case W::ExitApp: return QStringLiteral("退出『塔文』");
    case W::HideApp: return QStringLiteral("后台运行");
    }
    return {};
}

QString workDepict(ScriptWorkType_e kind, const Json &data)
{
    using W = ScriptWorkType_e;
    switch (kind) {
    case W::Seek: return QStringLiteral("跳转到") + seekTime(data).value_or(QStringLiteral("指定时间")) + QStringLiteral("位置播放");
    case W::ThemeShift: return QStringLiteral("当前为白昼主题则切换夜间主题，当前为夜间主题则切换白昼主题");
    case W::SendAppNotify:
    case W::SendOverlayLyric:
    case W::PlayLoopModel:
    case W::SetVolume:
    // These descriptions are the names with their values, so a change in workName() shows here
    // too.
    case W::SetSpeed: return workName(kind, data);
    case W::ExitApp: return QStringLiteral("退出前会根据『主页-侧滑-退出应用-清理缓存』决定是否自动清理缓存");
    // Play, Pause and the other kinds not listed have no description, so a caller must expect an
    // empty text.
    default: return {};
    }
}

QString conditionListName(const ScriptItem_c &item)
{
    QStringList parts;
    // The task type goes along because Init and Dispose are worded by it.
    for (const ScriptCondition_c &c : item.conditionlist)
        parts << conditionName(c.type, item.type, c.data);
    return parts.join(QStringLiteral(", "));
}

QString workListName(const ScriptItem_c &item)
{
    QStringList parts;
    for (const ScriptWork_c &w : item.worklist)
        parts << workName(w.type, w.data);
    return parts.join(QStringLiteral(", "));
}

QList<ScriptConditionType_e> enableConditions(ScriptType_e task)
{
    using C = ScriptConditionType_e;
    // Seek is offered to songs but not to playlists. LockScreen and UnlockScreen are offered to
    // neither, though a stored task with them can still be read and named.
    if (task == ScriptType_e::Song)
        return {C::StartPlay, C::EveryPlay, C::Pause, C::Seek, C::Init, C::Dispose};
    if (task == ScriptType_e::Playlist)
        return {C::StartPlay, C::EveryPlay, C::Pause, C::Init, C::Dispose};
    return {};
}

QList<ScriptWorkType_e> enableWorks(ScriptType_e task)
{
    using W = ScriptWorkType_e;
    if (task != ScriptType_e::Song && task != ScriptType_e::Playlist)
        return {};
    QList<W> out{W::Play, W::Pause, W::Seek, W::NextSong, W::PrevSong, W::ThemeLight, W::ThemeNight, W::ThemeShift,
        W::SendAppNotify, W::SendOverlayLyric};
    // Added midway to keep the order of the enum: a song gets 14 works, a playlist the same ones
    // and PlayLoopModel, 15 in all.
    if (task == ScriptType_e::Playlist)
        out << W::PlayLoopModel;
    out << W::SetVolume << W::SetSpeed << W::ExitApp << W::HideApp;
    return out;
}

} // namespace ScriptTexts
