/*
 * Holds the state behind two settings pages: one for the theme, with its pictures, font and
 * weather backgrounds, and one for the window's scale and margins. Both read the ThemeStore afresh
 * at each query and fall back to fixed defaults when it is absent. Changes go back through the
 * store's setters, and the store's signals are forwarded as the page's own so that views read
 * again. Sheets and pickers run as coroutines, during which a page or store may disappear, so weak
 * pointers taken before the wait are tested after it.
 */
#include "app/settings/setting_pages.h"

#include "manager/view_str.h"
#include "quillon/componets/global/kit.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "store/shell/image_picker.h"
#include "store/playback/music_warp_background.h"
#include "store/shell/setting_store.h"
#include "store/sources/src_store.h"
#include "store/shell/theme_store.h"

#include <QTime>
#include <QUrl>

#include <cmath>

namespace {

// The order here is the order in which useModels() offers the codes. The list is built once, on
// first use, so the returned reference stays valid.
const QList<MyThemeUseModel_e> &themeUseModels()
{
    static const QList<MyThemeUseModel_e> list{MyThemeUseModel_e::followSystem, MyThemeUseModel_e::followTime,
        MyThemeUseModel_e::Light, MyThemeUseModel_e::Night};
    return list;
}

// As above, the order decides what windowStyles() returns.
const QList<MyThemeWindowBackgroundStyle_e> &themeWindowStyles()
{
    static const QList<MyThemeWindowBackgroundStyle_e> list{MyThemeWindowBackgroundStyle_e::None,
        MyThemeWindowBackgroundStyle_e::Transparent, MyThemeWindowBackgroundStyle_e::TransparentColor,
        MyThemeWindowBackgroundStyle_e::Acrylic, MyThemeWindowBackgroundStyle_e::Mica};
    return list;
}

// the four families, by day and by night
const std::array<std::pair<MyThemeIndex_e, MyThemeIndex_e>, 4> themeFamilies{{
    {MyThemeIndex_e::tavrinLight, MyThemeIndex_e::tavrinNight},
    {MyThemeIndex_e::NormalLight, MyThemeIndex_e::NormalNight},
    {MyThemeIndex_e::SimplicityLight, MyThemeIndex_e::SimplicityNight},
    {MyThemeIndex_e::GlassLight, MyThemeIndex_e::GlassNight},
}};

// Numbers are not padded: 18:00 gives "18时,0分". An invalid QTime reports -1 for both parts and
// would show as such.
QString themeTimeText(QTime t)
{
    return QString::number(t.hour()) + QStringLiteral("时,") + QString::number(t.minute()) + QStringLiteral("分");
}

// A kind without a case here gives an empty string, so a new weather choice needs a line here to
// get a caption in the dialog.
QString weatherKindText(WeatherType_e t)
{
    switch (t) {
    case WeatherType_e::heavySnow: return QStringLiteral("大雪");
    case WeatherType_e::middleSnow: return QStringLiteral("中雪");
    case WeatherType_e::lightSnow: return QStringLiteral("雪");
    case WeatherType_e::cloudy: return QStringLiteral("多云");
    case WeatherType_e::overcast: return QStringLiteral("多云-2");
    case WeatherType_e::heavyRainy: return QStringLiteral("大雨");
    case WeatherType_e::cloudyNight: return QStringLiteral("多云夜晚");
    case WeatherType_e::lightRainy: return QStringLiteral("雨");
    case WeatherType_e::middleRainy: return QStringLiteral("中雨");
    default: break;
    }
    return {};
}

// `text` must be UTF-8. With only a title set, the row has no tap action and serves as a caption
// between the switches.
MySettingListItemData_c themeHeading(const char *text)
{
    MySettingListItemData_c r;
    r.title = QString::fromUtf8(text);
    return r;
}

} // namespace

// ---------------------------------------------------------------- theme settings

QString WvnThemeSettingPage::pictureFileName(bool night, bool musicWarp)
{
    // The two flags give four different names, so day and night pictures, and the page and
    // playback ones, do not overwrite each other. Picking again for the same slot leads to the
    // same name.
    if (night)
        return musicWarp ? QStringLiteral("nightMusicWarpBackgroundImg") : QStringLiteral("nightBackgroundImg");
    return musicWarp ? QStringLiteral("lightMusicWarpBackgroundImg") : QStringLiteral("lightBackgroundImg");
}

