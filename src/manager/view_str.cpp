/*
 * Turns view_str.inc into translation tables and looks texts up in them. The list is included
 * several times, each time with its two row macros defined differently, so the key arrays, the
 * tables and the accessor list come from the same rows. The key arrays exist for the compile-time
 * checks. At run time WvnTranslations holds the tables and the current locale, and changing either
 * emits languageChanged so that bound views read their texts again.
 */
#include "manager/view_str.h"

#include <QCoreApplication>

#include <string_view>

namespace {

// Each Chinese row becomes its key as a string literal, and English rows expand to nothing; enKeys
// does the opposite.
constexpr std::string_view zhKeys[] = {
#define WVN_VIEW_STR(key, text, accessor) #key,
#define WVN_VIEW_STR_EN(key, text)
#include "manager/view_str.inc"
#undef WVN_VIEW_STR
#undef WVN_VIEW_STR_EN
};

constexpr std::string_view enKeys[] = {
#define WVN_VIEW_STR(key, text, accessor)
#define WVN_VIEW_STR_EN(key, text) #key,
#include "manager/view_str.inc"
#undef WVN_VIEW_STR
#undef WVN_VIEW_STR_EN
};

constexpr bool inZh(std::string_view key)
{
    for (const auto k : zhKeys)
        if (k == key)
            return true;
    return false;
}

constexpr bool enKeysAreInZh()
{
    for (const auto k : enKeys)
        if (!inZh(k))
            return false;
    return true;
}

constexpr bool zhKeysAreUnique()
{
    for (size_t a = 0; a < std::size(zhKeys); ++a)
        for (size_t b = a + 1; b < std::size(zhKeys); ++b)
            if (zhKeys[a] == zhKeys[b])
                return false;
    return true;
}

// a key of the English table must have its Chinese text, which every other language falls back to
static_assert(enKeysAreInZh(), "an English view string has no Chinese text");
// Without this check a repeated key would silently replace the earlier text when keys() inserts it
// into the hash.
static_assert(zhKeysAreUnique(), "a view string key is declared twice");

} // namespace

QMap<QString, MyViewStr_c::Table> MyViewStr_c::keys()
{
    Table zh;
    Table en;
// Both macros are active during one include, so a single pass fills the two tables.
#define WVN_VIEW_STR(key, text, accessor) zh.insert(QStringLiteral(#key), QStringLiteral(text));
#define WVN_VIEW_STR_EN(key, text) en.insert(QStringLiteral(#key), QStringLiteral(text));
#include "manager/view_str.inc"
#undef WVN_VIEW_STR
#undef WVN_VIEW_STR_EN
    return {{QStringLiteral("zh_CN"), zh}, {QStringLiteral("en_US"), en}};
}

QStringList MyViewStr_c::accessorKeys()
{
    QStringList out;
#define WVN_VIEW_STR_Y(key) out << QStringLiteral(#key);
#define WVN_VIEW_STR_N(key)
// The row's third argument is pasted into a macro name: Y appends the key, N expands to nothing,
// and a marker without such a macro does not build.
#define WVN_VIEW_STR(key, text, accessor) WVN_VIEW_STR_##accessor(key)
#define WVN_VIEW_STR_EN(key, text)
#include "manager/view_str.inc"
#undef WVN_VIEW_STR
#undef WVN_VIEW_STR_EN
#undef WVN_VIEW_STR_Y
#undef WVN_VIEW_STR_N
    return out;
}

WvnTranslations &WvnTranslations::get()
{
    static WvnTranslations t;
    return t;
}

void WvnTranslations::setTables(QMap<QString, MyViewStr_c::Table> tables)
{
    m_tables = std::move(tables);
    emit languageChanged();
}

void WvnTranslations::setLocale(std::optional<QLocale> locale)
{
    m_locale = std::move(locale);
    emit languageChanged();
}

void WvnTranslations::followApplicationLocale()
{
    // The filter is installed once, however often this is called. Before the application object
    // exists m_following stays false, so a later call can still install it.
    if (!m_following && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        m_following = true;
    }
    setLocale(QLocale());
}

bool WvnTranslations::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LocaleChange && watched == QCoreApplication::instance())
        setLocale(QLocale());
    // The event is passed on rather than consumed, so the application still handles its own locale
    // change.
    return QObject::eventFilter(watched, event);
}

QString WvnTranslations::text(const QString &key) const
{
    if (!m_locale)
        return key;
    const QString name = m_locale->name(); // language "_" country
    const auto holds = [&key](const MyViewStr_c::Table &t) { return t.constFind(key); };
    if (const auto it = m_tables.constFind(name); it != m_tables.cend())
        if (const auto t = holds(*it); t != it->cend())
            return *t;
    const QString language = name.section(u'_', 0, 0);
    // With tables en_US and zh_CN, locale en_GB finds no table of its own, then matches en_US by
    // "en"; a key missing there goes on to zh_CN. Tables are tried in key order, and the first
    // that holds the key wins.
    for (auto it = m_tables.cbegin(); it != m_tables.cend(); ++it)
        if (it.key() != name && it.key().section(u'_', 0, 0) == language)
            if (const auto t = holds(*it); t != it->cend())
                return *t;
    if (const auto it = m_tables.constFind(QLatin1String(fallbackLocale)); it != m_tables.cend())
        if (const auto t = holds(*it); t != it->cend())
            return *t;
    return key;
}

QVariantMap WvnTranslations::texts() const
{
    QVariantMap out;
    // text() gives a string even for an untranslated key, so every accessor key is present in the
    // map.
    for (const QString &key : MyViewStr_c::accessorKeys())
        out.insert(key, text(key));
    return out;
}
