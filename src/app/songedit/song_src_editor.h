#pragma once

#include "app/shell/home_pages.h"
#include "entity/song_entity.h"

#include <QList>
#include <QString>

#include <optional>

// The source kinds the editor offers and how it shows them.
namespace SongSrcKinds {
// The kinds the kind select offers for the plug-ins enabled, in the select's order.
QList<MySrcType_e> offered(const WvnPluginSwitches &plugins);
// The select's label; empty for a kind that is never offered.
QString label(MySrcType_e kind);
// The line under the block's title.
QString explain(MySrcType_e kind);
// Which fields the block shows: "bili", "local", "myid", "drive", "webdav", "url" or "raw".
QString fields(MySrcType_e kind);
// The kind a first source keeps when the editor opens: Undefined when its plug-in is off.
MySrcType_e keptOnOpen(MySrcType_e kind, const WvnPluginSwitches &plugins);
} // namespace SongSrcKinds

// The source list of one song as its sheet edits it ("音源管理"): the current source,
// added sources, removals that keep at least one, and reordering. Plain data, so the
// sheet's decisions are tested without a view.
class SongSrcList {
public:
    SongSrcList(QList<SongAudioSrc_c> sources, int current);

    const QList<SongAudioSrc_c> &sources() const { return m_sources; }
    // Where each source stood in the list handed in; -1 for one added here.
    const QList<int> &origins() const { return m_origins; }
    int current() const { return m_current; }
    int count() const { return int(m_sources.size()); }

    // A tapped row becomes the current source.
    bool tap(int index);
    // A new empty source of the video site's kind at the end.
    void add();
    // Removes the ticked positions; refused (with the toast's text) when none would be left.
    std::optional<QString> remove(QList<int> ticked);
    // Moves one source; the current index stays where it is.
    bool move(int from, int to);

    // "[空]" for an empty text.
    static QString itemTitle(const SongAudioSrc_c &source);
    // The removal question's line: the kind's stored text, a blank and the text.
    static QString removeLine(const SongAudioSrc_c &source);
    static QString keepOneTip() { return QStringLiteral("至少需要保留1个"); }

private:
    QList<SongAudioSrc_c> m_sources;
    QList<int> m_origins;
    int m_current = 0;
};