WvnThemeSettingPage::WvnThemeSettingPage(ThemeStore *theme, SettingStore *setting, QObject *parent)
    : QObject(parent)
    , m_pictures{new MySimpleListController(this), new MySimpleListController(this)}
    , m_controller(new MySimpleListController(this))
    , m_theme(theme)
{
    // All three store signals end in this page's single themeChanged, so a view needs to watch
    // only that one.
    ThemeStore *t = theme;
    if (t) {
        connect(t, &MyStore::changed, this, &WvnThemeSettingPage::themeChanged);
        connect(t, &MyThemeStoreBase::themeChanged, this, &WvnThemeSettingPage::themeChanged);
        connect(t, &MyThemeStoreBase::windowBackgroundChanged, this, &WvnThemeSettingPage::themeChanged);
    }
    // The bool doubles as the index: false is 0, the day list, and true is 1, the night list. This
    // first fill happens before the connection below and needs no notify().
    for (bool night : {false, true}) {
        m_pictures[night]->update_list(pictureRows(night));
        m_pictures[night]->setIsAllShimmer();
    }
    // Listens to the page's own signal, so the rows are rebuilt both after a change in the store
    // and after savePictures() emits it directly.
    connect(this, &WvnThemeSettingPage::themeChanged, this, [this] {
        for (bool night : {false, true}) {
            m_pictures[night]->update_list(pictureRows(night));
            m_pictures[night]->notify();
        }
    });

    SettingStore *s = setting;
    QList<MySettingListItemData_c> rows;
    MySettingListItemData_c font;
    font.leaderSvgName = QStringLiteral("textSize");
    font.title = QStringLiteral("字体");
    // The text is taken once, when the page is built; this row has no follow function to renew it.
    font.infoCross = fontInUseText();
    rows << font;

    // The switch shows the store's value and not a copy of its own: a tap asks the store for the
    // opposite value, and the store's `changed` brings the row up to date. Without a store it
    // shows on and a tap does nothing.
    MySettingListItemData_c dim = MySettingListItemData_c::buildSwitchBoolFollowing(t,
        [t](QObject *receiver, std::function<void()> onChange) {
            return QObject::connect(t, &MyStore::changed, receiver, [onChange] { onChange(); });
        },
        [t] { return t ? t->enableNightImageForegroundColor : true; }, QStringLiteral("降低图片亮度"),
        [t] {
            if (t)
                detach(t->setEnableNightImageForegroundColor(!t->enableNightImageForegroundColor, t->isNight()),
                       "WvnThemeSettingPage.nightImage");
        },
        QStringLiteral("夜间模式时降低大部分图片的亮度，更护眼"));
    // The follow function connects to the store, so it has to be dropped when there is none to
    // connect to.
    if (!t)
        dim.follow = {};
    dim.leaderSvgName = QStringLiteral("picture_d");
    rows << dim;

    // The enum values travel as ints inside QVariant, the form the selection sheet takes; the
    // functions below cast them back for names and descriptions. The order is the order of the
    // choices.
    const QVariantList kinds{int(MusicWarpBackgroundType_e::None), int(MusicWarpBackgroundType_e::GradientColor),
        int(MusicWarpBackgroundType_e::WeatherAuto)};
    const auto kindName = [](const QVariant &v) {
        return MusicWarpBackgroundType_c::toName(MusicWarpBackgroundType_e(v.toInt()));
    };
    const auto currentKind = [s] {
        return QVariant(int(s ? s->musicWarpBackgroundType.value() : MusicWarpBackgroundType_e::GradientColor));
    };
    // With no setting store the follow function is left empty, and the row shows the GradientColor
    // fallback from `currentKind`.
    MySettingListItemData_c kind = MySettingListItemData_c::buildSwitchTextFollowing(s,
        s ? MySettingListItemData_c::FollowFn([s](QObject *receiver, std::function<void()> onChange) {
            return QObject::connect(s, &SettingStore::musicWarpBackgroundTypeChanged, receiver,
                                    [onChange] { onChange(); });
        })
          : MySettingListItemData_c::FollowFn(),
        kinds, currentKind, QStringLiteral("播放页面背景样式"), {}, kindName);
    kind.onTap = [s = QPointer<SettingStore>(s), kinds, kindName, currentKind](MySimpleListController *, const MySettingListItemData_c &, int) {
        MySelectSimpleOptions o;
        o.defaultValue = int(MusicWarpBackgroundType_e::GradientColor);
        // Read at the moment of the tap, so the sheet marks the value in force then and not the
        // one from when the row was built.
        o.selectValue = currentKind();
        o.toInfoCross = [](const QVariant &v) {
            return MusicWarpBackgroundType_c::toDepict(MusicWarpBackgroundType_e(v.toInt()));
        };
        // This coroutine lambda captures nothing and takes all it needs as parameters. Parameters
        // are copied into the coroutine's frame, while captures would live in the temporary
        // lambda, which is gone before the sheet is answered.
        detach([](QPointer<SettingStore> s, QVariantList kinds, std::function<QString(const QVariant &)> name,
                   MySelectSimpleOptions o) -> QCoro::Task<> {
            auto asking = MySheets::showSelectSimple(kinds, QStringLiteral("播放页面背景样式"), name, std::move(o));
            const std::optional<QVariant> chosen = co_await std::move(asking);
            if (chosen && s) { // the store may have gone while the sheet was open
                auto setting = s->setMusicWarpBackgroundType(MusicWarpBackgroundType_e(chosen->toInt()));
                co_await setting;
            }
        }(s, kinds, kindName, std::move(o)),
            "WvnThemeSettingPage.backgroundKind");
    };
    kind.leaderSvgName = QStringLiteral("colorful_l");
    rows << kind;

    MySettingListItemData_c weather;
    weather.title = QStringLiteral("天气背景类型");
    weather.infoCross = QStringLiteral("选择使用的天气背景");
    weather.trailing = MySettingTrailing_e::Arrow;
    weather.onTap = [this](MySimpleListController *, const MySettingListItemData_c &, int) {
        detach(showWeatherDialog(), "WvnThemeSettingPage.weather");
    };
    rows << weather;
    m_controller->update_list(std::move(rows));
    m_controller->setIsAllShimmer();
}

