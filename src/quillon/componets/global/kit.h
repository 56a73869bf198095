#pragma once

#include <QColor>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>
#include <functional>

class QQmlEngine;
class QJSEngine;
class QTextDocument;

// A text made from Markdown, as a view shows it: when it holds lists, its headings and
// paragraphs start where the lists' text does, not out at the edge beside them.
void alignMarkdownBlocks(QTextDocument &doc);

// Opens web addresses with the system; nothing else (no files, no programs).
class MyLinkOpener_c {
public:
    using Opener = std::function<bool(const QUrl &)>;
    // http or https with a host
    static bool isWebAddress(const QUrl &url);
    // false, and nothing opens, for any other address
    static bool open(const QUrl &url);
    // Where accepted addresses go (the desktop's by default); tests record them.
    static void setOpener(Opener opener);
};

// The kit's fixed looks that no theme changes (chips, the loading panel, bubbles,
// the heading stroke, snack bars) as decorations and colours, so views keep no
// colours or sizes of their own; and small rules views ask.
class MyKit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor accentChipColor READ accentChipColor CONSTANT)
    Q_PROPERTY(QColor innerLineColor READ innerLineColor CONSTANT)
    Q_PROPERTY(QColor snackBarColor READ snackBarColor CONSTANT)
    Q_PROPERTY(QColor defaultIconColor READ defaultIconColor CONSTANT)
    Q_PROPERTY(QColor defaultGlowColor READ defaultGlowColor CONSTANT)
    Q_PROPERTY(QColor onAccentColor READ onAccentColor CONSTANT)
    Q_PROPERTY(double marqueeVelocityMiddle READ marqueeVelocityMiddle CONSTANT)
    Q_PROPERTY(double marqueeVelocitySlow READ marqueeVelocitySlow CONSTANT)
public:
    static MyKit *create(QQmlEngine *, QJSEngine *);
    // The family the kit's texts are really drawn with here: the system puts its own in
    // place of the one they ask for when that one is not installed.
    static QString fontFamilyInUse();

    QColor accentChipColor() const { return QColor::fromRgba(0xFF66CCFF); }
    QColor innerLineColor() const { return QColor::fromRgba(0x33C8C8D2); }
    QColor snackBarColor() const { return QColor::fromRgba(0x33808080); }
    QColor defaultIconColor() const { return QColor::fromRgba(0xFFA3B4CE); }
    QColor defaultGlowColor() const { return QColor::fromRgba(0xB2FFFFFF); }
    QColor onAccentColor() const { return QColor(Qt::white); }
    // pixels per second, each computed once at first use: 100 and 50 units
    double marqueeVelocityMiddle() const;
    double marqueeVelocitySlow() const;

    // The tint of a picture: the night tint (black at 50 % when the store has none)
    // when the theme is a night theme and dimming applies (the flag, else the
    // store's setting); else null.
    Q_INVOKABLE QVariant svgImageTint(const QVariant &nightDimming) const;

    // MyTag: the accent chip, corners of 12 units
    Q_INVOKABLE QVariant tagDecoration() const;
    // MyTagContent: the theme's highlight colour, corners of 15 units
    Q_INVOKABLE QVariant tagContentDecoration() const;
    // The loading panel: the accent, corners of 30 units
    Q_INVOKABLE QVariant loadingPanelDecoration() const;
    // The message slot's box in a popup style's colour, corners of 30 units
    Q_INVOKABLE QVariant popupBoxDecoration(const QColor &color) const;
    // The progress bubble: the accent, 15 units fixed in pixels now
    Q_INVOKABLE QVariant bubbleDecoration() const;
    // The snack bar: grey at 20 %, corners of 15 units
    Q_INVOKABLE QVariant snackBarDecoration() const;
    // A content button: the content-button colour, at 70 % over a window background, corners of 50 units
    Q_INVOKABLE QVariant contentButtonDecoration() const;
    // A fill of a progress track: the given gradient, else the theme's, else white;
    // two glows (the given colour, else the theme's, else white at 70 %)
    Q_INVOKABLE QVariant progressFillDecoration(const QVariant &color, const QVariant &gradient) const;
    // A panel of `color` with corners of `radius` units (setting blocks in content)
    Q_INVOKABLE QVariant blockDecoration(const QColor &color, double radius) const;
    // A content block's panel
    Q_INVOKABLE QVariant contentBlockDecoration() const;
    // A content panel of the setting blocks: the panel colour with corners of `radius`
    // units, 70 % opaque while the window has a background of its own.
    Q_INVOKABLE QVariant contentPanelDecoration(double radius = 50) const;

    // a fill's fraction: length clamped to 0..1
    Q_INVOKABLE double fraction(double length) const;
    // Markdown as rich text, its links in `link` (a text view cannot colour Markdown links)
    Q_INVOKABLE QString markdownHtml(const QString &markdown, const QColor &link) const;
    // opens http and https addresses only; false for anything else
    Q_INVOKABLE bool openUrl(const QString &url) const;
    // whether the program's icon set has this icon
    Q_INVOKABLE bool hasIcon(const QString &name) const;
    // A wheel of `count` numbers at `index` turned by the mouse wheel: a step per notch
    // (120 of `delta`; a touchpad's small deltas add up in `pending`), wrapping round.
    // {index, pending}: the new index and what is left over for the next turn.
    Q_INVOKABLE static QVariantMap wheelTurn(int index, int count, double pending, double delta);

private:
    explicit MyKit(QObject *parent = nullptr) : QObject(parent) {}
};
