#pragma once

#include <QEvent>
#include <QHash>
#include <QLocale>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The application's translation table: locale name ("zh_CN", "en_US") to a table of
// key → text, built from view_str.inc.
class MyViewStr_c {
public:
    using Table = QHash<QString, QString>;
    // Built anew at each call; read once when the translations are set up.
    static QMap<QString, Table> keys();
    // The keys that have an accessor, in the order of the table.
    static QStringList accessorKeys();
};

// Translations by key. The text of a key, looked up anew at every call:
//   1. no current language: the key itself;
//   2. the table of the current locale ("en_US"), when it holds the key;
//   3. a table of the same language ("en_…"), when it holds the key;
//   4. the table of the fallback locale "zh_CN", when it holds the key;
//   5. the key itself, so a missing key shows as its name, never as an empty label.
// The current language follows the application's locale; on a locale change views
// retranslate (languageChanged).
class WvnTranslations : public QObject {
    Q_OBJECT
    // The texts of the accessor keys, for views: WvnViewStr.texts.signIn
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY languageChanged)
    Q_PROPERTY(QString localeName READ localeName NOTIFY languageChanged)
public:
    static constexpr const char *fallbackLocale = "zh_CN";

    // The one instance, made on first use with no tables and no language.
    static WvnTranslations &get();

    // The tables and the current language; the application root calls it once.
    void setTables(QMap<QString, MyViewStr_c::Table> tables);
    // The current language; none: keys show as themselves.
    void setLocale(std::optional<QLocale> locale);
    std::optional<QLocale> locale() const { return m_locale; }
    QString localeName() const { return m_locale ? m_locale->name() : QString(); }
    // Follows the application's locale from now on (QLocale()), and takes it now.
    void followApplicationLocale();

    Q_INVOKABLE QString text(const QString &key) const;
    QVariantMap texts() const;

signals:
    void languageChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WvnTranslations() = default;
    QMap<QString, MyViewStr_c::Table> m_tables;
    std::optional<QLocale> m_locale;
    bool m_following = false;
};

// The shared view texts by name: WvnViewStr_e::signIn() is the text of key "signIn"
// in the current language. One accessor per key marked Y in view_str.inc, so a view
// naming a key the table does not have does not build.
class WvnViewStr_e {
public:
    WvnViewStr_e() = delete;
#define WVN_VIEW_STR_Y(key) \
    static QString key() { return WvnTranslations::get().text(QStringLiteral(#key)); }
#define WVN_VIEW_STR_N(key)
#define WVN_VIEW_STR(key, text, accessor) WVN_VIEW_STR_##accessor(key)
#define WVN_VIEW_STR_EN(key, text)
#include "manager/view_str.inc"
#undef WVN_VIEW_STR
#undef WVN_VIEW_STR_EN
#undef WVN_VIEW_STR_Y
#undef WVN_VIEW_STR_N
};