// Gives codes instead of enum values; useModelName() and chooseUseModel() take the same codes
// back.
QVariantList WvnThemeSettingPage::useModels() const
{
    QVariantList out;
    for (MyThemeUseModel_e m : themeUseModels())
        out << MyThemeUseModel_c::toCode(m);
    return out;
}

int WvnThemeSettingPage::useModel() const
{
    const ThemeStore *t = m_theme.data();
    return MyThemeUseModel_c::toCode(t ? t->useModel : MyThemeUseModel_e::followSystem);
}

QString WvnThemeSettingPage::useModelName(int code)
{
    return MyThemeUseModel_c::toName(MyThemeUseModel_c::fromCode(code));
}

// Goes through useModel(), so a missing store is explained as followSystem, the same fallback the
// selection shows.
QString WvnThemeSettingPage::useModelExplain() const
{
    switch (MyThemeUseModel_c::fromCode(useModel())) {
    case MyThemeUseModel_e::followSystem: return QStringLiteral("• 跟随系统切换白昼和夜间模式");
    case MyThemeUseModel_e::followTime: return QStringLiteral("• 跟随时间切换白昼和夜间模式，这可能有1分钟左右的延迟");
    case MyThemeUseModel_e::Light: return QStringLiteral("• 固定使用白昼模式主题");
    case MyThemeUseModel_e::Night: return QStringLiteral("• 固定使用夜间模式主题");
    }
    return {};
}

bool WvnThemeSettingPage::isFollowTime() const
{
    const ThemeStore *t = m_theme.data();
    return t && t->useModel == MyThemeUseModel_e::followTime;
}

// Without a store the day begins at 7:00, shown as "7时,0分"; the night counterpart falls back to
// 18:00.
QString WvnThemeSettingPage::lightTimeText() const
{
    const ThemeStore *t = m_theme.data();
    return themeTimeText(t ? t->lightTime : QTime(7, 0));
}

QString WvnThemeSettingPage::nightTimeText() const
{
    const ThemeStore *t = m_theme.data();
    return themeTimeText(t ? t->nightTime : QTime(18, 0));
}

// Matched by position with `themeFamilies`: entry i names the pair whose codes are entry i of
// lightThemes() and nightThemes(). Adding or moving a family means changing both places together.
QStringList WvnThemeSettingPage::familyTexts() const
{
    return {QStringLiteral("拟物"), QStringLiteral("扁平"), QStringLiteral("微光"), QStringLiteral("透镜")};
}

