/*
 * Turns one theme store record into editable rows, each a Control whose closures read, apply and
 * preview a single field. build() makes the list for the current style, and rows() flattens it
 * into maps for QML, reading every value afresh. Edits come back by key: find() picks the control,
 * and its apply takes a copy of the whole record, changes one field and commits the copy to the
 * store. The store's changed signal is passed on as the page's own, which makes QML read the rows
 * again. An invalid QVariant means "no value" throughout: a number then takes its default and a
 * colour becomes unset.
 */
#include "app/settings/lyric_style_page.h"

#include "app/settings/lyric_setting_page.h"
#include "quillon/manager/sheet.h"
#include "quillon/util/async.h"
#include "store/shell/theme_store.h"

#include <cmath>

namespace {

using Control = WvnLyricStylePage::Control;

// fromRgba keeps the alpha byte, which QColor's QRgb constructor ignores: 0xB2 is 178 of 255,
// about 70% opaque.
const QColor kPlain = QColor::fromRgba(0xB2C8D2E6);
const QColor kSelect = QColor::fromRgba(0xFF66CCFF);

// Gives none for an invalid or null variant, text that is no number, NaN and infinity, so the
// setters see either a finite number or a request for the default. "51.5" passes as 51.5, "abc"
// gives none.
std::optional<double> numberOf(const QVariant &v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return v.isValid() && !v.isNull() && ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// An unset colour becomes an invalid variant, which rows() and pickColor() test for before falling
// back to the default colour.
QVariant colorValue(const MyArgb &c)
{
    return c ? QVariant(QColor::fromRgba(*c)) : QVariant();
}

// The way back from colorValue(): null or anything that makes no valid QColor clears the field,
// and alpha is kept because rgba() includes it.
MyArgb argbOf(const QVariant &v)
{
    const QColor c = v.value<QColor>();
    return v.isValid() && !v.isNull() && c.isValid() ? MyArgb(c.rgba()) : std::nullopt;
}

// These codes belong to the page and do not depend on the enumeration's own numbers. An alignment
// outside the three gives 0, which alignOf() does not recognise and so never writes back as one of
// them.
int alignCode(MyTextAlign_e a)
{
    switch (a) {
    case MyTextAlign_e::Start: return 1;
    case MyTextAlign_e::Center: return 2;
    case MyTextAlign_e::End: return 3;
    default: return 0;
    }
}

// An unknown code yields the fallback. The align control passes the field's current value there,
// so a stray code, or a null that converts to 0, leaves the alignment as it was.
MyTextAlign_e alignOf(const QVariant &v, MyTextAlign_e fallback)
{
    switch (v.toInt()) {
    case 1: return MyTextAlign_e::Start;
    case 2: return MyTextAlign_e::Center;
    case 3: return MyTextAlign_e::End;
    default: return fallback;
    }
}

// Matches the enumerators one by one instead of casting, so a number from QML that names neither
// of the first two ends as BlackShadow, not as an undeclared value.
MyTextShadowStyle_e shadowOf(const QVariant &v)
{
    switch (v.toInt()) {
    case int(MyTextShadowStyle_e::None): return MyTextShadowStyle_e::None;
    case int(MyTextShadowStyle_e::LightShimmer): return MyTextShadowStyle_e::LightShimmer;
    default: return MyTextShadowStyle_e::BlackShadow;
    }
}

// The controls of one record R, applied through `commit` (the theme store's operation,
// told whether the row is written now).
template<class R> struct Builder {
    // Returns the record by value, so an edit never touches the store's own copy before commit.
    std::function<R()> read;
    std::function<void(R, bool)> commit;
    QList<Control> out;

    // applies a change to a copy of the held record; shared by the controls (a control
    // never holds the builder, which holds the controls)
    std::function<void(std::function<void(R &)>, bool)> editor() const
    {
        // Copies of read and commit are captured, not this: the builder is a local of build() and
        // is gone by the time a control runs.
        return [read = read, commit = commit](std::function<void(R &)> fn, bool writeRow) {
            // Read at the moment of the edit, so that changing one field keeps whatever the other
            // fields hold by then.
            R r = read();
            fn(r);
            commit(std::move(r), writeRow);
        };
    }
    // The titles are Chinese and need UTF-8 decoding; block, type and key are plain ASCII, for
    // which Latin-1 is enough.
    Control base(const char *block, const char *type, const char *key, const char *title)
    {
        Control c;
        c.block = QString::fromLatin1(block);
        c.type = QString::fromLatin1(type);
        c.key = QString::fromLatin1(key);
        c.title = QString::fromUtf8(title);
        return c;
    }
    // a number through its setter; none restores the setter's default
    void number(const char *block, const char *type, const char *key, const char *title, double step,
                const char *labelKind, std::function<double(const R &)> get,
                std::function<void(R &, std::optional<double>)> set, double scale = 1)
    {
        Control c = base(block, type, key, title);
        c.step = step;
        c.scale = scale;
        c.labelKind = QString::fromLatin1(labelKind);
        c.get = [r = read, get] { return QVariant(get(r())); };
        // apply and preview differ only in the flag that reaches commit. The inner lambda may
        // borrow v and set by reference because the editor calls it before returning.
        c.apply = [edit = editor(), set](const QVariant &v) { edit([&](R &r) { set(r, numberOf(v)); }, true); };
        c.preview = [edit = editor(), set](const QVariant &v) { edit([&](R &r) { set(r, numberOf(v)); }, false); };
        out << c;
    }
    // The pointer to member selects the field, and the value is stored directly, with no setter in
    // between.
    void flag(const char *key, const char *title, bool R::*field, const char *secondary = "")
    {
        Control c = base("list", "switch", key, title);
        c.secondary = QString::fromUtf8(secondary);
        c.get = [r = read, field] { return QVariant(r().*field); };
        c.apply = [edit = editor(), field](const QVariant &v) { edit([&](R &r) { r.*field = v.toBool(); }, true); };
        out << c;
    }
    // Clearing stores none in the record, not def. The default stays in the control, so an unset
    // colour remains distinguishable from one that was picked and happens to be equal.
    void color(const char *key, const char *title, MyArgb R::*field, QColor def, bool preset = true)
    {
        Control c = base("list", "color", key, title);
        c.defaultColor = def;
        c.presetDefault = preset;
        c.get = [r = read, field] { return colorValue(r().*field); };
        c.apply = [edit = editor(), field](const QVariant &v) { edit([&](R &r) { r.*field = argbOf(v); }, true); };
        out << c;
    }
    void align(const char *block, const char *key, const char *title, MyTextAlign_e R::*field)
    {
        Control c = base(block, "align", key, title);
        c.get = [r = read, field] { return QVariant(alignCode(r().*field)); };
        // The field's present value is the fallback, read from the copy being edited.
        c.apply = [edit = editor(), field](const QVariant &v) { edit([&](R &r) { r.*field = alignOf(v, r.*field); }, true); };
        out << c;
    }
    // Exchanges the enumeration's own integers with QML, unlike align(), and uses a fixed key, so
    // a page can hold only one such row.
    void shadow(MyTextShadowStyle_e R::*field)
    {
        Control c = base("text", "shadow", "textShadowStyle", "字体描边阴影");
        c.get = [r = read, field] { return QVariant(int(r().*field)); };
        c.apply = [edit = editor(), field](const QVariant &v) { edit([&](R &r) { r.*field = shadowOf(v); }, true); };
        out << c;
    }
};

} // namespace

WvnLyricStylePage::WvnLyricStylePage(ThemeStore *theme, QObject *parent)
    : QObject(parent)
    , m_theme(theme)
{
    // Signal to signal: a change made elsewhere in the store also refreshes this page. The
    // controls need no rebuild for it, since each get reads the record again.
    if (theme)
        connect(theme, &MyStore::changed, this, &WvnLyricStylePage::changed);
    // The style is still empty here, so no branch matches and the page has no rows until
    // setStyle() is called.
    build();
}

// build() emits changed itself once the new list is in place, so nothing is emitted here.
void WvnLyricStylePage::setStyle(const QString &style)
{
    if (style == m_style)
        return;
    m_style = style;
    build();
}

QString WvnLyricStylePage::title() const
{
    if (m_style == u"desktop")
        return QStringLiteral("桌面歌词样式");
    if (m_style == u"statuBar")
        return QStringLiteral("状态栏歌词样式");
    if (m_style == u"barrage")
        return QStringLiteral("歌词弹幕样式");
    if (m_style == u"scroll")
        return QStringLiteral("滚动歌词样式");
    return {};
}

// The scroll page gets an empty tip, as it has no overlay whose area could be shown.
QString WvnLyricStylePage::tip() const
{
    if (m_style == u"desktop")
        return QStringLiteral("• 在当前页面将会显示桌面歌词的范围提示\n• 注意：悬浮歌词范围越大性能负担越重！");
    if (m_style == u"statuBar")
        return QStringLiteral("在当前页面将会显示状态栏歌词的范围提示");
    if (m_style == u"barrage")
        return QStringLiteral("• 在当前页面将会显示歌词弹幕的范围提示\n• 注意：悬浮歌词范围越大性能负担越重！");
    return {};
}

// Replaces the whole list, so pointers obtained from find() or controls() before this call must
// not be used after it. Without a store, or with an unknown style, the list stays empty and
// changed is still emitted.
void WvnLyricStylePage::build()
{
    m_controls.clear();
    // The closures made below keep this raw pointer, not the QPointer, so the store has to outlive
    // the controls.
    ThemeStore *t = m_theme;
    if (!t) {
        emit changed();
        return;
    }
    // Shared by the three overlay pages; the record type is deduced from what the builder reads,
    // so each record needs offsetTime and setOffsetTime.
    const auto offsetOf = [](auto &b, const char *title) {
        using R = std::decay_t<decltype(b.read())>;
        // step() derives the amount of an "offset" row from its direction argument and not from
        // the 1 given here.
        b.number("text", "offset", "offsetTime", title, 1, "", [](const R &r) { return r.offsetTime; },
                 [](R &r, std::optional<double> v) { r.setOffsetTime(v); });
    };
    if (m_style == u"desktop") {
        using R = CantrelDesktopStyle_c;
        // writeRow travels from the control to the store's operation unchanged: true from apply,
        // false from preview.
        Builder<R> b{[t] { return t->lyricDesktopStyle.value(); }, [t](R r, bool writeRow) { t->setLyricDesktopStyle(std::move(r), true, writeRow); }};
        b.number("text", "step", "lyricNum", "歌词句数量", 1, "count", [](const R &r) { return double(r.lyricNum); },
                 [](R &r, std::optional<double> v) {
                     // The count is whole, so 2.6 becomes 3; none is passed on as none and leaves
                     // the choice of default to the setter.
                     r.setLyricNum(v ? std::optional<qint64>(qint64(std::llround(*v))) : std::nullopt);
                 });
        b.number("text", "step", "fontSize", "字体大小", 3, "whole", [](const R &r) { return r.fontSize; },
                 [](R &r, std::optional<double> v) { r.setFontSize(v); });
        b.shadow(&R::textShadowStyle);
        offsetOf(b, "桌面歌词偏移时间");
        b.color("fontColor", "字体颜色", &R::fontColor, kPlain);
        b.color("selectFontColor", "正在播放的字体颜色", &R::selectFontColor, kSelect);
        b.flag("isBlod", "字体加粗", &R::isBlod);
        b.flag("showTranslate", "显示翻译", &R::showTranslate);
        b.flag("enableMuiltLine", "允许换行", &R::enableMuiltLine, "当单句歌词太长时允许自动换行");
        b.flag("showAppendInfo", "显示歌曲名和艺术家", &R::showAppendInfo);
        b.flag("hideWhenPause", "暂停播放时隐藏", &R::hideWhenPause);
        b.flag("hideWhenInMusicWarp", "在播放页面时隐藏", &R::hideWhenInMusicWarp);
        b.align("position", "textAlign", "位置", &R::textAlign);
        b.align("position", "appendInfoTextAlign", "歌曲名称位置", &R::appendInfoTextAlign);
        // Written without a setter, so the default and the range are kept here: none gives 0.1 and
        // 1.3 gives 1.0. NaN, which clamp would let through, was already dropped by numberOf().
        b.number("position", "slider", "hBarrageDy", "横屏 - 上下位置", 0, "", [](const R &r) { return r.hBarrageDy; },
                 [](R &r, std::optional<double> v) { r.hBarrageDy = std::clamp(v.value_or(0.1), 0.0, 1.0); });
        b.number("position", "slider", "hBarrageDx", "横屏 - 左右位置", 0, "", [](const R &r) { return r.hBarrageDx; },
                 [](R &r, std::optional<double> v) { r.hBarrageDx = std::clamp(v.value_or(0.0), 0.0, 1.0); });
        b.number("position", "slider", "hWidth", "横屏 - 宽度", 0, "", [](const R &r) { return r.hWidth; },
                 [](R &r, std::optional<double> v) { r.setHWidth(v.value_or(1)); });
        m_controls = b.out;
    } else if (m_style == u"statuBar") {
        using R = CantrelStatuBarStyle_c;
        Builder<R> b{[t] { return t->lyricStatuBarStyle.value(); }, [t](R r, bool writeRow) { t->setLyricStatuBarStyle(std::move(r), true, writeRow); }};
        b.number("text", "step", "fontSize", "字体大小", 1, "whole", [](const R &r) { return r.fontSize; },
                 [](R &r, std::optional<double> v) { r.setFontSize(v); });
        b.shadow(&R::textShadowStyle);
        offsetOf(b, "状态栏歌词-偏移时间");
        b.color("fontColor", "字体颜色", &R::fontColor, kSelect);
        b.flag("isBlod", "字体加粗", &R::isBlod);
        b.flag("showTranslate", "显示翻译", &R::showTranslate);
        b.flag("hideWhenPause", "暂停播放时隐藏", &R::hideWhenPause);
        // This field spans 0 to 70 on the bar instead of 0 to 1. The middle position 0.5 writes
        // 35, and the default 40 shows at 40 / 70, about 0.57.
        b.number("position", "slider", "vBarrageDyPx", "竖屏 - 上下位置", 0, "", [](const R &r) { return r.vBarrageDyPx; },
                 [](R &r, std::optional<double> v) { r.setVBarrageDyPx(v.value_or(40)); }, 70);
        b.number("position", "slider", "vBarrageDx", "竖屏 - 左右位置", 0, "", [](const R &r) { return r.vBarrageDx; },
                 [](R &r, std::optional<double> v) { r.setVBarrageDx(v.value_or(0.4)); });
        b.number("position", "slider", "hBarrageDyPx", "横屏 - 上下位置", 0, "", [](const R &r) { return r.hBarrageDyPx; },
                 [](R &r, std::optional<double> v) { r.setHBarrageDyPx(v.value_or(40)); }, 70);
        b.number("position", "slider", "hBarrageDx", "横屏 - 左右位置", 0, "", [](const R &r) { return r.hBarrageDx; },
                 [](R &r, std::optional<double> v) { r.setHBarrageDx(v.value_or(0.4)); });
        b.number("position", "slider", "widthPercent", "宽度", 0, "", [](const R &r) { return r.widthPercent; },
                 [](R &r, std::optional<double> v) { r.setWidthPercent(v.value_or(0.5)); });
        m_controls = b.out;
    } else if (m_style == u"barrage") {
        using R = CantrelBarrageStyle_c;
        Builder<R> b{[t] { return t->lyricBarrageStyle.value(); }, [t](R r, bool writeRow) { t->setLyricBarrageStyle(std::move(r), true, writeRow); }};
        b.number("text", "step", "fontSize", "字体大小", 3, "decimal", [](const R &r) { return r.fontSize; },
                 [](R &r, std::optional<double> v) { r.setFontSize(v); });
        b.shadow(&R::textShadowStyle);
        offsetOf(b, "歌词弹幕 - 偏移时间");
        b.color("fontColor", "字体颜色", &R::fontColor, kPlain);
        b.color("selectFontColor", "正在播放的字体颜色", &R::selectFontColor, kSelect);
        b.flag("isBlod", "字体加粗", &R::isBlod);
        b.flag("showTranslate", "显示翻译", &R::showTranslate);
        b.number("position", "slider", "hBarrageDy", "横屏 - 上下位置", 0, "", [](const R &r) { return r.hBarrageDy; },
                 [](R &r, std::optional<double> v) { r.setHBarrageDy(v.value_or(0.2)); });
        // Key and field are spelled Hight while the setter is spelled Height; lookups have to use
        // the key exactly as written here.
        b.number("position", "slider", "hBarrageHight", "横屏 - 范围高度", 0, "", [](const R &r) { return r.hBarrageHight; },
                 [](R &r, std::optional<double> v) { r.setHBarrageHeight(v.value_or(0.2)); });
        m_controls = b.out;
    } else if (m_style == u"scroll") {
        using R = CantrelScrollStyle_c;
        // The write flag is ignored, so every commit saves. The save takes no record, hence the
        // assignment must come first.
        Builder<R> b{[t] { return t->lyricScrollStyle.value(); }, [t](R r, bool) {
                         t->lyricScrollStyle.assign(std::move(r));
                         t->saveLyricScrollStyle();
                     }};
        b.number("text", "step", "fontSize", "字体大小", 3, "decimal", [](const R &r) { return r.fontSize; },
                 [](R &r, std::optional<double> v) { r.setFontSize(v); });
        b.number("text", "step", "selectFontSize", "正在播放的字体大小", 3, "decimal", [](const R &r) { return r.selectFontSize; },
                 [](R &r, std::optional<double> v) { r.setSelectFontSize(v); });
        b.number("text", "step", "itemLinePadding", "行距", 3, "decimal", [](const R &r) { return r.itemLinePadding; },
                 [](R &r, std::optional<double> v) { r.setItemLinePadding(v); });
        b.align("text", "textAlign", "位置", &R::textAlign);
        // unset: the theme's text colours, no preset
        const MyTheme_c &theme = t->theme();
        b.color("fontColor", "字体颜色", &R::fontColor, theme.textCrossColor(), false);
        b.color("selectFontColor", "正在播放的字体颜色", &R::selectFontColor, theme.textMainColor(), false);
        b.flag("isBlod", "字体加粗", &R::isBlod);
        b.flag("isBlodSelect", "正在播放的字体加粗", &R::isBlodSelect);
        m_controls = b.out;
    }
    // Emitted last, so that a listener calling rows() at once gets the finished list.
    emit changed();
}

QVariantList WvnLyricStylePage::rows() const
{
    QVariantList out;
    for (const Control &c : m_controls) {
        const QVariant v = c.get ? c.get() : QVariant();
        QVariantMap m{{QStringLiteral("block"), c.block}, {QStringLiteral("type"), c.type}, {QStringLiteral("key"), c.key},
                      {QStringLiteral("title"), c.title}, {QStringLiteral("secondary"), c.secondary}, {QStringLiteral("value"), v}};
        if (c.type == u"step") {
            const double d = v.toDouble();
            // A count of 3.0 reads " 3 句 ", a whole 51.6 rounds to "52", and a decimal 51 keeps
            // its tenth as "51.0".
            if (c.labelKind == u"count")
                m[QStringLiteral("label")] = QStringLiteral(" ") + QString::number(qint64(d)) + QStringLiteral(" 句 ");
            else if (c.labelKind == u"whole")
                m[QStringLiteral("label")] = QString::number(qint64(std::llround(d)));
            else
                m[QStringLiteral("label")] = WvnLyricSettingPage::fontSizeText(d);
            m[QStringLiteral("icon")] = c.labelKind == u"count" ? QString() : QStringLiteral("textSize");
        } else if (c.type == u"offset") {
            m[QStringLiteral("label")] = WvnLyricSettingPage::offsetText(v.toDouble());
            m[QStringLiteral("side")] = WvnLyricSettingPage::offsetLabelOf(v.toDouble());
        } else if (c.type == u"slider") {
            // The inverse of slide(): a value of 35 at scale 70 gives 0.5. A zero scale gives 0
            // instead of dividing by it.
            m[QStringLiteral("position")] = c.scale != 0 ? v.toDouble() / c.scale : 0.0;
        } else if (c.type == u"color") {
            const bool set = v.isValid() && !v.isNull();
            m[QStringLiteral("isSet")] = set;
            m[QStringLiteral("color")] = set ? v.value<QColor>() : c.defaultColor;
            // the scroll page says "默认" while a colour is unset
            m[QStringLiteral("label")] = !set && !c.presetDefault ? QStringLiteral("默认") : QString();
        }
        out << m;
    }
    return out;
}

// Returns null for a key the current page lacks. The pointer refers into m_controls and lasts only
// until the next build().
const WvnLyricStylePage::Control *WvnLyricStylePage::find(const QString &key) const
{
    for (const Control &c : m_controls)
        if (c.key == key)
            return &c;
    return nullptr;
}

void WvnLyricStylePage::step(const QString &key, int direction)
{
    const Control *c = find(key);
    if (!c || !c->apply)
        return;
    // For an offset the size of direction picks the amount: 10 or more either way moves by 1.0,
    // less by 0.1. Other rows use only the sign, so a font size of 51 with step 3 and direction -1
    // becomes 48. A direction of 0 counts as plus.
    const double amount = c->type == u"offset" ? (std::abs(direction) >= 10 ? 1.0 : 0.1) : c->step;
    const int sign = direction < 0 ? -1 : 1;
    double next = c->get().toDouble() + sign * amount;
    // Adding 0.1 repeatedly drifts in binary: 0.2 + 0.1 is 0.30000000000000004, which rounding to
    // 3 and dividing by 10 brings back to 0.3.
    if (c->type == u"offset")
        next = std::round(next * 10) / 10; // tenths stay tenths
    c->apply(next);
}

void WvnLyricStylePage::resetField(const QString &key)
{
    // The control does not know its numeric default; the null value lets the setter, or the lambda
    // around it, supply it.
    if (const Control *c = find(key); c && c->apply)
        c->apply(QVariant());
}

void WvnLyricStylePage::slide(const QString &key, double position, bool settled)
{
    const Control *c = find(key);
    // clamp returns NaN unchanged, so a position that is not finite has to be refused before it.
    if (!c || !std::isfinite(position))
        return;
    // While dragging, preview changes the record without asking for a write; a control that has no
    // preview is applied in full instead.
    const auto &apply = settled || !c->preview ? c->apply : c->preview;
    // The position is clamped before scaling, so 1.2 on a scale of 70 writes 70.
    if (apply)
        apply(std::clamp(position, 0.0, 1.0) * c->scale);
}

void WvnLyricStylePage::toggle(const QString &key)
{
    // Negates the value held now, not one sent from QML, so an outdated row cannot set the wrong
    // state.
    if (const Control *c = find(key); c && c->apply)
        c->apply(!c->get().toBool());
}

void WvnLyricStylePage::choose(const QString &key, int value)
{
    // The meaning of the integer belongs to the control: an unknown code leaves an alignment alone
    // but turns a shadow into the black one.
    if (const Control *c = find(key); c && c->apply)
        c->apply(value);
}

void WvnLyricStylePage::setColor(const QString &key, const QColor &color)
{
    // The type test matters because a colour does not convert to a number: sent to a numeric row,
    // it would reset that field to its default. An invalid colour clears the field.
    if (const Control *c = find(key); c && c->apply && c->type == u"color")
        c->apply(color.isValid() ? QVariant(color) : QVariant());
}

void WvnLyricStylePage::pickColor(const QString &key)
{
    const Control *c = find(key);
    if (!c || c->type != u"color")
        return;
    const QVariant v = c->get();
    // An unset field opens the sheet on the colour its swatch shows.
    const QColor start = v.isValid() && !v.isNull() ? v.value<QColor>() : c->defaultColor;
    const QList<QColor> presets = c->presetDefault ? QList<QColor>{c->defaultColor} : QList<QColor>{};
    // each colour picked applies at once, found again by its key: the page may have gone
    auto opening = MySheets::showSelectColor(start,
        [self = QPointer<WvnLyricStylePage>(this), key](const QColor &picked) {
            if (self)
                self->setColor(key, picked);
        },
        presets, c->title);
    // This method is no coroutine and cannot await the sheet, so the task is handed over. The
    // control pointer is not used past this point; the callback holds only the key.
    detach(std::move(opening), "WvnLyricStylePage.pickColor");
}

void WvnLyricStylePage::askReset()
{
    MyAlertOptions o;
    o.contentStr = QStringLiteral("这将放弃当前的所有样式修改，恢复默认的样式");
    o.textCancel = QStringLiteral(" 取消 ");
    o.textConfirm = QStringLiteral(" 确定 ");
    // The page can be destroyed while the question is open, so the callback holds a QPointer and
    // does nothing to the styles once it is null.
    o.onConfirm = [self = QPointer<WvnLyricStylePage>(this)]() -> std::optional<QVariant> {
        if (self)
            self->resetAll();
        return QVariant(true);
    };
    // The task is a parameter, so it lives in the coroutine's frame; a capture would vanish with
    // the temporary lambda. The answer is discarded, since onConfirm has already done the work.
    detach([](QCoro::Task<std::optional<QVariant>> asking) -> QCoro::Task<> { co_await std::move(asking); }(
               MySheets::showAlert(QStringLiteral("是否恢复默认样式?"), std::move(o))),
           "WvnLyricStylePage.reset");
}

// Replaces the entire record with a default-constructed one, so fields that have no row on the
// page are reset as well.
void WvnLyricStylePage::resetAll()
{
    ThemeStore *t = m_theme;
    if (!t)
        return;
    if (m_style == u"desktop")
        t->setLyricDesktopStyle(CantrelDesktopStyle_c());
    else if (m_style == u"statuBar")
        t->setLyricStatuBarStyle(CantrelStatuBarStyle_c());
    else if (m_style == u"barrage")
        t->setLyricBarrageStyle(CantrelBarrageStyle_c());
    else if (m_style == u"scroll") {
        // Same pair and order as the scroll page's commit: assign the record, then save what the
        // store now holds.
        t->lyricScrollStyle.assign(CantrelScrollStyle_c());
        t->saveLyricScrollStyle();
    }
}
