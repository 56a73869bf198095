/*
 * Holds the fixed table of plug-in kinds and turns descriptors that name a kind by tag into
 * objects and back. A descriptor comes either from JSON, where fromJson checks the tag against the
 * table before oFormJson fills the fields, or from baseInit, which copies the table's row. Version
 * numbers are plain integers, compared as such and split into three parts only for display.
 * pluginButton sets an offered descriptor against the installed one to choose the action.
 */
#include "entity/plugin_item.h"

#include "entity/record_json.h"
#include "quillon/util/logger.h"

namespace {

QList<PluginKind_c> makeKinds()
{
    const auto s = [](const char *utf8) { return QString::fromUtf8(utf8); };
    // The rows are filled by position, so the order of values must follow the fields of
    // PluginKind_c: tag, class name, name, info, depict, built-in version, icon.
    return {
        {1, "PluginItemBilibili_c", s("Bilibili"), s("• 扩展支持导入 B站视频合集、收藏夹、Up的投稿和搜索。"),
         s("* 扩展支持导入 B站视频合集、收藏夹、Up的投稿和搜索。\n## 安装后：\n* 主页顶部搜索增加『Bili歌曲』\n"
           "* 功能主页将出现『Bili设置』，可进入绑定B站账号\n* 歌单内添加歌曲时，增加更多添加方式\n"
           "* 添加自定义歌曲时，音源可选『Bili』\n"),
         2, s("bilibili")},
        {2, "PluginItemMusicCloud_c", s("音乐云盘"), s("• 扩展支持塔文内置音乐云盘；将本地歌曲上传后，可跨端播放。"),
         s("* 塔文内置音乐云盘实现，不依赖外部云盘，兼容性和稳定性更好，相比于外置云盘和webdav所做出的兼容和优化最多。\n"
           "* 将本地歌曲上传后，可跨端播放；\n* 支持摘要比对；在播放 音乐云盘 内的歌曲时，自动比对本地是否存在该歌曲，"
           "若存在则不需要网络加载，可直接播放\n* 自动提取音乐信息、歌词、封面，可直接在歌曲列表预览信息。\n"
           "## 安装后：\n* 在『功能主页』有快捷入口\n"),
         1, s("cloud")},
        {3, "PluginItemWebdav_c", s("Webdav"), s("• 扩展支持Webdav；可跨设备同步webdav连接和歌曲。"),
         s("* 扩展支持Webdav；可跨设备同步webdav连接和歌曲。\n* 通过塔文上传的歌曲拥有更多优化：\n"
           "  * 可直接在歌曲列表预览其封面、歌曲信息。\n  * 支持摘要比对；在播放 webdav 内的歌曲时，"
           "自动比对本地是否存在该歌曲，若存在则不需要网络加载，可直接播放\n* 不是通过塔文上传的歌曲，当播放过一次后，"
           "塔文将会自动提取其封面，后续可在歌曲列表中显示。\n## 安装后：\n* 在『功能主页』有快捷入口\n"),
         2, s("cloud")},
        {4, "PluginItemScreenMask_c", s("屏幕遮罩"), s("• 降低屏幕亮度、或显示黄色遮罩护眼"),
         s("* 降低屏幕亮度、或显示黄色遮罩护眼，在其他App上也能显示\n* 熬夜看剧、刷漫画 推荐~\n## 安装后：\n"
           "* 在『功能主页』有快捷入口\n"),
         1, s("screen")},
        {5, "PluginItemScript_c", s("自动任务"), s("• 可设定歌曲、歌单在播放时自动执行的任务\n• 安装后请重启『塔文』！"),
         s("* 可设定歌曲、歌单在播放时自动执行的任务\n* 安装后请重启『塔文』！\n## 安装后：\n"
           "* 在 歌单、歌曲列表 的 列表项 中会出现『自动任务』功能\n"),
         1, s("work")},
        {6, "PluginItemAudioEffect_c", s("音效"), s("• 扩展支持音效"),
         s("* 扩展支持音效\n## 安装后：\n* 在『功能主页』有快捷入口\n"), 1, s("wave")},
        {7, "PluginItemAliDrive_c", s("阿里云盘"),
         s("• 扩展支持导入、播放阿里云盘内的歌曲；可跨设备同步绑定的阿里云盘账号和歌曲"),
         s("* 扩展支持导入、播放阿里云盘内的歌曲；可跨设备同步绑定的阿里云盘账号和歌曲\n* 适配了 阿里云盘 的音视频信息\n"
           "* 支持摘要比对；在播放 阿里云盘 内的歌曲时，自动比对本地是否存在该歌曲，若存在则不需要网络加载，可直接播放\n"
           "* 歌曲播放过一次后，塔文将自动提取其封面，后续可直接在歌曲列表中预览\n## 安装后：\n* 在『功能主页』有快捷入口\n"),
         2, s("cloud")},
        {8, "PluginItemAudioWave_c", s("音乐动效"), s("• 音频可视化；让音乐动起来吧\n• 该功能会增加性能负担"),
         s("* 音频可视化；让音乐动起来吧\n* 该功能会增加性能负担\n* 切换歌曲生效\n## 安装后：\n"
           "* 在 功能主页 将出现 音乐动效 的设置入口\n"),
         2, s("audioWave")},
        {9, "PluginItemTavrinClock_c", s("拟物时钟"), s("• 拟物风格的时钟，会跟随主题切换 明、暗 颜色"),
         s("* 拟物风格的时钟，会跟随主题切换 明、暗 颜色\n## 安装后：\n* 在『功能主页』有快捷入口\n"), 1, s("clock")},
        {10, "PluginItemBaidupan_c", s("百度云盘"),
         s("• 扩展支持导入、播放百度云盘内的歌曲；可跨设备同步绑定的百度云盘账号和歌曲"),
         s("* 扩展支持导入、播放百度云盘内的歌曲；可跨设备同步绑定的百度云盘账号和歌曲\n"
           "* 歌曲播放过一次后，塔文将自动提取其封面，后续可直接在歌曲列表中预览\n## 安装后：\n* 在『功能主页』有快捷入口\n"),
         1, s("cloud")},
    };
}

// "tag" as the descriptor reader takes it: an integer, or absent.
std::optional<qint64> tagOf(const Json &j)
{
    const auto it = j.find("tag");
    if (it == j.end() || it->is_null())
        return std::nullopt;
    // Checked by hand because get<qint64>() would accept a fraction and cut it: 2.7 would pass as
    // tag 2.
    if (!it->is_number_integer())
        throw Json::type_error::create(302, std::string("tag must be an integer, but is ") + it->type_name(), &*it);
    return it->get<qint64>();
}

QString bound(qint64 v)
{
    return v < 0 ? QStringLiteral("不限") : QString::number(v);
}

} // namespace