QVariantList WvnThemeSettingPage::lightThemes() const
{
    QVariantList out;
    for (const auto &f : themeFamilies)
        out << MyThemeIndex_c::toCode(f.first);
    return out;
}

QVariantList WvnThemeSettingPage::nightThemes() const
{
    QVariantList out;
    for (const auto &f : themeFamilies)
        out << MyThemeIndex_c::toCode(f.second);
    return out;
}

// The fallbacks for day and night come from different families, Simplicity here and tavrin in
// nightIndex(); the two halves are chosen independently and need not match.
int WvnThemeSettingPage::lightIndex() const
{
    const ThemeStore *t = m_theme.data();
    return MyThemeIndex_c::toCode(t ? t->lightIndex : MyThemeIndex_e::SimplicityLight);
}

int WvnThemeSettingPage::nightIndex() const
{
    const ThemeStore *t = m_theme.data();
    return MyThemeIndex_c::toCode(t ? t->nightIndex : MyThemeIndex_e::tavrinNight);
}

QVariantList WvnThemeSettingPage::windowStyles() const
{
    QVariantList out;
    for (MyThemeWindowBackgroundStyle_e s : themeWindowStyles())
        out << MyThemeWindowBackgroundStyle_c::toCode(s);
    return out;
}

int WvnThemeSettingPage::windowStyle() const
{
    const ThemeStore *t = m_theme.data();
    return MyThemeWindowBackgroundStyle_c::toCode(t ? t->windowBackgroundStyle : MyThemeWindowBackgroundStyle_e::None);
}

// An unknown code gives an empty name, because toEnum() yields no value for it.
QString WvnThemeSettingPage::windowStyleName(int code)
{
    const auto style = MyThemeWindowBackgroundStyle_c::toEnum(code);
    return style ? MyThemeWindowBackgroundStyle_c::toName(*style) : QString();
}

QString WvnThemeSettingPage::fontInUseText()
{
    // the family the texts are drawn with here, which the system may have put in place
    // of the one the views ask for
    return QStringLiteral("正在使用的字体是『") + MyKit::fontFamilyInUse() + QStringLiteral("』");
}

QString WvnThemeSettingPage::windowStyleExplain() const
{
    QString text = QStringLiteral("• 可选择 透明、模糊 等窗口背景样式。在本系统上只有『透明』可用，且需要桌面开启窗口合成；"
                                  "模糊样式不会生效。\n"
                                  "• 启用该功能时『自定义背景图』和『播放页面背景样式』失效。\n");
    const ThemeStore *t = m_theme.data();
    // The applied style and the chosen one are kept apart in the store. While they differ, the
    // choice has not taken effect yet and the restart line is added.
    if (t && t->appliedWindowBackgroundStyle != t->windowBackgroundStyle)
        text += QStringLiteral("• 重启『塔文』生效");
    return text;
}

void WvnThemeSettingPage::chooseUseModel(int code)
{
    if (ThemeStore *t = m_theme.data())
        detach(t->setUseModel(MyThemeUseModel_c::fromCode(code)), "WvnThemeSettingPage.useModel");
}

// The code comes from the view, so one that names no theme is ignored, as is a call without a
// store.
void WvnThemeSettingPage::chooseLightTheme(int code)
{
    const auto index = MyThemeIndex_c::toEnum(code);
    if (ThemeStore *t = m_theme.data(); t && index)
        t->setLightIndex(*index);
}

void WvnThemeSettingPage::chooseNightTheme(int code)
{
    const auto index = MyThemeIndex_c::toEnum(code);
    if (ThemeStore *t = m_theme.data(); t && index)
        t->setNightIndex(*index);
}

void WvnThemeSettingPage::chooseWindowStyle(int code)
{
    detach(setWindowStyle(code), "WvnThemeSettingPage.windowStyle");
}

QCoro::Task<> WvnThemeSettingPage::setWindowStyle(int code)
{
    ThemeStore *t = m_theme.data();
    const auto style = MyThemeWindowBackgroundStyle_c::toEnum(code);
    if (!t || !style)
        co_return;
    // The set below is awaited, and the store could be destroyed in that time; the weak pointer
    // lets the next step notice it.
    QPointer<ThemeStore> store(t);
    auto setting = t->setWindowBackgroundStyle(*style);
    co_await setting;
    // The same comparison windowStyleExplain() makes, so the message appears just when the restart
    // line does.
    if (store && store->appliedWindowBackgroundStyle != store->windowBackgroundStyle)
        MyPopup::get().snack(QStringLiteral("重启『塔文』生效"), QString());
    emit themeChanged();
}

