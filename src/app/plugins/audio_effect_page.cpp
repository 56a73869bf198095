/*
 * Backs the sound effect list with a fixed model of the codes 1 to 5 and turns a button tap into
 * one asynchronous call to the audio store. The page keeps no selection of its own: the current
 * code is read from the store each time, and the store's change signal is passed on as the page's
 * own so that bindings read it again.
 */
#include "app/plugins/audio_effect_page.h"

#include "quillon/util/async.h"
#include "store/playback/audio_store.h"

namespace {

QList<MyListRole_c<int>> audioEffectRoles()
{
    return {{"code", [](const int &c) { return QVariant(c); }},
        {"title", [](const int &c) { return QVariant(WvnAudioEffectPage::title(c)); }},
        {"second", [](const int &c) { return QVariant(WvnAudioEffectPage::secondLine(c)); }}};
}

} // namespace

WvnAudioEffectPage::WvnAudioEffectPage(AudioStore *audio, QObject *parent)
    : QObject(parent)
    , m_list(std::make_unique<MyListStore<int>>(audioEffectRoles(), QList<int>{1, 2, 3, 4, 5}))
    , m_audio(audio)
{
    m_list->setAdapter(this);
    if (audio)
        connect(audio, &AudioStore::audioEffectChanged, this, &WvnAudioEffectPage::currentChanged);
}

WvnAudioEffectPage::~WvnAudioEffectPage()
{
    m_list.reset(); // the list goes before its hooks
}

int WvnAudioEffectPage::current() const
{
    // The store is held by a QPointer, so one destroyed before the page also reads as 0, which
    // matches none of the listed codes.
    return m_audio ? m_audio->audioEffectCode() : 0;
}

QString WvnAudioEffectPage::title(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("House");
    case 2:
        return QStringLiteral("山谷回响");
    case 3:
        return QStringLiteral("低音增强");
    case 4:
        return QStringLiteral("小风车");
    case 5:
        return QStringLiteral("泡泡");
    default:
        return {};
    }
}

QString WvnAudioEffectPage::secondLine(int code)
{
    switch (code) {
    case 3:
        return QStringLiteral("咚咚咚");
    case 4:
        return QStringLiteral("呼呼呼~阿巴阿巴");
    default:
        return {};
    }
}

QString WvnAudioEffectPage::buttonText(int code) const
{
    return code == current() ? QStringLiteral("取消使用") : QStringLiteral(" 使用 ");
}

void WvnAudioEffectPage::tapButton(int code)
{
    if (!m_audio || code < 1 || code > 5)
        return;
    // Tapping the effect in use sends nullopt, which clears it: with current() at 3, a tap on 3
    // sends nullopt and a tap on 4 sends 4.
    const std::optional<int> effect = code == current() ? std::nullopt : std::optional<int>(code);
    detach(m_audio->setAudioEffect(effect), "WvnAudioEffectPage.setAudioEffect");
}

MyListHooks_c WvnAudioEffectPage::hooks() const
{
    // a fixed list: no edit mode, no checks, no drags
    MyListHooks_c h;
    h.onItemCheck = false;
    h.onLongPress = false;
    h.onEditOpen = MyListCtrlBtnState_e::Hide;
    h.onEditSave = MyListCtrlBtnState_e::Hide;
    h.enableCheck = false;
    h.enableDrop = false;
    h.showBtnTipCount = false;
    return h;
}