const QList<PluginKind_c> &MyPluginItem_c::kinds()
{
    // Built on the first call and kept for the rest of the run, which is what lets kind() hand out
    // pointers into it.
    static const QList<PluginKind_c> table = makeKinds();
    return table;
}

const PluginKind_c *MyPluginItem_c::kind(qint64 tag)
{
    // Searches by tag and does not rely on a row's position. The loop variable must stay a
    // reference, as its address is returned.
    for (const PluginKind_c &k : kinds())
        if (k.tag == tag)
            return &k;
    return nullptr;
}

const QList<qint64> &MyPluginItem_c::supportPluginTags()
{
    // Tag 4 is in the table but not here: baseInit(4) still gives a descriptor, while isSupport(4)
    // is false and pluginButton offers no installation for it.
    static const QList<qint64> tags{1, 7, 10, 2, 3, 8, 6, 5, 9};
    return tags;
}

// Fields are assigned one by one, so an exception leaves the object partly filled. fromJson works
// on a local item, which is then simply discarded.
void MyPluginItem_c::oFormJson(const Json &j, const std::function<bool(qint64)> &installed)
{
    tag = JsonHelper::optInteger(j, "tag").value_or(-1);
    name = JsonHelper::str(j, "name");
    info = JsonHelper::str(j, "info");
    depict = JsonHelper::str(j, "depict");
    version = JsonHelper::optInteger(j, "version").value_or(-1);
    minLimitAppVersion = JsonHelper::optInteger(j, "minLimitAppVersion").value_or(-1);
    maxLimitAppVersion = JsonHelper::optInteger(j, "maxLimitAppVersion").value_or(-1);
    // A missing or null config becomes an empty object, so config is an object after every
    // successful read.
    const auto c = j.find("config");
    if (c == j.end() || c->is_null())
        config = Json::object();
    else if (c->is_object())
        config = *c;
    else
        throw Json::type_error::create(302, std::string("config must be an object, but is ") + c->type_name(), &*c);
    const auto i = j.find("isInstalled");
    // Needs the tag read above for the question to the callback. An empty callback counts as not
    // installed, and a value in the record goes before the callback's answer.
    isInstalled = (i == j.end() || i->is_null()) ? (installed && installed(tag)) : i->get<bool>();
}