void WvnThemeSettingPage::openTimeSheet(bool night)
{
    detach(showTimeSheet(night), "WvnThemeSettingPage.timeSheet");
}

// Lets the user turn a time on a sheet and saves it on confirmation. While the sheet is open,
// `m_pendingMinutes` holds the turned time in minutes since midnight: openTimeSheet() starts this,
// turnTime() updates the field, and the confirm action reads it.
QCoro::Task<> WvnThemeSettingPage::showTimeSheet(bool night)
{
    ThemeStore *t = m_theme.data();
    if (!t)
        co_return;
    const QTime start = night ? t->nightTime : t->lightTime;
    // For 18:30 this is 18 * 60 + 30 = 1110 minutes, and the sheet receives 1110 * 60 = 66600 as
    // its initial seconds. Confirming without turning therefore saves the old time again.
    m_pendingMinutes = start.hour() * 60 + start.minute();
    QPointer<WvnThemeSettingPage> self(this);
    QPointer<ThemeStore> store(t);
    MyBottomSheetOptions o;
    o.textConfirm = WvnViewStr_e::btn_dialog_defaultConfirm();
    o.contentProperties = {{QStringLiteral("page"), QVariant::fromValue<QObject *>(this)},
        {QStringLiteral("initialSeconds"), m_pendingMinutes * 60}};
    // Captures weak pointers because the button may be pressed after the page or store has gone. A
    // missing page gives -1, which ends the action without saving.
    o.onConfirm = [self, store, night] {
        // read before closing: the sheet's end clears the remembered time
        const int minutes = self ? self->m_pendingMinutes : -1;
        MySheets::get().back();
        if (!store || minutes < 0)
            return;
        // Splits the minutes again: 1110 / 60 is 18 and 1110 % 60 is 30.
        const QTime time(minutes / 60, minutes % 60);
        detach(night ? store->setFollowingTimeToNightTime(time) : store->setFollowingTimeToLightTime(time),
               "WvnThemeSettingPage.followTime");
    };
    auto showing = MySheets::showBottomSheet(night ? QStringLiteral("切换夜间模式时间") : QStringLiteral("切换白昼模式时间"),
        QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Shell/ThemeTimeSheet.qml")), std::move(o));
    co_await showing;
    if (self)
        self->m_pendingMinutes = -1; // the turned time lives only while its sheet is open
}

// Takes the sheet's time in seconds and drops the part below a minute: 66659 gives 18 hours and 30
// minutes, again 1110.
void WvnThemeSettingPage::turnTime(int seconds)
{
    // A negative value means that no sheet is open, so a late report cannot bring back a time that
    // was already cleared.
    if (m_pendingMinutes < 0)
        return;
    // Hours wrap at a day: 90000 seconds are 25 hours and become 1. C++ remainders keep the sign,
    // so std::abs below turns a negative input into its magnitude; the result stays within 0 to
    // 1439, which QTime accepts.
    const int hours = (seconds / 3600) % 24;
    const int minutes = (seconds / 60) % 60;
    m_pendingMinutes = std::abs(hours) * 60 + std::abs(minutes);
}

// Builds the four rows of one list, a pick and a remove row for each of the two pictures. It works
// from a copy of the store's record, or an empty record without a store, so the rows are a
// snapshot and must be rebuilt after a change.
QList<MySettingListItemData_c> WvnThemeSettingPage::pictureRows(bool night)
{
    const ThemeStore *t = m_theme.data();
    const MyThemeBackgroundImg_c pics = t ? (night ? t->nightBackgroundImg : t->lightBackgroundImg) : MyThemeBackgroundImg_c();
    const auto chosen = [](const std::optional<MySrcImage_c> &img) {
        return img ? QStringLiteral("已选择") : QStringLiteral("『无』");
    };
    const auto row = [this, night](const char *title, bool musicWarp, bool remove, QString trailingText) {
        MySettingListItemData_c r;
        r.title = QString::fromUtf8(title);
        if (remove) {
            r.trailing = MySettingTrailing_e::Arrow;
        } else {
            r.trailing = MySettingTrailing_e::Text;
            r.trailingText = std::move(trailingText);
        }
        // The flags are captured by value, since the tap comes long after this helper has
        // returned. They tell the one action which picture slot to pick for or clear.
        r.onTap = [this, night, musicWarp, remove](MySimpleListController *, const MySettingListItemData_c &, int) {
            if (remove)
                detach(removePicture(night, musicWarp), "WvnThemeSettingPage.removePicture");
            else
                detach(pickPicture(night, musicWarp), "WvnThemeSettingPage.pickPicture");
        };
        return r;
    };
    return {row("自定义背景图", false, false, chosen(pics.img)), row("移除自定义背景", false, true, {}),
        row("自定义播放页面背景图", true, false, chosen(pics.musicWarpImg)), row("移除自定义播放页面背景", true, true, {})};
}

// Saves the record as it now stands in the store, so the caller must change the picture first. The
// signal then rebuilds the rows through the connection made in the constructor.
void WvnThemeSettingPage::savePictures(bool night)
{
    ThemeStore *t = m_theme.data();
    if (!t)
        return;
    if (night)
        t->saveNightBackgroundImg();
    else
        t->saveLightBackgroundImg();
    emit themeChanged();
}

QCoro::Task<> WvnThemeSettingPage::pickPicture(bool night, bool musicWarp)
{
    ThemeStore *t = m_theme.data();
    if (!t)
        co_return;
    QPointer<ThemeStore> store(t);
    QPointer<WvnThemeSettingPage> self(this);
    MyImagePicker_c::Args a;
    a.depict = QStringLiteral("• 支持动态图片gif、高清jpg、半透明png等。\n• 如果图片太大可能会导致卡顿。");
    a.doUpload = false;
    a.savePath = SrcStore::getSaveToPrivateDirectoryFilePath(pictureFileName(night, musicWarp));
    // The picker is given the view's shape: 1600 by 800 gives a ratio of 2. A height of zero would
    // mean a division by zero, so the ratio is then left at its default.
    if (t->viewHeight() > 0)
        a.widthHeightRatio = t->viewWidth() / t->viewHeight();
    auto picking = MyImagePicker_c::localImagePicker(std::move(a));
    const std::optional<MySrcImage_c> picked = co_await picking;
    // a cancelled or failed pick, or a store gone meanwhile, changes nothing
    if (!picked || picked->src.isEmpty() || !store)
        co_return;
    MyPopup::get().snack(QStringLiteral("这可能需要重启App生效"), QString());
    // The record is looked up only after the wait, as a reference into the store, so the
    // assignment changes just one picture and keeps whatever else was altered meanwhile.
    MyThemeBackgroundImg_c &pics = night ? store->nightBackgroundImg : store->lightBackgroundImg;
    (musicWarp ? pics.musicWarpImg : pics.img) = *picked;
    // If the page was closed during the pick, the picture is still saved, straight through the
    // store; there is then no page left to emit the signal.
    if (self)
        self->savePictures(night);
    else if (night)
        store->saveNightBackgroundImg();
    else
        store->saveLightBackgroundImg();
}

QCoro::Task<> WvnThemeSettingPage::removePicture(bool night, bool musicWarp)
{
    QPointer<WvnThemeSettingPage> self(this);
    MyAlertOptions o;
    // the alert's result is set after its button's action, which closes it first
    auto confirmed = std::make_shared<bool>(false);
    // The flag is shared because the action is moved into the alert while the coroutine still
    // needs to read it. Closing the alert in another way leaves it false, and nothing is removed.
    o.onConfirm = [confirmed]() -> std::optional<QVariant> {
        *confirmed = true;
        MySheets::get().back();
        return QVariant(true);
    };
    auto asking = MySheets::showAlert(night ? QStringLiteral("是否移除自定义背景图片") : QStringLiteral("是否移除自定义背景图"),
                                      std::move(o));
    co_await asking;
    ThemeStore *t = m_theme.data();
    if (!*confirmed || !t)
        co_return;
    MyThemeBackgroundImg_c &pics = night ? t->nightBackgroundImg : t->lightBackgroundImg;
    (musicWarp ? pics.musicWarpImg : pics.img).reset();
    if (self)
        self->savePictures(night);
    else if (night)
        t->saveNightBackgroundImg();
    else
        t->saveLightBackgroundImg();
}

// Makes the dialog's rows from `m_weatherOn`, a flat list with the day choices first and the night
// choices after them. That list must be filled before this is called.
QList<MySettingListItemData_c> WvnThemeSettingPage::weatherDialogRows()
{
    QList<MySettingListItemData_c> rows;
    const auto section = [&](bool night) {
        const QList<WeatherType_e> &kinds
            = night ? MusicWarpBackgroundType_c::nightChoices() : MusicWarpBackgroundType_c::dayChoices();
        // Shifts night rows past the day ones: with five day choices, night choice 2 sits at slot
        // 7.
        const int offset = night ? int(MusicWarpBackgroundType_c::dayChoices().size()) : 0;
        for (int i = 0; i < kinds.size(); ++i) {
            // The switch's own new value is ignored, since tapWeather() flips the stored flag
            // itself. value() gives false for a slot that does not exist.
            MySettingListItemData_c r = MySettingListItemData_c::buildSwitchBool(
                m_weatherOn.value(offset + i), weatherKindText(kinds.at(i)), [this, night, i](bool) { tapWeather(night, i); });
            rows << r;
        }
    };
    rows << themeHeading("白昼主题时使用的天气：");
    section(false);
    rows << themeHeading("夜间主题时使用的天气：");
    section(true);
    return rows;
}

QCoro::Task<> WvnThemeSettingPage::showWeatherDialog()
{
    // The flags are filled anew from the kinds now in use, day first and then night, before the
    // controller below reads them for its rows. Another order would attach switches to the wrong
    // kinds.
    m_weatherOn.clear();
    const QList<WeatherType_e> day = MusicWarpBackgroundType_c::lightWeather();
    const QList<WeatherType_e> night = MusicWarpBackgroundType_c::nightWeather();
    for (WeatherType_e t : MusicWarpBackgroundType_c::dayChoices())
        m_weatherOn << day.contains(t);
    for (WeatherType_e t : MusicWarpBackgroundType_c::nightChoices())
        m_weatherOn << night.contains(t);
    auto *controller = new MySimpleListController(weatherDialogRows(), false, this);
    m_weather = controller;
    QPointer<WvnThemeSettingPage> self(this);
    auto showing = MySheets::showSelect(QStringLiteral("天气背景类型"), controller,
        QStringLiteral("选择当『播放页面背景样式』选择『天气』时，启用的天气背景类型，切换歌曲生效。"));
    co_await showing;
    if (controller == m_weather.data() && self) // a second dialog may have replaced it meanwhile
        self->m_weather.clear();
    // The controller is a child of the page, so a destroyed page has already deleted it; only a
    // living page has to dispose of it here.
    if (self)
        controller->deleteLater();
}

// Flips one switch and offers the whole resulting set to MusicWarpBackgroundType_c, which may
// refuse it. `kindIndex` counts within its own section, so it is first shifted to the flat slot
// that weatherDialogRows() uses.
void WvnThemeSettingPage::tapWeather(bool night, int kindIndex)
{
    const QList<WeatherType_e> &dayKinds = MusicWarpBackgroundType_c::dayChoices();
    const QList<WeatherType_e> &nightKinds = MusicWarpBackgroundType_c::nightChoices();
    const int at = (night ? int(dayKinds.size()) : 0) + kindIndex;
    if (at < 0 || at >= m_weatherOn.size())
        return;
    m_weatherOn[at] = !m_weatherOn[at];
    // The set is collected from the flags across both sections, because a tap in one must pass on
    // the other's choices too.
    QList<WeatherType_e> on;
    for (int i = 0; i < dayKinds.size(); ++i)
        if (m_weatherOn.value(i))
            on << dayKinds.at(i);
    for (int i = 0; i < nightKinds.size(); ++i)
        if (m_weatherOn.value(int(dayKinds.size()) + i))
            on << nightKinds.at(i);
    // A refusal undoes the flip, which keeps the flags equal to what is in use. The message goes
    // by the section tapped, the only one whose flags had changed.
    if (!MusicWarpBackgroundType_c::setUseWeatherType(on)) {
        m_weatherOn[at] = !m_weatherOn[at];
        MyPopup::get().toast(night ? QStringLiteral("夜间主题至少需要启用一种天气")
                                   : QStringLiteral("白昼主题至少需要启用一种天气"));
    }
    // Runs after a refusal as well: the rows are rebuilt from the restored flag, so the tapped
    // switch returns to its former position.
    if (m_weather) {
        m_weather->update_list(weatherDialogRows());
        m_weather->notify();
    }
}

// ---------------------------------------------------------------- window scale and margins

WvnWindowPaddingPage::WvnWindowPaddingPage(ThemeStore *theme, QObject *parent)
    : QObject(parent)
    , m_theme(theme)
{
    if (ThemeStore *t = theme) {
        connect(t, &MyStore::changed, this, &WvnWindowPaddingPage::changed);
        connect(t, &MyThemeStoreBase::viewChanged, this, &WvnWindowPaddingPage::changed);
    }
}

QString WvnWindowPaddingPage::title(Stepper s)
{
    switch (s) {
    case Scale: return QStringLiteral("缩放");
    case Top: return QStringLiteral("屏幕上边距");
    case Bottom: return QStringLiteral("屏幕下边距");
    case Left: return QStringLiteral("屏幕左边距");
    case Right: return QStringLiteral("屏幕右边距");
    }
    return {};
}

// Only the scale has a lower limit of its own; a margin may shrink to nothing but not below.
double WvnWindowPaddingPage::minimum(Stepper s)
{
    return s == Scale ? ThemeStore::minWindowScan : 0.0;
}

double WvnWindowPaddingPage::maximum(Stepper s)
{
    return s == Scale ? ThemeStore::maxWindowScan : maxMargin;
}

QString WvnWindowPaddingPage::label(double value)
{
    // Cuts the fraction off and does not round: 1.25 shows as "125 %" and 0.999 as "99 %". A value
    // that is not finite shows as 0, because converting it to an integer would be undefined.
    const double shown = std::trunc(value * 100);
    return QString::number(std::isfinite(shown) ? qint64(shown) : 0) + QStringLiteral(" %");
}

// Without a store each stepper stands at its reset value, so the page still has something to show.
double WvnWindowPaddingPage::valueOf(Stepper s) const
{
    const ThemeStore *t = m_theme.data();
    if (!t)
        return resetValue(s);
    switch (s) {
    case Scale: return t->windowScan;
    case Top: return t->windowPadding.top;
    case Bottom: return t->windowPadding.bottom;
    case Left: return t->windowPadding.left;
    case Right: return t->windowPadding.right;
    }
    return 0;
}

QStringList WvnWindowPaddingPage::labels() const
{
    QStringList out;
    // The order is fixed as scale, top, bottom, left, right; a view that picks labels by position
    // depends on it.
    for (Stepper s : {Scale, Top, Bottom, Left, Right})
        out << label(valueOf(s));
    return out;
}

bool WvnWindowPaddingPage::stepDown(int stepper)
{
    // The number comes in as a plain int, so it is checked before it is cast to the enum.
    if (stepper < Scale || stepper > Right)
        return false;
    const Stepper s = Stepper(stepper);
    const double v = valueOf(s) - step;
    // A step that would pass the limit is refused whole, not shortened: a margin smaller than one
    // step stays where it is. The false result tells the caller that the value did not move.
    if (v < minimum(s))
        return false;
    apply(s, v);
    return true;
}

bool WvnWindowPaddingPage::stepUp(int stepper)
{
    if (stepper < Scale || stepper > Right)
        return false;
    const Stepper s = Stepper(stepper);
    // Mirrors stepDown(): a value exactly at the maximum is still accepted, and the first step
    // beyond it is refused.
    const double v = valueOf(s) + step;
    if (v > maximum(s))
        return false;
    apply(s, v);
    return true;
}

// Goes straight to the reset value without comparing it with the limits; an unknown stepper is
// ignored.
void WvnWindowPaddingPage::reset(int stepper)
{
    if (stepper >= Scale && stepper <= Right)
        apply(Stepper(stepper), resetValue(Stepper(stepper)));
}

void WvnWindowPaddingPage::apply(Stepper s, double value)
{
    ThemeStore *t = m_theme.data();
    if (!t)
        return;
    if (s == Scale) {
        detach(t->setWindowScan(value), "WvnWindowPaddingPage.scale");
    } else {
        // The store takes all four margins at once, so the present ones are copied and a single
        // side is replaced; the other three go back unchanged.
        MyPadding_c p = t->windowPadding;
        (s == Top ? p.top : s == Bottom ? p.bottom : s == Left ? p.left : p.right) = value;
        detach(t->setWindowPadding(p), "WvnWindowPaddingPage.padding");
    }
    // Emitted without waiting for the detached set to finish, so views read the values again right
    // away.
    emit changed();
}
