/*
 * Supplies the interface with ready-made decorations, colours, wheel arithmetic, Markdown
 * conversion and link opening. The decoration methods build a MyDecoration_c and wrap it in a
 * QVariant; it is a snapshot, so a caller has to ask again after a theme change. The theme_s
 * object is read only after hasTheme_s has confirmed there is one. Links from openUrl pass through
 * MyLinkOpener_c::open, which checks the address before the replaceable opener sees it.
 */
#include "quillon/componets/global/kit.h"

#include "quillon/componets/global/progress.h"
#include "quillon/componets/global/scale.h"
#include "quillon/componets/global/text_style.h"
#include "quillon/store/theme_store_base.h"
#include "quillon/util/assets.h"
#include "quillon/util/logger.h"

#include <QFont>
#include <QFontInfo>
#include <QDesktopServices>
#include <QJSEngine>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QUrl>

namespace {

// Returned by reference, so setOpener replaces the very function that open calls. The static is
// built on first use, which makes it independent of the order in which other statics are
// initialised.
MyLinkOpener_c::Opener &opener()
{
    static MyLinkOpener_c::Opener o = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return o;
}

MyDecoration_c filled(const QColor &color, int radiusDu)
{
    MyDecoration_c d;
    d.color = color;
    d.corners = MyCorners_c::all(MyLen_c::units(radiusDu));
    return d;
}

} // namespace

