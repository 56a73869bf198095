#include "app/songedit/song_src_editor.h"

#include <algorithm>

namespace SongSrcKinds {

QList<MySrcType_e> offered(const WvnPluginSwitches &p)
{
    using T = MySrcType_e;
    QList<T> out;
    if (p.bili)
        out << T::Bili;
    out << T::Local;
    if (p.musicCloud)
        out << T::MyId;
    if (p.aliDrive)
        out << T::AliDrive;
    if (p.baiduPan)
        out << T::BaiduPan;
    if (p.webdav)
        out << T::Webdav;
    out << T::UrlLink << T::Undefined;
    return out;
}

QString label(MySrcType_e kind)
{
    switch (kind) {
    case MySrcType_e::Bili: return QStringLiteral("Bili");
    case MySrcType_e::Local: return QStringLiteral("本地歌曲");
    case MySrcType_e::MyId: return QStringLiteral("音乐云盘");
    case MySrcType_e::AliDrive: return QStringLiteral("阿里云盘");
    case MySrcType_e::BaiduPan: return QStringLiteral("百度云盘");
    case MySrcType_e::Webdav: return QStringLiteral("webdav");
    case MySrcType_e::UrlLink: return QStringLiteral("链接");
    case MySrcType_e::Undefined: return QStringLiteral("自定义");
    default: return QString();
    }
}

QString explain(MySrcType_e kind)
{
    switch (kind) {
    case MySrcType_e::Bili: return QStringLiteral("将B站视频作为歌曲加入歌单");
    case MySrcType_e::Local: return QStringLiteral("使用本地音乐文件");
    case MySrcType_e::MyId: return QStringLiteral("添加塔文音乐云盘内的歌曲");
    case MySrcType_e::AliDrive: return QStringLiteral("添加阿里云盘内的歌曲");
    case MySrcType_e::BaiduPan: return QStringLiteral("添加百度云盘内的歌曲");
    case MySrcType_e::Webdav: return QStringLiteral("添加Webdav内的歌曲");
    case MySrcType_e::UrlLink: return QStringLiteral("填入音乐文件的下载链接");
    default: return QStringLiteral("• 高级功能: 自定义资源\n• 谨慎使用自定义类型！除非您知道如何使用");
    }
}

QString fields(MySrcType_e kind)
{
    switch (kind) {
    case MySrcType_e::Bili: return QStringLiteral("bili");
    case MySrcType_e::Local: return QStringLiteral("local");
    case MySrcType_e::MyId: return QStringLiteral("myid");
    case MySrcType_e::AliDrive:
    case MySrcType_e::BaiduPan: return QStringLiteral("drive");
    case MySrcType_e::Webdav: return QStringLiteral("webdav");
    case MySrcType_e::UrlLink: return QStringLiteral("url");
    default: return QStringLiteral("raw");
    }
}

MySrcType_e keptOnOpen(MySrcType_e kind, const WvnPluginSwitches &p)
{
    if ((kind == MySrcType_e::Bili && !p.bili) || (kind == MySrcType_e::MyId && !p.musicCloud)
        || (kind == MySrcType_e::Webdav && !p.webdav))
        return MySrcType_e::Undefined;
    return kind;
}

} // namespace SongSrcKinds

SongSrcList::SongSrcList(QList<SongAudioSrc_c> sources, int current)
    : m_sources(std::move(sources))
    , m_current(current)
{
    for (int i = 0; i < m_sources.size(); ++i)
        m_origins << i;
}

bool SongSrcList::tap(int index)
{
    if (index < 0 || index >= count())
        return false;
    m_current = index;
    return true;
}

void SongSrcList::add()
{
    m_sources.push_back(SongAudioSrc_c(QString(), SongAudioSrcInfo_c(MySrcType_e::Bili)));
    m_origins << -1;
}

std::optional<QString> SongSrcList::remove(QList<int> ticked)
{
    std::sort(ticked.begin(), ticked.end());
    ticked.erase(std::unique(ticked.begin(), ticked.end()), ticked.end());
    ticked.erase(std::remove_if(ticked.begin(), ticked.end(), [this](int i) { return i < 0 || i >= count(); }),
                 ticked.end());
    if (ticked.size() >= m_sources.size())
        return keepOneTip();
    for (auto i = ticked.size() - 1; i >= 0; --i) {
        m_sources.removeAt(ticked[i]);
        m_origins.removeAt(ticked[i]);
    }
    if (m_current >= count())
        m_current = count() - 1;
    return std::nullopt;
}

bool SongSrcList::move(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return false;
    m_sources.move(from, to);
    m_origins.move(from, to);
    return true;
}

QString SongSrcList::itemTitle(const SongAudioSrc_c &source)
{
    return source.src.isEmpty() ? QStringLiteral("[空]") : source.src;
}

QString SongSrcList::removeLine(const SongAudioSrc_c &source)
{
    const QString kind = source.info->type == MySrcType_e::Undefined ? QString() : source.info->typeStr();
    return kind + u' ' + itemTitle(source);
}