std::optional<MyPluginItem_c> MyPluginItem_c::fromJson(const Json &j, const std::function<bool(qint64)> &installed)
{
    if (!j.is_object())
        throw Json::type_error::create(302, std::string("must be an object, but is ") + j.type_name(), &j);
    // The tag comes first so that an unknown kind is turned away before its other fields are read:
    // with tag 11, a wrong type in "name" does not throw.
    const auto tag = tagOf(j);
    if (!tag || !kind(*tag))
        return std::nullopt;
    MyPluginItem_c item;
    item.oFormJson(j, installed);
    return item;
}

std::optional<MyPluginItem_c> MyPluginItem_c::fromJsonStr(const QString &text,
                                                          const std::function<bool(qint64)> &installed)
{
    try {
        // A missing or unknown tag gives none through this return, without a log entry; only
        // exceptions reach the log.
        return fromJson(RecordJson::parseObject(text), installed);
    } catch (const std::exception &e) {
        MyLogger::global().severe(MyLogItem(QStringLiteral("json解析错误"), {EntityLog::what(e), text}));
        return std::nullopt;
    }
}

std::optional<MyPluginItem_c> MyPluginItem_c::baseInit(qint64 tag, bool installed)
{
    const PluginKind_c *k = kind(tag);
    if (!k)
        return std::nullopt;
    // The version limits stay at -1 and config stays empty, so a built-in descriptor fits an
    // application version such as 1700.
    MyPluginItem_c item;
    item.tag = tag;
    item.isInstalled = installed;
    item.name = k->name;
    item.info = k->info;
    item.depict = k->depict;
    item.version = k->builtinVersion;
    return item;
}

Json MyPluginItem_c::toJson() const
{
    Json j = Json::object();
    j["tag"] = tag;
    j["name"] = name;
    j["info"] = info;
    j["depict"] = depict;
    j["version"] = version;
    j["config"] = config;
    j["minLimitAppVersion"] = minLimitAppVersion;
    j["maxLimitAppVersion"] = maxLimitAppVersion;
    // Writing the flag means that reading this object back takes it from here and does not ask the
    // callback.
    j["isInstalled"] = isInstalled;
    return j;
}

QString MyPluginItem_c::versionString(qint64 v)
{
    // remainders taken non-negative, so -1 reads 0.99.99
    const auto mod = [](qint64 a, qint64 m) { return ((a % m) + m) % m; };
    // 12345 gives 1.23.45 and 1700 gives 0.17.0. Only the major part uses plain division, which
    // rounds towards zero, so -1 gives 0 there.
    const qint64 major = v / 10000;
    const qint64 minor = mod(v, 10000) / 100;
    const qint64 patch = mod(v, 100);
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
}

bool MyPluginItem_c::fitsApp(qint64 app) const
{
    // Both ends are included. The default lower limit -1 lets in every non-negative version, and
    // an upper limit below 1 means there is none.
    return minLimitAppVersion <= app && (maxLimitAppVersion < 1 || maxLimitAppVersion >= app);
}

QString MyPluginItem_c::incompatibleText(qint64 app) const
{
    // Shows the raw integers, not the a.b.c form: limits of -1 and 1800 read "不限 - 1800".
    return QStringLiteral("* 当前App版本：") + QString::number(app) + QStringLiteral("\n* 可用该插件的App版本：")
        + bound(minLimitAppVersion) + QStringLiteral(" - ") + bound(maxLimitAppVersion) + u'\n';
}

QString MyPluginItem_c::iconName() const
{
    const PluginKind_c *k = kind(tag);
    return k ? k->icon : QString();
}

PluginButton_e pluginButton(const MyPluginItem_c &offered, const std::optional<MyPluginItem_c> &installed)
{
    // An installed plug-in is judged by version alone: installed 1 against offered 2 gives Update,
    // 2 against 2 gives Remove. Its tag is not checked, so one no longer in the supported list can
    // still be removed.
    if (installed)
        return installed->version < offered.version ? PluginButton_e::Update : PluginButton_e::Remove;
    return MyPluginItem_c::isSupport(offered.tag) ? PluginButton_e::Install : PluginButton_e::None;
}