bool MyLinkOpener_c::isWebAddress(const QUrl &url)
{
    // The host is required too: "https:page" has an accepted scheme but no host, so it is refused.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

bool MyLinkOpener_c::open(const QUrl &url)
{
    // The check comes before the opener, so a replacement set through setOpener is handed web
    // addresses only. False means either a refusal here or a failure reported by the opener.
    if (!isWebAddress(url)) {
        MyLogger::global().warning(MyLogItem(QStringLiteral("not a web address, not opened"), {url.toString()}));
        return false;
    }
    return opener() && opener()(url);
}

void MyLinkOpener_c::setOpener(Opener o)
{
    // An empty function restores the desktop's own handler, so the opener is never left unset.
    opener() = o ? std::move(o) : [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

MyKit *MyKit::create(QQmlEngine *, QJSEngine *engine)
{
    return new MyKit(engine);
}

QVariant MyKit::tagDecoration() const
{
    return QVariant::fromValue(filled(accentChipColor(), 12));
}

QVariant MyKit::tagContentDecoration() const
{
    return QVariant::fromValue(filled(MyThemeStoreBase::currentTheme().tagColor(), 15));
}

QVariant MyKit::loadingPanelDecoration() const
{
    return QVariant::fromValue(filled(accentChipColor(), 30));
}

QVariant MyKit::popupBoxDecoration(const QColor &color) const
{
    MyDecoration_c d = filled(color, 30);
    // The colour is ARGB: alpha 0x22 is 34 of 255, about 13% black.
    d.shadows = {MyShadow_c {QColor::fromRgba(0x22000000), {}, MyLen_c::units(6), MyLen_c::units(30), {}}};
    return QVariant::fromValue(d);
}

QVariant MyKit::bubbleDecoration() const
{
    MyDecoration_c d;
    d.color = accentChipColor();
    d.corners = MyBorderRadius::circularRInt(15).corners();
    return QVariant::fromValue(d);
}

QVariant MyKit::snackBarDecoration() const
{
    return QVariant::fromValue(filled(snackBarColor(), 15));
}

QVariant MyKit::contentButtonDecoration() const
{
    QColor c = MyThemeStoreBase::currentTheme().contentDecoration().contentBtnColor;
    // The fill is thinned to 70% of its own alpha when the window has a background style or image,
    // so that shows through: an alpha of 0.5 becomes 0.35. Multiplying keeps a colour that is
    // already translucent in proportion.
    if (MyGlobalStoreBase::hasTheme_s()) {
        const MyThemeStoreBase *t = MyGlobalStoreBase::theme_s();
        if (t->windowBackgroundStyle != MyThemeWindowBackgroundStyle_e::None || t->getBackgroundImg())
            c.setAlphaF(c.alphaF() * 0.7);
    }
    return QVariant::fromValue(filled(c, 50));
}

// Both arguments are optional. The gradient falls back from the caller's valid colours to the
// theme's bar gradient and then to plain white; the glow falls back from the caller's colour to
// the theme's bar colour and then to the default.
QVariant MyKit::progressFillDecoration(const QVariant &color, const QVariant &gradient) const
{
    const MyThemeProgress_c &p = MyThemeStoreBase::currentTheme().progress();
    MyDecoration_c d;
    d.corners = MyCorners_c::all(MyLen_c::units(125));
    QList<QColor> stops;
    // Entries that don't convert to a valid colour are dropped. If none is left, the list counts
    // as not given.
    for (const QVariant &v : gradient.toList())
        if (const QColor c = v.value<QColor>(); c.isValid())
            stops << c;
    d.gradient = !stops.isEmpty() ? stops
        : !p.barGradient.isEmpty() ? p.barGradient
                                   : QList<QColor> {QColor(Qt::white), QColor(Qt::white)};
    QColor glow = color.value<QColor>();
    // An unset or null value and one that isn't a colour all lead to the fallback.
    if (!color.isValid() || color.isNull() || !glow.isValid())
        glow = p.barColor.value_or(defaultGlowColor());
    const MyLen_c blur = MyLen_c::units(25), spread = MyLen_c::units(5);
    // Two equal shadows moved in opposite directions, +3 and -3 units, so the glow surrounds the
    // bar instead of falling to one side.
    d.shadows = {MyShadow_c {glow, MyLen_c::units(3), MyLen_c::units(3), blur, spread},
        MyShadow_c {glow, MyLen_c::units(-3), MyLen_c::units(-3), blur, spread}};
    return QVariant::fromValue(d);
}

QVariant MyKit::blockDecoration(const QColor &color, double radius) const
{
    // The cast drops the fraction: a radius of 12.9 gives 12 units.
    return QVariant::fromValue(filled(color, int(radius)));
}

QVariant MyKit::contentBlockDecoration() const
{
    return QVariant::fromValue(filled(MyThemeStoreBase::currentTheme().contentDecoration().contentBlockColor, 50));
}

QVariant MyKit::contentPanelDecoration(double radius) const
{
    QColor color = MyThemeStoreBase::currentTheme().contentDecoration().contentBlockColor;
    if (MyGlobalStoreBase::hasTheme_s() && MyGlobalStoreBase::theme_s()->hasWindowBackground())
        color.setAlphaF(color.alphaF() * 0.7f);
    return QVariant::fromValue(filled(color, int(radius)));
}

double MyKit::marqueeVelocityMiddle() const
{
    // The scale is read on the first call only; a later change of scale doesn't alter the
    // velocity. marqueeVelocitySlow works the same way.
    static const double v = MyScale::get().u(100);
    return v;
}

double MyKit::marqueeVelocitySlow() const
{
    static const double v = MyScale::get().u(50);
    return v;
}

// Gives the colour to lay over an image at night, or an empty QVariant for no tint: without a
// theme, by day, or with dimming off. A value given in nightDimming overrides the theme's own
// setting, even when it is false; an unset or null one leaves the choice to the theme.
QVariant MyKit::svgImageTint(const QVariant &nightDimming) const
{
    if (!MyGlobalStoreBase::hasTheme_s())
        return {};
    const MyThemeStoreBase *t = MyGlobalStoreBase::theme_s();
    const bool dim = nightDimming.isValid() && !nightDimming.isNull() ? nightDimming.toBool()
                                                                      : t->enableNightImageForegroundColor;
    if (!dim || !t->isNight())
        return {};
    const QColor c = t->nightImageForegroundColor;
    // Without a valid theme colour the tint is black at about half opacity (alpha 0x80, 128 of
    // 255).
    return QVariant::fromValue(c.isValid() ? c : QColor::fromRgba(0x80000000));
}

double MyKit::fraction(double length) const
{
    return MyProgressBar_c::fraction(length);
}

// Turns wheel movement into whole steps of 120 and hands the remainder back as `pending`, which
// the caller passes in again next time, so small movements add up. With index 0, count 5, pending
// -60 and delta -60, the total is -120: one step, index 1, pending 0.
QVariantMap MyKit::wheelTurn(int index, int count, double pending, double delta)
{
    constexpr double notch = 120;
    const double total = pending + delta;
    // turned down (a negative delta) shows the next number
    const int steps = int(-total / notch);
    // The division truncates towards zero, so the rest keeps the sign of the total: -150 gives one
    // step and leaves -30.
    const double rest = total + steps * notch;
    // C++'s remainder can be negative, hence the added count: from index 0 of 5, one step back
    // gives -1, then 4. A count of zero or less leaves the index alone and avoids dividing by
    // zero.
    const int next = count > 0 ? ((index + steps) % count + count) % count : index;
    return {{QStringLiteral("index"), next}, {QStringLiteral("pending"), rest}};
}

// In a document with a list, indents the blocks outside it by one level, so they start level with
// the list's text. A document without lists stays as it is. Blocks already indented are skipped,
// so a second run changes nothing.
void alignMarkdownBlocks(QTextDocument &doc)
{
    bool lists = false;
    for (QTextBlock block = doc.begin(); block.isValid() && !lists; block = block.next())
        lists = block.textList() != nullptr;
    if (!lists)
        return;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.textList() || block.blockFormat().indent() > 0)
            continue;
        QTextCursor cursor(block);
        QTextBlockFormat format;
        format.setIndent(1);
        // Merging sets the indent alone; the block's other properties, such as a heading level,
        // survive.
        cursor.mergeBlockFormat(format);
    }
}

QString MyKit::markdownHtml(const QString &markdown, const QColor &link) const
{
    QTextDocument doc;
    // outside text: no raw HTML, and no picture from anywhere but the program itself,
    // so showing a text never reaches the network
    doc.setMarkdown(markdown, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub
                                                              | QTextDocument::MarkdownNoHTML));
    // Positions are collected first and removed afterwards, because deleting text would disturb
    // the blocks and fragments being walked.
    QList<std::pair<int, int>> pictures;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // A relative path has an empty scheme, so it is removed along with remote and file
            // addresses.
            if (fragment.isValid() && fragment.charFormat().isImageFormat()
                && QUrl(fragment.charFormat().toImageFormat().name()).scheme() != QLatin1String("qrc"))
                pictures.append({fragment.position(), fragment.length()});
        }
    }
    // Runs from the last picture to the first, so removals don't shift positions still to come.
    // With pictures at 5 and 9, one character each, removing 5 first would move the other to 8.
    for (auto p = pictures.crbegin(); p != pictures.crend(); ++p) {
        QTextCursor cursor(&doc);
        cursor.setPosition(p->first);
        cursor.setPosition(p->first + p->second, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isAnchor())
                continue;
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            QTextCharFormat format;
            format.setForeground(link);
            format.setFontUnderline(false);
            // Merged rather than set, so the link target and any bold or italic remain; only
            // colour and underline change.
            cursor.mergeCharFormat(format);
        }
    }
    alignMarkdownBlocks(doc);
    // the text view's own font and size, not the document's
    QString html = doc.toHtml();
    html.replace(QRegularExpression(QStringLiteral("<body style=\"[^\"]*\">")), QStringLiteral("<body>"));
    return html;
}

bool MyKit::openUrl(const QString &url) const
{
    return MyLinkOpener_c::open(QUrl(url));
}

QString MyKit::fontFamilyInUse()
{
    // QFontInfo reports the family the system actually matched, which differs from the requested
    // one when that isn't installed.
    return QFontInfo(QFont(MyTextStyles_c::family)).family();
}

bool MyKit::hasIcon(const QString &name) const
{
    // An empty name is ruled out first, as it would otherwise look up "assets/svg/.svg".
    return !name.isEmpty() && MyAssets::exists(QStringLiteral("assets/svg/") + name + QStringLiteral(".svg"));
}
